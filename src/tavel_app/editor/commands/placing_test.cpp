/*
 * Checks the edits that put material on a timeline by running them on small documents and
 * comparing the clips, ids and errors that come back. Edits that take a document answer a new one,
 * and several tests compare the input with a fresh copy to show it was left alone; insert_clips
 * instead changes the sequence it is given. New ids start at 1001 here, so the expected ids also
 * fix the order in which an edit draws them.
 */
#include "tavel_app/editor/commands/placing.h"

#include <gtest/gtest.h>

#include <optional>

#include "tavel_app/editor/commands/edit_test_fixture.h"

namespace tavel_app::editor::commands {
namespace {

using namespace fixture;

// V1 (10) clip 1 [0, 10); V2 (11) clip 2 [2, 6); A1 (20) clip 3 [0, 10); A2 (21, locked) clip 4 [0, 10).
Document sample() {
    // media_clip takes a start and a length, so r(2), r(4) is the clip [2, 6). The trailing true
    // locks the track.
    return document_with(
        {track(10, {media_clip(1, r(0), r(10))}), track(11, {media_clip(2, r(2), r(4))})},
        {audio_track(20, {media_clip(3, r(0), r(10))}), audio_track(21, {media_clip(4, r(0), r(10))}, true)});
}

// The default time of 20 s lies past the clips of sample(), which end at 10, so nothing is
// overwritten there. Tests that pass an earlier time do hit existing clips.
Placement on_empty_tracks(uint64_t media, Rational at = r(20)) {
    Placement p;
    p.media_id = media;
    p.at = at;
    p.video_track_id = 10;
    p.audio_track_id = 20;
    p.mode = kOverwrite;
    return p;
}

struct DurationCase {
    const char* name;
    uint64_t media;
    Rational in;
    std::optional<Rational> out;
    std::optional<Rational> sequence_out;
    Rational at;
    Rational media_seconds;
    std::expected<Rational, EditError> want;
};

// The end comes from source_out first, then sequence_out, then the end of the media; a still
// without marks gets 5 s. The length is limited to what the media has left (in 2, out 10 on 6 s of
// media gives 4) and rounded to whole frames of 1/25 s: 0.06 s is one and a half frames and
// becomes 2/25. An empty range between marks is refused, yet an in point at the media's end still
// yields one frame.
TEST(PlaceClip, ChoosesTheDurationOfTheThreePointEdit) {
    const std::vector<DurationCase> cases = {
        {"still without marks lasts 5 s", 103, r(3), {}, {}, r(20), r(60), r(5)},
        {"in to out", 100, r(2), r(10), {}, r(20), r(60), r(8)},
        {"out beyond the media's end", 100, r(2), r(10), {}, r(20), r(6), r(4)},
        {"to the sequence out point", 100, r(0), {}, r(29), r(20), r(60), r(9)},
        {"at the sequence out point",
         100,
         r(0),
         {},
         r(20),
         r(20),
         r(60),
         std::unexpected(EditError::in_out_not_set)},
        {"source out at the in point",
         100,
         r(4),
         r(4),
         {},
         r(20),
         r(60),
         std::unexpected(EditError::in_out_not_set)},
        {"source out wins over sequence out", 100, r(1), r(3), r(40), r(20), r(60), r(2)},
        {"rest of the media", 100, r(10), {}, {}, r(20), r(60), r(50)},
        {"under a frame becomes one frame", 100, r(0), r(1, 1000), {}, r(20), r(60), r(1, 25)},
        {"a frame and a half rounds up", 100, r(0), r(6, 100), {}, r(20), r(60), r(2, 25)},
        {"in point at the media's end", 100, r(60), {}, {}, r(20), r(60), r(1, 25)},
    };
    for (const DurationCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The media length varies by row, so each row builds its own document, with empty tracks
        // that leave nothing to cut.
        Document d =
            document_with({track(10, {})}, {audio_track(20, {})}, 1000, sample_media(c.media_seconds));
        Placement p = on_empty_tracks(c.media, c.at);
        p.source_in = c.in;
        p.source_out = c.out;
        p.sequence_out = c.sequence_out;
        auto placed = place_clip(d, p);
        if (!c.want) {
            ASSERT_FALSE(placed);
            EXPECT_EQ(placed.error(), c.want.error());
            // A refused edit holds no document, so the checks below must not run.
            continue;
        }
        ASSERT_TRUE(placed);
        const Clip& picture = *(*video_of(placed->document, 0).clips)[0];
        EXPECT_EQ(picture.duration, *c.want);
        EXPECT_EQ(picture.start, c.at);
        // The still's row asks for an in point of 3, yet its clip must begin at source time 0.
        EXPECT_EQ(picture.source_in, c.media == 103 ? r(0) : c.in);
        EXPECT_EQ(picture.name, "media " + std::to_string(c.media));
        expect_sound(placed->document);
    }
}

TEST(PlaceClip, MakesPictureAndSoundAsTheMediaAndTargetsAllow) {
    struct Case {
        const char* name;
        uint64_t media;
        bool video_target;
        bool audio_target;
        size_t pictures;
        size_t sounds;
        bool linked;
    };
    const std::vector<Case> cases = {
        {"video with sound, both targets", 100, true, true, 1, 1, true},
        {"video with sound, video target", 100, true, false, 1, 0, false},
        {"video with sound, audio target", 100, false, true, 0, 1, false},
        {"silent video, both targets", 101, true, true, 1, 0, false},
        {"sound file, both targets", 102, true, true, 0, 1, false},
        {"picture, both targets", 103, true, true, 1, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Document d = document_with({track(10, {})}, {audio_track(20, {})});
        Placement p = on_empty_tracks(c.media);
        if (!c.video_target)
            p.video_track_id.reset();
        if (!c.audio_target)
            p.audio_track_id.reset();
        auto placed = place_clip(d, p);
        ASSERT_TRUE(placed);
        const Document& after = placed->document;
        ASSERT_EQ(video_of(after, 0).clips->size(), c.pictures);
        ASSERT_EQ(audio_of(after, 0).clips->size(), c.sounds);
        const size_t made = c.pictures + c.sounds;
        // Ids after the link group's, picture first.
        std::vector<uint64_t> want;
        // A linked pair gets 1002 and 1003 because the group has taken 1001; a lone clip is 1001
        // itself.
        for (size_t i = 0; i < made; ++i)
            want.push_back(1001 + (c.linked ? 1 : 0) + i);
        EXPECT_EQ(placed->value, want);
        // next_id holds the last id handed out, not the next free one. Each row makes at least one
        // clip, so want.back() exists.
        EXPECT_EQ(after.timeline.next_id, want.back());
        for (const Track* t : {&video_of(after, 0), &audio_of(after, 0)}) {
            for (const Shared<Clip>& clip : *t->clips)
                EXPECT_EQ(clip->link, c.linked ? std::optional<uint64_t>(1001) : std::nullopt);
        }
        expect_sound(after);
    }
}

TEST(PlaceClip, RefusesInTheOrderOfItsChecks) {
    Document d = sample();
    Placement p = on_empty_tracks(100);

    Placement missing = p;
    missing.media_id = 999;
    // An out point of 0 leaves no range either, so media_missing shows that the media is looked up
    // before the marks are judged.
    missing.source_out = r(0);
    EXPECT_EQ(place_clip(d, missing).error(), EditError::media_missing);

    Document no_active = d;
    // No sequence has this id, which leaves the document without an active one.
    no_active.active = 77;
    EXPECT_EQ(place_clip(no_active, p).error(), EditError::nothing_to_change);

    Placement sound_on_video_only = p;
    sound_on_video_only.media_id = 102;
    // Media 102 has sound only, so the video target that remains cannot take it.
    sound_on_video_only.audio_track_id.reset();
    EXPECT_EQ(place_clip(d, sound_on_video_only).error(), EditError::no_source_open);

    Placement unknown_track = p;
    unknown_track.video_track_id = 99;
    EXPECT_EQ(place_clip(d, unknown_track).error(), EditError::nothing_to_change);

    Placement locked = p;
    locked.audio_track_id = 21;
    // uint8_t{0} gives both elements the type of kOverwrite; with a plain 0 the list would mix
    // types and not deduce. Insert and overwrite must both refuse the locked target.
    for (uint8_t mode : {uint8_t{0}, kOverwrite}) {
        locked.mode = mode;
        EXPECT_EQ(place_clip(d, locked).error(), EditError::track_locked);
    }
    EXPECT_EQ(d, sample());
}

TEST(PlaceClip, InsertCutsAndMovesEveryUnlockedTrack) {
    const Document original = sample();
    Document d = sample();
    Placement p = on_empty_tracks(101, r(4));  // silent: a picture clip on V1 only
    // The in point stays at its default, so the clip lasts 3 s and the material from 4 s on moves
    // by 3.
    p.source_out = r(3);
    p.mode = 0;
    auto placed = place_clip(d, p);
    ASSERT_TRUE(placed);
    const Document& after = placed->document;
    // Picture 1001; the cuts of V1, V2 and A1 take 1002 to 1004.
    EXPECT_EQ(placed->value, std::vector<uint64_t>{1001});
    // Clip 1 is cut at 4: the left part keeps its id, and the rest, [4, 10), becomes 1002 at [7,
    // 13).
    EXPECT_EQ(spans(video_of(after, 0)),
              (std::vector<Span>{{1, r(0), r(4)}, {1001, r(4), r(7)}, {1002, r(7), r(13)}}));
    // V2 receives no clip but is still cut: the tail [4, 6) of clip 2 lands at [7, 9).
    EXPECT_EQ(spans(video_of(after, 1)), (std::vector<Span>{{2, r(2), r(4)}, {1003, r(7), r(9)}}));
    EXPECT_EQ(spans(audio_of(after, 0)), (std::vector<Span>{{3, r(0), r(4)}, {1004, r(7), r(13)}}));
    // A2 is locked, so its clip is neither cut nor moved while the other tracks shift.
    EXPECT_EQ(spans(audio_of(after, 1)), (std::vector<Span>{{4, r(0), r(10)}}));
    EXPECT_EQ(after.timeline.next_id, 1004u);
    // The two lists hold indices of the video and audio tracks that the edit left alone: no video
    // track here, and A2 for audio.
    expect_shared_tracks(d, after, {}, {1});
    EXPECT_EQ(d, original);
    expect_sound(after);
}

TEST(PlaceClip, OverwriteReplacesOnlyWhatLiesUnderTheClips) {
    const Document original = sample();
    Document d = sample();
    Placement p = on_empty_tracks(100, r(4));
    p.source_out = r(2);
    auto placed = place_clip(d, p);
    ASSERT_TRUE(placed);
    const Document& after = placed->document;
    EXPECT_EQ(placed->value, (std::vector<uint64_t>{1002, 1003}));
    // Clip 1 loses only [4, 6); its left part keeps id 1 and the remainder becomes 1005. Id 1004
    // ends up on no clip, nor does 1006 on the audio side, so ids on the timeline may have gaps.
    EXPECT_EQ(spans(video_of(after, 0)),
              (std::vector<Span>{{1, r(0), r(4)}, {1002, r(4), r(6)}, {1005, r(6), r(10)}}));
    EXPECT_EQ(spans(audio_of(after, 0)),
              (std::vector<Span>{{3, r(0), r(4)}, {1003, r(4), r(6)}, {1007, r(6), r(10)}}));
    expect_shared_tracks(d, after, {1}, {1});
    EXPECT_EQ(d, original);
    expect_sound(after);
}

TEST(InsertClips, RefusesBeforeChangingAndMovesTransitions) {
    Sequence s = active_of(sample());
    // The same counter serves the whole test. The cut further down gets 1001, which shows that the
    // refused calls drew no ids.
    IdCounter ids{1000};
    EXPECT_EQ(insert_clips(s, ids, r(1), {}).error(), EditError::nothing_to_change);
    std::vector<ClipOnTrack> onto_locked;
    onto_locked.emplace_back(media_clip(50, r(1), r(1)), 21);
    EXPECT_EQ(insert_clips(s, ids, r(1), onto_locked).error(), EditError::track_locked);
    EXPECT_EQ(s, active_of(sample()));

    // Clips [0, 2) and [2, 4) meet at 2 s, where the transition sits.
    Track v = track(10, {media_clip(1, r(0), r(2)), media_clip(2, r(2), r(2))});
    v.transitions = document::make_shared_list(std::vector<Transition>{transition_at(7, r(2))});
    Sequence with_cut = active_of(document_with({v}, {}));
    std::vector<ClipOnTrack> clips;
    clips.emplace_back(media_clip(50, r(1), r(1)), 10);
    clips.emplace_back(media_clip(51, r(1), r(3)), 10);
    ASSERT_TRUE(insert_clips(with_cut, ids, r(1), clips));
    // The shift is the longest clip (3 s); the later clip overwrites the earlier one.
    const Track& after = *(*with_cut.video_tracks)[0];
    // Clip 1 is cut at 1 and its second half moves from [1, 2) to [4, 5) as 1001; clip 2 moves to
    // [5, 7). Clip 50 would fill [1, 2), which 51 then covers whole, so the order of the list
    // decides what remains.
    EXPECT_EQ(spans(after),
              (std::vector<Span>{{1, r(0), r(1)}, {51, r(1), r(4)}, {1001, r(4), r(5)}, {2, r(5), r(7)}}));
    // The transition moves by the same 3 s, from 2 to 5, and so stays on the join before clip 2.
    EXPECT_EQ(transition_times(after), std::vector<Rational>{r(5)});
}

// V1 is locked, so the targets are V2, ending at 10, and A1, ending at 12. Both clips start at 12,
// which keeps picture and sound aligned at the price of a 2 s gap on V2; 60 s of media then end at
// 72.
TEST(AppendMedia, PlacesAfterTheLaterEndOfTheFirstUnlockedTracks) {
    Document d = document_with({track(10, {media_clip(1, r(0), r(20))}, TrackKind::video, true),
                                track(11, {media_clip(2, r(0), r(10))})},
                               {audio_track(20, {media_clip(3, r(0), r(12))})});
    auto placed = append_media(d, 100);
    ASSERT_TRUE(placed);
    const Document& after = placed->document;
    EXPECT_EQ(spans(video_of(after, 1)).back(), (Span{1002, r(12), r(72)}));
    EXPECT_EQ(spans(audio_of(after, 0)).back(), (Span{1003, r(12), r(72)}));
    EXPECT_EQ((*video_of(after, 1).clips)[1]->link, 1001u);
    expect_shared_tracks(d, after, {0}, {});
    expect_sound(after);

    // A still needs no audio track, and an empty video track counts as ending at 0.
    auto still = append_media(document_with({track(10, {})}, {}), 103);
    ASSERT_TRUE(still);
    EXPECT_EQ(spans(video_of(still->document, 0)), (std::vector<Span>{{1001, r(0), r(5)}}));

    Document none = d;
    none.active = 5;
    EXPECT_EQ(append_media(none, 100).error(), EditError::nothing_to_change);
    // An active sequence without tracks offers no target, which is a different refusal from having
    // no active sequence.
    EXPECT_EQ(append_media(document_with({}, {}), 100).error(), EditError::no_source_open);
}

TEST(InsertGeneratedClip, OverwritesWithAClipOfWholeSeconds) {
    const Document original = sample();
    Document d = sample();
    auto made = insert_generated_clip(d, 11, r(3), 2, ClipSource::color({1, 0, 0, 1}), "Red");
    ASSERT_TRUE(made);
    EXPECT_EQ(made->value, 1001u);
    EXPECT_EQ(made->document.timeline.next_id, 1003u);
    const Track& v2 = video_of(made->document, 1);
    // Two seconds from 3 split clip 2, [2, 6), into [2, 3) and [5, 6). The new clip draws its id
    // before the cutting, so it is 1001 and the remainder 1003.
    EXPECT_EQ(spans(v2), (std::vector<Span>{{2, r(2), r(3)}, {1001, r(3), r(5)}, {1003, r(5), r(6)}}));
    EXPECT_EQ((*v2.clips)[1]->name, "Red");
    expect_shared_tracks(d, made->document, {0}, {0, 1});
    expect_sound(made->document);

    EXPECT_EQ(insert_generated_clip(d, 21, r(3), 2, ClipSource::adjustment(), "A").error(),
              EditError::track_locked);
    EXPECT_EQ(insert_generated_clip(d, 99, r(3), 2, ClipSource::adjustment(), "A").error(),
              EditError::nothing_to_change);
    // A length of zero on a usable track answers the same error as the unknown track 99.
    EXPECT_EQ(insert_generated_clip(d, 11, r(3), 0, ClipSource::adjustment(), "A").error(),
              EditError::nothing_to_change);
    EXPECT_EQ(d, original);
}

TEST(AddTrack, AppendsAnEmptyTrackOfTheKind) {
    Document d = sample();
    auto added = add_track(d, TrackKind::audio, "A3");
    ASSERT_TRUE(added);
    EXPECT_EQ(added->value, 1001u);
    EXPECT_EQ(added->document.timeline.next_id, 1001u);
    const Sequence& s = active_of(added->document);
    ASSERT_EQ(s.audio_tracks->size(), 3u);
    const Track& t = *(*s.audio_tracks)[2];
    EXPECT_EQ(t.id, 1001u);
    EXPECT_EQ(t.name, "A3");
    EXPECT_EQ(t.kind, TrackKind::audio);
    // Adding an audio track must not copy the list of video tracks: both documents go on sharing
    // it.
    EXPECT_TRUE(s.video_tracks.shares_with(active_of(d).video_tracks));
    expect_sound(added->document);

    // This edit starts from d again, not from the document with A3, so the new track is the third
    // video track, at index 2.
    auto video = add_track(d, TrackKind::video, "V3");
    ASSERT_TRUE(video);
    EXPECT_EQ((*active_of(video->document).video_tracks)[2]->name, "V3");

    Document none = d;
    none.active = 5;
    EXPECT_EQ(add_track(none, TrackKind::video, "V3").error(), EditError::nothing_to_change);
}

}  // namespace
}  // namespace tavel_app::editor::commands
