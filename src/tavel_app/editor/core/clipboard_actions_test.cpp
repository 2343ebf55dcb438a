/*
 * Exercises copy, paste, paste settings, duplicate and nest on small documents with hand-picked
 * clip times. The usual path is to open a document, write the selection straight into the active
 * tab, call the core, and then read back the step label, the last toast and the clips. The new
 * clips' ids are found through the selection that the operation leaves behind. Where an operation
 * must be refused, the tests check the toast and that the history or the document stayed as it
 * was.
 */
#include <gtest/gtest.h>

#include "tavel_app/editor/commands/lookup.h"
#include "tavel_app/editor/core/command_fixture.h"

namespace tavel_app::editor::core::testing {
namespace {

class ClipboardActions : public CommandTest {
  protected:
    // Looks the clip up in the current document at the time of the call. The result is
    // dereferenced at once, so the id has to exist in the active sequence.
    const Clip& clip(uint64_t id) { return *commands::find_clip(active_of(doc()), id); }
    // The order of the ids matters: paste settings takes its source from the first one copied.
    void select(std::vector<uint64_t> ids) { active().selection.clips = std::move(ids); }
    // Only the latest message is seen, and an empty string stands for no toast at all.
    std::string toast() { return dialogs.toasts.empty() ? "" : dialogs.toasts.back(); }
};

// Takes the clip by value and returns the changed copy. Two clips given the same number become
// partners, as the picture and sound with link 7 below.
Clip linked(Clip c, uint64_t link) {
    c.link = link;
    return c;
}

// Covers the empty clipboard, a paste that spans a video and an audio track, and settings carried
// from one clip to two others.
TEST_F(ClipboardActions, PasteAndPasteSettings) {
    Clip styled = media_clip(1, r(2), r(2));
    styled.transform.make_writable().opacity = document::Param::constant(document::ParamValue::number(0.5));
    styled.blend = document::ClipBlend::screen;
    styled.audio.make_writable().volume_db = document::Param::constant(document::ParamValue::number(-6));
    document::Effect blur;
    // A known id, so that the pasted effects can be shown to have received other ones.
    blur.id = 40;
    blur.kind = "blur";
    styled.effects = document::make_shared_list(std::vector<document::Effect>{blur});
    open(document_with({track(10, {styled, media_clip(2, r(5), r(1))})}, {audio_track(20, {media_clip(3, r(4), r(1), 102)})}));
    // Before any copy.
    core().paste();
    EXPECT_EQ(toast(), "Nothing has been copied yet.");
    core().paste_settings();
    EXPECT_EQ(toast(), "Nothing has been copied yet.");
    // Copying an empty selection must not count as a copy, so the next paste still answers as if
    // nothing had been copied.
    select({});
    core().copy_selection();
    core().paste();
    EXPECT_EQ(toast(), "Nothing has been copied yet.");

    // At 10 s, keeping the offsets, adding the tracks the copies came from and no more.
    select({1, 3});
    core().copy_selection();
    // The earliest copied clip lands on the playhead and the rest keep their distance to it. Clip
    // 1 started at 2 and clip 3 at 4, so with the playhead at 10 they arrive at 10 and 12.
    active().playhead = r(10);
    core().paste();
    EXPECT_EQ(label(), "Paste");
    // An assertion and not an expectation, because the next lines index into the selection.
    ASSERT_EQ(active().selection.clips.size(), 2u);
    EXPECT_EQ(clip(active().selection.clips[0]).start, r(10));
    EXPECT_EQ(clip(active().selection.clips[1]).start, r(12));

    // Settings from the first entry; fresh effect ids; place and length stay.
    select({1, 2});
    core().copy_selection();
    // The targets are a video clip and an audio clip, and both take the blend, the volume and the
    // effect.
    select({2, 3});
    core().paste_settings();
    EXPECT_EQ(label(), "Paste settings");
    for (uint64_t id : {2, 3}) {
        EXPECT_EQ(clip(id).blend, document::ClipBlend::screen);
        EXPECT_EQ(clip(id).audio->volume_db, styled.audio->volume_db);
        ASSERT_EQ(clip(id).effects->size(), 1u);
        EXPECT_NE((*clip(id).effects)[0]->id, 40u);
    }
    // The two targets must not share one effect id either, even though both copies come from the
    // same source effect.
    EXPECT_NE((*clip(2).effects)[0]->id, (*clip(3).effects)[0]->id);
    EXPECT_EQ(clip(2).start, r(5));
    EXPECT_EQ(clip(2).duration, r(1));
    expect_sound(doc());
}

TEST_F(ClipboardActions, PasteIntoAnotherTabReusesTheFileAndLeavesCombinedClipsOut) {
    // Clip 1 plays a media file and clip 2 plays a sequence of its own project, which the other
    // project does not have.
    open(document_with({track(10, {media_clip(1, r(0), r(2)), Clip::make(2, ClipSource::sequence(1), r(2), r(1))})}, {}));
    select({1, 2});
    core().copy_selection();
    Document other = document_with({track(30, {})}, {audio_track(31, {})}, 500);
    // The newly opened document becomes the active one, so doc() and active() refer to it from
    // here on.
    open(std::move(other));
    core().paste();
    EXPECT_EQ(label(), "Paste");
    EXPECT_EQ(doc().timeline.media->size(), 4u);  // the same files: none added
    // Only the media clip arrives. Leaving the other one out does not stop the paste, it only adds
    // the toast checked below.
    ASSERT_EQ(active().selection.clips.size(), 1u);
    EXPECT_EQ(clip(active().selection.clips[0]).source, ClipSource::media(100));
    EXPECT_EQ(toast(), "1 combined clip could not be pasted into another project.");
}

// The selection runs from 2 to 8, because clip 2 starts at 5 and lasts 3. The copies are therefore
// moved by 6: 2 to 4 becomes 8 to 10, and 5 to 8 becomes 11 to 14, with the gap between them kept.
TEST_F(ClipboardActions, DuplicateLandsAfterTheSelection) {
    open(document_with({track(10, {media_clip(1, r(2), r(2)), media_clip(2, r(5), r(3))})}, {}));
    select({1, 2});
    core().duplicate_selection();
    EXPECT_EQ(label(), "Duplicate");
    ASSERT_EQ(active().selection.clips.size(), 2u);
    EXPECT_EQ(clip(active().selection.clips[0]).start, r(8));
    EXPECT_EQ(clip(active().selection.clips[0]).end(), r(10));
    EXPECT_EQ(clip(active().selection.clips[1]).start, r(11));
    EXPECT_EQ(clip(active().selection.clips[1]).end(), r(14));
    select({});
    // Counted after the successful duplicate, so that the empty one can be shown to add no step.
    const size_t before = steps();
    core().duplicate_selection();
    EXPECT_EQ(toast(), "There is nothing to change.");
    EXPECT_EQ(steps(), before);
}

TEST_F(ClipboardActions, NestKeepsTheUnselectedPartnerInTheNewSequence) {
    // Clips 1 and 2 share link 7 and the same time. Clip 3 is on the same audio track without a
    // link, so it has to stay where it is.
    open(document_with({track(10, {linked(media_clip(1, r(2), r(2)), 7)})},
                       {audio_track(20, {linked(media_clip(2, r(2), r(2), 102), 7), media_clip(3, r(6), r(1), 102)})}));
    select({1});
    core().nest_selection();
    EXPECT_EQ(label(), "Combine clips");
    const auto& sequences = *doc().timeline.sequences;
    // The sequence that was there from the start, plus the new one at index 1.
    ASSERT_EQ(sequences.size(), 2u);
    const document::Sequence& nested = *sequences[1];
    EXPECT_EQ(nested.name, "Combined 2");
    // The picture and its own sound, both, from 0.
    ASSERT_EQ(nested.video_tracks->size(), 1u);
    ASSERT_EQ(nested.audio_tracks->size(), 1u);
    // A span is the clip's id, start and end. The clips keep their ids and move back by 2, the
    // start of what was combined.
    EXPECT_EQ(spans(*(*nested.video_tracks)[0]), (std::vector<Span>{{1, r(0), r(2)}}));
    EXPECT_EQ(spans(*(*nested.audio_tracks)[0]), (std::vector<Span>{{2, r(0), r(2)}}));
    // In their place two linked clips showing it.
    const auto& v = *video_of(doc(), 0).clips;
    const auto& a = *audio_of(doc(), 0).clips;
    ASSERT_EQ(v.size(), 1u);
    // The replacement for clip 2 and the untouched clip 3.
    ASSERT_EQ(a.size(), 2u);
    EXPECT_EQ(v[0]->source, ClipSource::sequence(nested.id));
    EXPECT_EQ(a[0]->source, ClipSource::sequence(nested.id));
    EXPECT_EQ(v[0]->start, r(2));
    EXPECT_EQ(v[0]->duration, r(2));
    // The first half is needed because two clips without a link would also compare equal.
    EXPECT_TRUE(v[0]->link && v[0]->link == a[0]->link);
    // Only the picture clip is selected afterwards, although its sound partner was created with
    // it.
    EXPECT_EQ(active().selection.clips, std::vector<uint64_t>{v[0]->id});
    expect_sound(doc());
}

// The first half combines two audio clips that overlap on different tracks. The second half shows
// that a locked partner stops the whole operation, even when the selected clip's own track is
// open.
TEST_F(ClipboardActions, NestOfSoundOnlyAndWithALockedPartner) {
    open(document_with({track(10, {})}, {audio_track(20, {media_clip(2, r(1), r(2), 102)}), audio_track(21, {media_clip(3, r(2), r(2), 102)})}));
    // Selected in reverse order on purpose: the nested tracks still follow the order of the
    // timeline, with clip 3 on the second.
    select({3, 2});
    core().nest_selection();
    const document::Sequence& nested = *(*doc().timeline.sequences)[1];
    EXPECT_TRUE(nested.video_tracks->empty());
    EXPECT_EQ(nested.audio_tracks->size(), 2u);
    // The clips cover 1 to 3 and 2 to 4, so everything moves back by 1 and clip 3 goes from 2 to 4
    // to 1 to 3.
    EXPECT_EQ(spans(*(*nested.audio_tracks)[1]), (std::vector<Span>{{3, r(1), r(3)}}));
    EXPECT_TRUE(video_of(doc(), 0).clips->empty());
    // One clip on the first audio track stands for both, from 1 to 4 and so 3 long. The second
    // track is left empty.
    ASSERT_EQ(audio_of(doc(), 0).clips->size(), 1u);
    EXPECT_EQ(audio_of(doc(), 0).clips->at(0)->duration, r(3));
    EXPECT_TRUE(audio_of(doc(), 1).clips->empty());

    open(document_with({track(10, {linked(media_clip(1, r(0), r(2)), 7)})},
                       {audio_track(20, {linked(media_clip(2, r(0), r(2), 102), 7)}, true)}));
    // A full copy, so the comparison after the refusal covers the entire document and not just the
    // clips.
    const Document before = doc();
    select({1});
    core().nest_selection();
    EXPECT_EQ(toast(), "That track is locked. Unlock it first.");
    EXPECT_EQ(doc(), before);
    EXPECT_EQ(refusals().size(), 1u);
    select({});
    core().nest_selection();
    EXPECT_EQ(toast(), "Select a clip first.");
}

}  // namespace
}  // namespace tavel_app::editor::core::testing
