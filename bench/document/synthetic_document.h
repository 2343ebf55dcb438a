/*
 * Builds the whole document in memory, with no file read or written, so equal arguments give equal
 * content. One counter numbers media, then the sequence, then each track followed by its clips, so
 * no id repeats. Finished vectors are moved into shared lists from the inside out: clips into
 * tracks, tracks into the sequence, the sequence into the timeline.
 */
#pragma once

// The synthetic project the document benchmarks work on: 10,000 clips on 50 tracks of one
// sequence (every other track a sound track), 100 media items, clips of about a second with a
// second's gap between them.
#include <fmt/format.h>

#include <vector>

#include "document/document.h"

namespace bench_document {

using namespace document;
using time::Rational;

inline constexpr int kTracks = 50;
inline constexpr int kClipsPerTrack = 200;
inline constexpr int kMedia = 100;

inline Document synthetic_document(int clips_per_track = kClipsPerTrack) {
    // Media must be numbered first: clips reach them by computed ids 1 to kMedia, with no lookup.
    uint64_t next = 0;
    std::vector<MediaItem> media;
    for (int m = 0; m < kMedia; ++m) {
        MediaItem item;
        item.id = ++next;
        item.name = fmt::format("clip {:03}.mp4", m);
        item.path = fmt::format("/home/user/Videos/shoot/clip {:03}.mp4", m);
        item.fingerprint.size = 100'000'000 + static_cast<uint64_t>(m);
        item.fingerprint.modified_ns = 1'700'000'000'000'000'000 + m;
        // One byte value fills the hash, so hashes stay distinct only while kMedia is at most 256.
        item.fingerprint.hash.fill(static_cast<uint8_t>(m));
        item.duration = Rational::integer(600);
        item.rate = time::FrameRate{30000, 1001};
        item.width = 1920;
        item.height = 1080;
        item.audio_channels = 2;
        media.push_back(std::move(item));
    }
    Sequence sequence = Sequence::make(++next, "Sequence 1", VideoFormat{1920, 1080, {30000, 1001}, false, {}});
    std::vector<Track> video, audio;
    for (int t = 0; t < kTracks; ++t) {
        Track track;
        track.id = ++next;
        track.kind = t % 2 == 0 ? TrackKind::video : TrackKind::audio;
        // Each kind counts from 1: t = 0, 1, 2 gives V1, A1, V2.
        track.name = fmt::format("{}{}", t % 2 == 0 ? 'V' : 'A', t / 2 + 1);
        std::vector<Clip> clips;
        for (int c = 0; c < clips_per_track; ++c) {
            // The factor 7 shifts each track's first item: t = 3, c = 90 gives 111 % 100 = 11, so
            // media id 12.
            Clip clip = Clip::make(++next, ClipSource::media(1 + static_cast<uint64_t>((t * 7 + c) % kMedia)),
                                   Rational::make(c * 2002, 1000), Rational::make(1001, 1000));
            clip.name = fmt::format("shot {}", c);
            // At most 29 s in, so the 1.001 s clip stays inside its 600 s item.
            clip.source_in = Rational::make(c % 30, 1);
            clips.push_back(std::move(clip));
        }
        track.clips = make_shared_list(std::move(clips));
        (track.kind == TrackKind::video ? video : audio).push_back(std::move(track));
    }
    sequence.video_tracks = make_shared_list(std::move(video));
    sequence.audio_tracks = make_shared_list(std::move(audio));
    Document document;
    document.timeline.media = make_shared_list(std::move(media));
    document.timeline.sequences = make_shared_list(std::vector<Sequence>{std::move(sequence)});
    document.timeline.next_id = next;
    document.active = document.timeline.sequences->front()->id;
    return document;
}

}  // namespace bench_document
