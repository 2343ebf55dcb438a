/*
 * Builds the whole document in memory from the pair count alone, so equal arguments give equal
 * timelines. One loop fills three plain vectors in time order: picture clips, sound clips and
 * dissolves. These then become the shared lists of one video and one audio track in a single
 * sequence.
 */
#pragma once

// A sequence of linked picture and sound pairs over 100 files of ten minutes, one second each,
// with a dissolve at every tenth cut: the large timeline the interchange benchmarks read and write.
#include <fmt/format.h>

#include <cstdint>
#include <string_view>
#include <vector>

#include "document/document.h"

namespace bench {

// `pairs` pairs (twice as many clips); the files are "{folder}/clip000.mov" to "clip099.mov".
inline document::Document linked_pairs_document(int64_t pairs, std::string_view folder = "/media") {
    using document::Clip;
    using document::ClipSource;
    using document::time::Rational;
    document::Document d;
    std::vector<document::MediaItem> media;
    for (uint64_t i = 0; i < 100; ++i) {
        document::MediaItem item;
        item.id = i + 1;
        item.name = fmt::format("clip{:03}.mov", i);
        item.path = fmt::format("{}/clip{:03}.mov", folder, i);
        item.duration = Rational::integer(600);
        item.rate = document::time::FrameRate{25, 1};
        item.width = 1920;
        item.height = 1080;
        item.audio_channels = 2;
        media.push_back(item);
    }
    std::vector<Clip> video;
    std::vector<Clip> audio;
    std::vector<document::Transition> dissolves;
    for (int64_t i = 0; i < pairs; ++i) {
        // Picture ids are even and sound ids odd from 1000 up; up to 49,500 pairs they end at
        // 99,999, below the link numbers. Shot 250 takes media 51, matching the ids given from 1
        // above.
        Clip c = Clip::make(1000 + 2 * i, ClipSource::media(1 + i % 100), Rational::integer(i), Rational::integer(1));
        c.name = fmt::format("Shot {}", i);
        // Steps one frame a shot and wraps after ten seconds: shot 37 starts at 37/25 = 1.48 s, so
        // each one-second clip stays well inside its 600 s file.
        c.source_in = Rational::make(i % 250, 25);
        c.link = 100'000 + i;
        // Copied after the link is set, so both halves carry the same link; only the id differs.
        Clip a = c;
        a.id = c.id + 1;
        video.push_back(c);
        audio.push_back(a);
        // The first dissolve sits at 9 s, where shot 8 meets shot 9.
        if (i % 10 == 9) {
            document::Transition t;
            t.id = 200'000 + i;
            t.at = Rational::integer(i);
            t.duration = Rational::make(12, 25);
            dissolves.push_back(t);
        }
    }
    document::Sequence s = document::Sequence::make(1, "Big", {1920, 1080, {25, 1}, false, {1, 1}});
    document::Track v;
    v.id = 2;
    v.name = "V1";
    v.clips = document::make_shared_list(video);
    v.transitions = document::make_shared_list(dissolves);
    document::Track t;
    t.id = 3;
    t.kind = document::TrackKind::audio;
    t.name = "A1";
    t.clips = document::make_shared_list(audio);
    s.video_tracks = document::make_shared_list<document::Track>({v});
    s.audio_tracks = document::make_shared_list<document::Track>({t});
    d.timeline.media = document::make_shared_list(media);
    d.timeline.sequences = document::make_shared_list<document::Sequence>({s});
    // Above every id given here for up to 100,000 pairs, whose last dissolve is 299,999.
    d.timeline.next_id = 300'000;
    // The id of the sequence made above.
    d.active = 1;
    return d;
}

}  // namespace bench
