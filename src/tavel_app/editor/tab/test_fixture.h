/*
 * Builds a small fixed document and edits of it for the tab tests. Helpers reach clips by
 * position, not by id, so the order in which sample_document lists sequences, tracks and clips is
 * part of what the tests rely on.
 */
#pragma once

// Documents for the tests of the tab module.

#include <chrono>
#include <cstdint>
#include <vector>

#include "document/document.h"
#include "tavel_app/editor/history/history.h"

namespace tavel_app::editor::tab::testing {

using document::Clip;
using document::ClipSource;
using document::Document;
using document::make_shared_list;
using document::MediaItem;
using document::Sequence;
using document::Track;
using document::TrackKind;
using document::time::Rational;

inline constexpr uint64_t kMedia = 10;
inline constexpr uint64_t kMain = 1;
inline constexpr uint64_t kOther = 6;
inline constexpr uint64_t kVideoTrack = 2;
inline constexpr uint64_t kAudioTrack = 5;

// The denominator defaults to 1, so r(2) is two whole seconds.
inline Rational r(int64_t n, int64_t d = 1) {
    return Rational::make(n, d);
}

inline Sequence sequence(uint64_t id, uint32_t fps = 25) {
    return Sequence::make(id, "Main", document::VideoFormat{1920, 1080, {fps, 1}, false, {1, 1}});
}

// Sequence 1 (in view): video track 2 with clips 3 [0, 2) and 4 [2, 4), audio track 5 holding clip
// 7 [0, 2). Sequence 6: no tracks. One media item 10.
inline Document sample_document() {
    MediaItem item;
    item.id = kMedia;
    item.name = "a.mov";
    item.width = 1920;
    item.height = 1080;
    item.duration = r(60);
    Track video;
    video.id = kVideoTrack;
    // Clip 4 has to stay second, since moved_clip edits the clip at index 1.
    video.clips = make_shared_list(std::vector<Clip>{Clip::make(3, ClipSource::media(kMedia), r(0), r(2)),
                                                     Clip::make(4, ClipSource::media(kMedia), r(2), r(2))});
    Track audio;
    audio.id = kAudioTrack;
    audio.kind = TrackKind::audio;
    audio.clips = make_shared_list(std::vector<Clip>{Clip::make(7, ClipSource::media(kMedia), r(0), r(2))});
    Sequence main = sequence(kMain);
    main.video_tracks = make_shared_list(std::vector<Track>{video});
    main.audio_tracks = make_shared_list(std::vector<Track>{audio});
    Document d;
    d.timeline.media = make_shared_list(std::vector<MediaItem>{item});
    // The sequence in view comes first because main_sequence takes index 0. The second has no
    // tracks and serves to show that an edit elsewhere leaves it shared.
    d.timeline.sequences = make_shared_list(std::vector<Sequence>{main, sequence(kOther)});
    d.timeline.next_id = 10;
    d.active = kMain;
    return d;
}

inline Sequence& main_sequence(Document& d) {
    // Unshares the list and the sequence before handing out the reference, so writing through it
    // leaves other copies of the document as they were.
    return d.timeline.sequences.make_writable()[0].make_writable();
}

// An edit of the copy: clip 4 starts one second later.
inline Document moved_clip(Document d, int64_t seconds = 1) {
    Track& video = main_sequence(d).video_tracks.make_writable()[0].make_writable();
    Clip& clip = video.clips.make_writable()[1].make_writable();
    // Counts from the sample's start at 2 s, not from where the clip is now: 40 gives 42 s however
    // often it is applied, and 0 gives the sample's own start.
    clip.start = r(2 + seconds);
    return d;
}

// Instants on a clock that tests move by hand.
inline history::Instant at_ms(int64_t ms) {
    return history::Instant{} + std::chrono::milliseconds(ms);
}

}  // namespace tavel_app::editor::tab::testing
