/*
 * Builds in memory a document with one media item and one active sequence, sized by the track
 * count and the clips per track.
 */
#pragma once

// A project for the editor's benchmarks: tracks of one-second media clips end to end.
#include <string>
#include <vector>

#include "document/document.h"

namespace bench {

inline document::Document clips_on_tracks(int tracks, int per_track) {
    using document::time::Rational;
    document::MediaItem media;
    media.id = 1;
    media.name = "a.mov";
    media.duration = Rational::integer(100000);
    // Tracks and clips share this counter, which starts above the fixed ids 1 (media) and 2
    // (sequence). With 2 tracks of 3 clips, the tracks get 10 and 14, the clips 11 to 13 and 15 to
    // 17.
    uint64_t id = 10;
    std::vector<document::Track> video;
    for (int t = 0; t < tracks; ++t) {
        document::Track track;
        track.id = id++;
        track.name = "V" + std::to_string(t + 1);
        std::vector<document::Clip> clips;
        for (int i = 0; i < per_track; ++i)
            clips.push_back(document::Clip::make(id++, document::ClipSource::media(1), Rational::integer(i), Rational::integer(1)));
        track.clips = document::make_shared_list(std::move(clips));
        video.push_back(std::move(track));
    }
    document::Sequence sequence = document::Sequence::make(2, "Bench", {1920, 1080, {25, 1}, false, {1, 1}});
    sequence.video_tracks = document::make_shared_list(std::move(video));
    document::Document doc;
    doc.timeline.media = document::make_shared_list(std::vector<document::MediaItem>{media});
    doc.timeline.sequences = document::make_shared_list(std::vector<document::Sequence>{sequence});
    // The counter has already moved past the last id given out, so this is the first free one: 18
    // in that example, 10 with no tracks.
    doc.timeline.next_id = id;
    // Must match the id given to the sequence above.
    doc.active = 2;
    return doc;
}

}  // namespace bench
