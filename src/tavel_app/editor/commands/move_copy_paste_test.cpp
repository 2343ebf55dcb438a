/*
 * Exercises moving, copying and pasting clips on small documents built by the fixture. Most cases
 * keep a copy of the input document, run one command and then check both the result and that the
 * kept copy is unchanged, since copies of a document can share track lists. Exact ids matter
 * throughout: they show the order in which a command draws from the id counter. The paste tests
 * build on the copy step, whose entries carry a track position, a kind and a start relative to the
 * earliest copied clip.
 */
#include "tavel_app/editor/commands/move_copy_paste.h"

#include <gtest/gtest.h>

#include "tavel_app/editor/commands/edit_test_fixture.h"
#include "tavel_app/editor/commands/new_project.h"

namespace tavel_app::editor::commands {
namespace {

using namespace fixture;
using document::Effect;

// V1 (10): clip 1 [0, 2) linked 500; V2 (11): clip 2 [0, 10); V3 (12, locked) empty;
// A1 (20): clip 3 [0, 2) linked 500; A2 (21) empty.
Document sample() {
    Clip picture = media_clip(1, r(0), r(2));
    picture.link = 500;
    Clip sound = media_clip(3, r(0), r(2));
    sound.link = 500;
    return document_with({track(10, {picture}), track(11, {media_clip(2, r(0), r(10))}),
                          track(12, {}, TrackKind::video, true)},
                         {audio_track(20, {sound}), audio_track(21, {})});
}

// Runs the command in place on the active sequence of d. The counter starts at the document's
// next_id and is written back afterwards, also after a refusal, so a later edit of the same
// document cannot draw an id twice.
EditError move(Document& d, std::vector<uint64_t> ids, Rational offset, int32_t video, int32_t audio) {
    IdCounter counter{d.timeline.next_id};
    EditError e = move_clips_to(*active_sequence_for_edit(d), counter, ids, offset, video, audio);
    d.timeline.next_id = counter.last;
    return e;
}

TEST(MoveClipsTo, TrackOffsetsAreClampedToTheTracksOfEachKind) {
    struct Case {
        const char* name;
        int32_t video;
        int32_t audio;
        size_t picture_track;
        size_t sound_track;
    };
    // Picture and sound take separate track offsets. With two audio tracks, 0 + 40 is held at
    // index 1, and -40 is held at index 0 for both kinds, so an offset that is too large is no
    // error.
    const std::vector<Case> cases = {
        {"video down one, audio stays", 1, 0, 1, 0},
        {"audio far down lands on the last", 0, 40, 0, 1},
        {"far up lands on the first", -40, -40, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Document before = sample();
        Document d = before;
        ASSERT_EQ(move(d, {1, 3}, r(20), c.video, c.audio), EditError::ok);
        const Clip* picture = clip_by_id(active_of(d).video_tracks, active_of(d).audio_tracks, 1);
        ASSERT_TRUE(picture);
        EXPECT_EQ(picture->start, r(20));
        // Both halves of the pair move together, so their link value stays as it was.
        EXPECT_EQ(picture->link, 500u);
        EXPECT_EQ(track_of_clip(active_of(d).video_tracks, active_of(d).audio_tracks, 1)->track_id,
                  video_of(d, c.picture_track).id);
        EXPECT_EQ(track_of_clip(active_of(d).video_tracks, active_of(d).audio_tracks, 3)->track_id,
                  audio_of(d, c.sound_track).id);
        // The copy is compared with a newly built sample, not with d, because d started as a copy
        // of it and a write into a shared list would show in both.
        EXPECT_EQ(before, sample());
        expect_sound(d);
    }
}

TEST(MoveClipsTo, OverwritesWhereTheClipsLand) {
    Document d = sample();
    // Clip 1 is [0, 2) on V1, so an offset of 4 and one track down puts it at [4, 6) on V2. It
    // moves alone, without its linked sound.
    ASSERT_EQ(move(d, {1}, r(4), 1, 0), EditError::ok);
    // The 10 s clip on V2 is cut around the moved clip; the piece after it takes a fresh id.
    EXPECT_EQ(spans(video_of(d, 1)),
              (std::vector<Span>{{2, r(0), r(4)}, {1, r(4), r(6)}, {1002, r(6), r(10)}}));
    EXPECT_TRUE(video_of(d, 0).clips->empty());
    // The counter ends on the id of the tail piece, so no id is drawn after that one.
    EXPECT_EQ(d.timeline.next_id, 1002u);
    expect_sound(d);
}

TEST(MoveClipsTo, RefusesAndLeavesTheSequenceAsItWas) {
    struct Case {
        const char* name;
        std::vector<uint64_t> ids;
        Rational offset;
        int32_t video;
        EditError want;
    };
    // Clip 2 starts at 0, so -1 would put it before the sequence. One track down from V2 is V3,
    // which is locked. In the last case clip 1 exists, yet the unknown 99 refuses the whole move
    // instead of being skipped.
    const std::vector<Case> cases = {
        {"before 0", {2}, r(-1), 0, EditError::no_room},
        {"onto a locked track", {2}, r(1), 1, EditError::track_locked},
        {"an id on no track", {1, 99}, r(1), 0, EditError::nothing_to_change},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Document original = sample();
        Document d = sample();
        // The move runs on a second copy, so the comparison below shows whether a refused move
        // wrote through to the document it was copied from.
        Document working = d;
        EXPECT_EQ(move(working, c.ids, c.offset, c.video, 0), c.want);
        EXPECT_EQ(d, original);
    }
    // Here the clip's own track is the locked one: a clip may not leave or shift on a locked
    // track, whatever its target.
    Document d = document_with({track(10, {media_clip(1, r(0), r(2))}, TrackKind::video, true)}, {});
    EXPECT_EQ(move(d, {1}, r(1), 0, 0), EditError::track_locked);
}

TEST(MoveClipsTo, DropsTransitionsLeftOffAnEdgeAndKeepsOtherTracksShared) {
    Track v = track(10, {media_clip(1, r(0), r(2)), media_clip(2, r(2), r(2))});
    // The transition sits at 4, the end of clip 2 [2, 4). After the move by 3 clip 2 is [5, 7) and
    // clip 1 still ends at 2, so no clip has an edge at 4 and the transition goes.
    v.transitions = document::make_shared_list(std::vector<Transition>{transition_at(7, r(4))});
    Document d = document_with({v, track(11, {media_clip(3, r(0), r(5))})}, {audio_track(20, {})});
    Document working = d;
    ASSERT_EQ(move(working, {2}, r(3), 0, 0), EditError::ok);
    EXPECT_TRUE(video_of(working, 0).transitions->empty());
    EXPECT_EQ(spans(video_of(working, 0)), (std::vector<Span>{{1, r(0), r(2)}, {2, r(5), r(7)}}));
    // V2 and A1 take no part in the move, so both documents must still hold the same track objects
    // instead of equal copies.
    expect_shared_tracks(d, working, {1}, {0});
    EXPECT_EQ(transition_times(video_of(d, 0)), std::vector<Rational>{r(4)});
}

TEST(LinkedGroup, AddsTheClipsSharingALinkAfterTheGivenOnes) {
    const Document d = sample();
    const Sequence& s = active_of(d);
    // The given id comes first and its partner is added behind it. When both are given, as below,
    // neither is repeated and the given order stands.
    EXPECT_EQ(linked_group(s.video_tracks, s.audio_tracks, std::vector<uint64_t>{3}),
              (std::vector<uint64_t>{3, 1}));
    EXPECT_EQ(linked_group(s.video_tracks, s.audio_tracks, std::vector<uint64_t>{1, 3}),
              (std::vector<uint64_t>{1, 3}));
    // An unknown id is passed through unchanged, so refusing it is left to the command that uses
    // the group.
    EXPECT_EQ(linked_group(s.video_tracks, s.audio_tracks, std::vector<uint64_t>{99}),
              std::vector<uint64_t>{99});
    // Clip 2 has no link. Clips without one must not count as sharing it, or every unlinked clip
    // would join the group.
    EXPECT_EQ(linked_group(s.video_tracks, s.audio_tracks, std::vector<uint64_t>{2}),
              std::vector<uint64_t>{2});
}

// V1 (10): clip 1 [12, 14) linked 500 with one effect; A1 (20): clip 3 [20, 22) linked 500.
Document copy_source() {
    Clip picture = media_clip(1, r(12), r(2));
    picture.link = 500;
    picture.effects = document::make_shared_list(std::vector<Effect>{{600, "blur.gaussian", true, {}}});
    Clip sound = media_clip(3, r(20), r(2), 102);
    sound.link = 500;
    return document_with({track(10, {picture})}, {audio_track(20, {sound})});
}

TEST(CopyClips, MakesStartsRelativeToTheEarliestAndSkipsUnknownIds) {
    const Document d = copy_source();
    const Sequence& s = active_of(d);
    // Entries follow the order of the ids, not of time. The earliest start among the found clips
    // is 12, so clip 3 becomes 20 - 12 = 8 and clip 1 becomes 0; the unknown 99 leaves no entry.
    auto entries = copy_clips(s.video_tracks, s.audio_tracks, std::vector<uint64_t>{3, 99, 1});
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].clip.id, 3u);
    EXPECT_TRUE(entries[0].audio);
    EXPECT_EQ(entries[0].clip.start, r(8));
    EXPECT_EQ(entries[1].clip.start, r(0));
    EXPECT_FALSE(entries[1].audio);
    EXPECT_TRUE(copy_clips(s.video_tracks, s.audio_tracks, std::vector<uint64_t>{99}).empty());
}

TEST(PasteClips, PlacesCopiesWithFreshIdsLinksAndEffects) {
    const Document original = copy_source();
    Document d = copy_source();
    const Sequence& s = active_of(d);
    auto entries = copy_clips(s.video_tracks, s.audio_tracks, std::vector<uint64_t>{1, 3});
    // The paste time is added to each relative start: clip 1 lands at 30 + 0 and clip 3 at 30 + 8
    // = 38, which keeps their distance.
    auto first = paste_clips(d, entries, r(30));
    ASSERT_TRUE(first);
    // Per entry: the clip, its new link value when new, its effects.
    EXPECT_EQ(first->value, (std::vector<uint64_t>{1001, 1004}));
    const Document& once = first->document;
    EXPECT_EQ(spans(video_of(once, 0)).back(), (Span{1001, r(30), r(32)}));
    EXPECT_EQ(spans(audio_of(once, 0)).back(), (Span{1004, r(38), r(40)}));
    const Clip& pasted = *(*video_of(once, 0).clips)[1];
    EXPECT_EQ(pasted.link, 1002u);
    EXPECT_EQ((*pasted.effects)[0]->id, 1003u);
    EXPECT_EQ((*audio_of(once, 0).clips)[1]->link, 1002u);
    EXPECT_EQ(once.timeline.next_id, 1004u);
    expect_sound(once);

    // Pasting the same entries again must give a new link, 1006, or the two pasted pairs would
    // form one linked group of four clips.
    auto second = paste_clips(once, entries, r(50));
    ASSERT_TRUE(second);
    EXPECT_EQ(second->value, (std::vector<uint64_t>{1005, 1008}));
    EXPECT_EQ((*video_of(second->document, 0).clips)[2]->link, 1006u);
    expect_sound(second->document);
    EXPECT_EQ(d, original);
}

TEST(PasteClips, AddsTheMissingTracksOfAPosition) {
    Document d = new_project_document("S", hd25());
    // The position 3 counts from 0 within the video tracks, so it means a fourth video track,
    // while a new project has only two.
    ClipboardEntry entry{3, false, media_clip(1, r(0), r(1))};
    d.timeline.media = document::make_shared_list(sample_media());
    // A new project leaves the counter at 5. Raising it to 1000 keeps the ids drawn here apart
    // from those of the media put in by hand.
    d.timeline.next_id = 1000;
    auto pasted = paste_clips(d, std::vector<ClipboardEntry>{entry}, r(0));
    ASSERT_TRUE(pasted);
    const auto& video = *active_of(pasted->document).video_tracks;
    ASSERT_EQ(video.size(), 4u);
    EXPECT_EQ(video[2]->name, "V3");
    EXPECT_EQ(video[3]->name, "V4");
    // The two missing tracks draw their ids before the clip does, so the clip gets 1003.
    EXPECT_EQ(video[2]->id, 1001u);
    EXPECT_EQ(video[3]->id, 1002u);
    EXPECT_EQ(pasted->value, std::vector<uint64_t>{1003});
    EXPECT_EQ(spans(*video[3]), (std::vector<Span>{{1003, r(0), r(1)}}));
    // Only a video track was missing, so the audio list must still be the very same object.
    EXPECT_TRUE(active_of(pasted->document).audio_tracks.shares_with(active_of(d).audio_tracks));
    expect_sound(pasted->document);
}

TEST(PasteClips, Refusals) {
    Document d = copy_source();
    EXPECT_EQ(paste_clips(d, {}, r(0)).error(), EditError::nothing_to_change);
    ClipboardEntry entry{0, false, media_clip(1, r(0), r(1))};
    Document none = d;
    // No sequence has the id 9, so there is nothing in view to paste into.
    none.active = 9;
    EXPECT_EQ(paste_clips(none, std::vector<ClipboardEntry>{entry}, r(0)).error(),
              EditError::nothing_to_change);
    // Such a position would need 2^62 tracks, so the paste must refuse it instead of starting to
    // add them.
    ClipboardEntry far{uint64_t{1} << 62, false, media_clip(1, r(0), r(1))};
    EXPECT_EQ(paste_clips(d, std::vector<ClipboardEntry>{far}, r(0)).error(), EditError::no_room);
    Document locked = document_with({track(10, {}, TrackKind::video, true)}, {});
    EXPECT_EQ(paste_clips(locked, std::vector<ClipboardEntry>{entry}, r(0)).error(), EditError::track_locked);
}

// A second project whose media ids mean other files: 100 is its own item "other".
Document other_project() {
    MediaItem own;
    own.id = 100;
    own.name = "other";
    own.path = "/elsewhere/other.mov";
    own.duration = r(5);
    return document_with({track(10, {})}, {audio_track(20, {})}, 300, {own});
}

TEST(PasteClipboard, WithinTheSameTabKeepsTheMediaIds) {
    Document d = copy_source();
    const Sequence& s = active_of(d);
    Clipboard clipboard =
        make_clipboard(d, 7, copy_clips(s.video_tracks, s.audio_tracks, std::vector<uint64_t>{1, 3}));
    // The clipboard takes along the two media items its clips use, one for the picture and one for
    // the sound.
    ASSERT_EQ(clipboard.media.size(), 2u);
    // Both tab numbers are 7, so the media ids mean the same items and the list does not grow.
    auto pasted = paste_clipboard(d, 7, clipboard, r(30));
    ASSERT_TRUE(pasted);
    EXPECT_EQ(pasted->document.timeline.media->size(), d.timeline.media->size());
    EXPECT_EQ((*video_of(pasted->document, 0).clips)[1]->source, ClipSource::media(100));
}

TEST(PasteClipboard, IntoAnotherProjectCopiesTheMediaWithFreshIds) {
    Document source = copy_source();
    {
        // Two clips of one file and a relative path that only means something beside the source project.
        auto& media = source.timeline.media.make_writable();
        media[0].make_writable().relative = "footage/100.mov";
        Sequence& s = *active_sequence_for_edit(source);
        s.video_tracks.make_writable()[0].make_writable().clips.make_writable().emplace_back(
            media_clip(4, r(16), r(1)));
    }
    const Sequence& s = active_of(source);
    // Clips 1 and 4 both use media 100 and clip 3 uses 102, so three entries need just two media
    // copies.
    Clipboard clipboard =
        make_clipboard(source, 7, copy_clips(s.video_tracks, s.audio_tracks, std::vector<uint64_t>{1, 3, 4}));

    const Document target = other_project();
    auto pasted = paste_clipboard(target, 8, clipboard, r(0));
    ASSERT_TRUE(pasted);
    const Document& after = pasted->document;
    const auto& media = *after.timeline.media;
    ASSERT_EQ(media.size(), 3u);
    EXPECT_EQ(media[0]->name, "other");
    // Media copies first (301, 302), then per entry the clip, its link, its effects.
    EXPECT_EQ(media[1]->id, 301u);
    EXPECT_EQ(media[1]->path, "/footage/100");
    // A relative path is dropped on the way, since it would be read from the target project's
    // place; the absolute path stays.
    EXPECT_FALSE(media[1]->relative);
    EXPECT_EQ(media[2]->id, 302u);
    EXPECT_EQ(media[2]->kind, MediaKind::audio);
    // Clip 1 takes 303, its link 304 and its effect 305. Clip 3 reuses the link and takes 306, and
    // clip 4 has neither link nor effects and takes 307.
    EXPECT_EQ(pasted->value, (std::vector<uint64_t>{303, 306, 307}));
    EXPECT_EQ((*video_of(after, 0).clips)[0]->source, ClipSource::media(301));
    EXPECT_EQ((*video_of(after, 0).clips)[1]->source, ClipSource::media(301));
    EXPECT_EQ((*audio_of(after, 0).clips)[0]->source, ClipSource::media(302));
    EXPECT_EQ(after.timeline.next_id, 307u);
    EXPECT_EQ(target, other_project());
    expect_sound(after);
}

TEST(PasteClipboard, IntoAnotherProjectRefusesWhatCannotCome) {
    Document source = copy_source();
    // The clip shows sequence 1 of the source project, an id that would mean a different sequence
    // in the target.
    Clip nested = Clip::make(5, ClipSource::sequence(1), r(0), r(1));
    Clipboard with_sequence =
        make_clipboard(source, 7, std::vector<ClipboardEntry>{ClipboardEntry{0, false, nested}});
    size_t left_out = 0;
    // The only entry is left out, so nothing remains to paste. The count is reported even though
    // the paste is refused.
    EXPECT_EQ(paste_clipboard(other_project(), 8, with_sequence, r(0), &left_out).error(), EditError::nothing_to_change);
    EXPECT_EQ(left_out, 1u);

    // The clip uses media 555 but the clipboard brings no media, so the clip would have no source
    // in the target.
    Clipboard without_media{
        std::vector<ClipboardEntry>{ClipboardEntry{0, false, media_clip(1, r(0), r(1), 555)}}, 7, {}};
    EXPECT_EQ(paste_clipboard(other_project(), 8, without_media, r(0)).error(), EditError::media_missing);
    EXPECT_EQ(paste_clipboard(other_project(), 8, Clipboard{{}, 7, {}}, r(0)).error(),
              EditError::nothing_to_change);
}

// The faults once here: an item whose file the target already holds came a second time, and one
// nested clip refused the whole paste.
TEST(PasteClipboard, IntoAnotherProjectReusesTheSameFileAndLeavesNestedClipsOut) {
    Document source = copy_source();
    const Sequence& s = active_of(source);
    std::vector<ClipboardEntry> entries = copy_clips(s.video_tracks, s.audio_tracks, std::vector<uint64_t>{1});
    entries.push_back(ClipboardEntry{0, false, Clip::make(5, ClipSource::sequence(1), r(3), r(1))});
    const Clipboard clipboard = make_clipboard(source, 7, std::move(entries));
    Document target = other_project();
    // The target item now has the same path as the source item, which is what makes it the same
    // file; its name and duration still differ.
    target.timeline.media.make_writable()[0].make_writable().path = "/footage/100";
    // A start value of 9 shows that the count is set by the paste, not added to.
    size_t left_out = 9;
    auto pasted = paste_clipboard(target, 8, clipboard, r(0), &left_out);
    ASSERT_TRUE(pasted);
    EXPECT_EQ(left_out, 1u);
    EXPECT_EQ(pasted->document.timeline.media->size(), 1u);
    ASSERT_EQ(pasted->value.size(), 1u);
    // The clip points at the target's own item, and no second item is added.
    EXPECT_EQ((*video_of(pasted->document, 0).clips)[0]->source, ClipSource::media(100));
    expect_sound(pasted->document);
    // Within its own tab a nested clip pastes as it is.
    EXPECT_EQ(paste_clipboard(source, 7, clipboard, r(30), &left_out)->value.size(), 2u);
    EXPECT_EQ(left_out, 0u);
}

TEST(Lookups, FindClipsAndTheirTracks) {
    Document d =
        document_with({track(10, {media_clip(1, r(8), r(4)), media_clip(2, r(12), r(1))})},
                      {audio_track(20, {media_clip(3, r(6), r(4)), media_clip(4, r(10), r(2))}, true)});
    const Sequence& s = active_of(d);
    EXPECT_EQ(clip_by_id(s.video_tracks, s.audio_tracks, 4)->start, r(10));
    EXPECT_EQ(clip_by_id(s.video_tracks, s.audio_tracks, 9), nullptr);
    EXPECT_EQ(track_of_clip(s.video_tracks, s.audio_tracks, 4), (ClipPosition{20, 1}));
    EXPECT_FALSE(track_of_clip(s.video_tracks, s.audio_tracks, 9));
    // Clip 1 [8, 12) started earlier but still runs at 10, so it counts. Clip 3 [6, 10) ends
    // exactly at 10 and does not, because ends are exclusive. The lock on the audio track plays no
    // part in a lookup.
    EXPECT_EQ(clips_from_time(s.video_tracks, s.audio_tracks, std::nullopt, r(10)),
              (std::vector<uint64_t>{1, 2, 4}));
    EXPECT_EQ(clips_from_time(s.video_tracks, s.audio_tracks, 20, r(10)), std::vector<uint64_t>{4});
}

}  // namespace
}  // namespace tavel_app::editor::commands
