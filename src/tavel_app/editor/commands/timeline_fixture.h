/*
 * Assembles whole documents in memory for tests. Clips made by media_clip, and grouped by linked,
 * go into tracks through video and audio; timeline_document then wraps the tracks in one active
 * sequence, next to a fixed set of media items that the clips refer to by id. Once an operation
 * has run, clip_of picks out a single clip of the result and is_valid puts the whole document
 * through the validator.
 */
#pragma once

// Small documents for the tests of the editing operations with media of their own (a movie, a
// sound, a still), on the helpers of edit_test_fixture.h.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "document/clip.h"
#include "document/document.h"
#include "document/media_item.h"
#include "document/sequence.h"
#include "document/shared.h"
#include "document/time/frame_rate.h"
#include "document/time/rational.h"
#include "document/track.h"
#include "document/validate.h"
#include "tavel_app/editor/commands/edit_test_fixture.h"
#include "tavel_app/editor/commands/edited.h"
#include "tavel_app/editor/commands/lookup.h"

namespace tavel_app::editor::commands::timeline_fixture {

using document::Clip;
using document::ClipSource;
using document::Document;
using document::Sequence;
using document::Track;
using document::TrackKind;
using document::Transition;
using document::time::FrameRate;
using document::time::Rational;

// The media items of every fixture document: a 60 s movie, a 60 s sound and a still.
inline constexpr uint64_t kMovie = 100;
inline constexpr uint64_t kSound = 101;
inline constexpr uint64_t kStill = 102;
// Used both as the sequence's id and as the document's active id, so the two agree.
inline constexpr uint64_t kSequenceId = 1;

using fixture::active_of;
using fixture::r;
using fixture::transition_at;

// Plays the movie unless another media id is given, such as kSound for a clip on an audio track.
inline Clip media_clip(uint64_t id, Rational start, Rational duration, uint64_t media = kMovie) {
    return Clip::make(id, ClipSource::media(media), start, duration);
}

// Takes the clip by value, so the caller's own copy stays unlinked; giving two clips the same
// number puts them in one group.
inline Clip linked(Clip clip, uint64_t link) {
    clip.link = link;
    return clip;
}

// Clips and transitions are passed on in the order given; nothing here sorts them or tests for
// overlaps, so a test lists them in time order itself.
inline Track make_track(uint64_t id, TrackKind kind, std::vector<Clip> clips, bool locked = false,
                        std::vector<Transition> transitions = {}) {
    Track t;
    t.id = id;
    t.kind = kind;
    t.name = kind == TrackKind::video ? "V" : "A";
    t.locked = locked;
    t.clips = document::make_shared_list(std::move(clips));
    t.transitions = document::make_shared_list(std::move(transitions));
    return t;
}

inline Track video(uint64_t id, std::vector<Clip> clips, bool locked = false,
                   std::vector<Transition> transitions = {}) {
    return make_track(id, TrackKind::video, std::move(clips), locked, std::move(transitions));
}

inline Track audio(uint64_t id, std::vector<Clip> clips, bool locked = false,
                   std::vector<Transition> transitions = {}) {
    return make_track(id, TrackKind::audio, std::move(clips), locked, std::move(transitions));
}

// One sequence (id 1, in view) of 1920x1080 at the rate, holding the tracks; next_id 1000.
inline Document timeline_document(std::vector<Track> video_tracks, std::vector<Track> audio_tracks,
                                  FrameRate rate = {25, 1}) {
    auto item = [](uint64_t id, document::MediaKind kind) {
        document::MediaItem m;
        m.id = id;
        m.name = "m";
        m.kind = kind;
        // A still has no length of its own, so its item gets zero rather than 60 s.
        m.duration = kind == document::MediaKind::image ? Rational{} : r(60);
        return m;
    };
    Sequence s = Sequence::make(kSequenceId, "Main", {1920, 1080, rate, false, {}});
    s.video_tracks = document::make_shared_list(std::move(video_tracks));
    s.audio_tracks = document::make_shared_list(std::move(audio_tracks));
    Document d;
    d.timeline.media = document::make_shared_list(std::vector<document::MediaItem>{
        item(kMovie, document::MediaKind::video), item(kSound, document::MediaKind::audio),
        item(kStill, document::MediaKind::image)});
    d.timeline.sequences = document::make_shared_list(std::vector<Sequence>{std::move(s)});
    d.timeline.next_id = 1000;
    d.active = kSequenceId;
    return d;
}

// The clip with the id in the active sequence; fails the test when there is none.
inline const Clip& clip_of(const Document& d, uint64_t id) {
    // The reference returned points into d, so d has to outlive it.
    const Clip* c = find_clip(active_of(d), id);
    if (!c)
        ADD_FAILURE() << "no clip " << id;
    return *c;
}

// Returns an AssertionResult rather than a bool so that EXPECT_TRUE prints the validator's message
// on failure.
inline ::testing::AssertionResult is_valid(const Document& d) {
    auto ok = document::validate_document(d);
    if (ok)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << ok.error().message;
}

}  // namespace tavel_app::editor::commands::timeline_fixture
