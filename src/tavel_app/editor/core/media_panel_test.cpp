/*
 * Tests what the media panel asks of the editor core: viewing, placing and removing items,
 * deleting tracks and showing an item's file. Each test opens a small document, calls the core
 * directly and reads back the document, the last step's label, and the toasts and tour steps the
 * fixture collected. A steps() of 1 means only the opened state is there, so nothing was recorded.
 */
#include <gtest/gtest.h>

#include "tavel_app/editor/commands/lookup.h"
#include "tavel_app/editor/core/command_fixture.h"

namespace tavel_app::editor::core::testing {
namespace {

using MediaPanel = CommandTest;

TEST_F(MediaPanel, LookingAtAnItemStopsPlaybackAndOpensItFromItsStart) {
    tab::DocumentTab& tab = open(document_with({track(1, {media_clip(10, r(0), r(4))})}, {audio_track(2, {})}));
    // Another item with marks and a position of its own, so that a reset that misses one of them
    // shows up.
    tab.source = tab::SourceMonitor{101, r(1), r(2), r(3)};
    core().start_playback(1.0);
    ASSERT_TRUE(monitor.playing());
    core().view_media(100);
    EXPECT_FALSE(monitor.playing());
    ASSERT_TRUE(tab.source.has_value());
    EXPECT_EQ(tab.source->media, 100u);
    EXPECT_FALSE(tab.source->in.has_value());
    EXPECT_FALSE(tab.source->out.has_value());
    EXPECT_EQ(tab.source->position, r(0));
    EXPECT_TRUE(tab.source_mode);
    EXPECT_EQ(steps(), 1u);
}

TEST_F(MediaPanel, PlacingAnItemSelectsTheNewClipsAndTellsTheTour) {
    open(document_with({track(1, {media_clip(10, r(0), r(10))})}, {audio_track(2, {media_clip(11, r(0), r(10))})}));
    core().set_playhead(r(2));
    // False places the item at the playhead; the later call passes true to add at the end.
    core().place_media_item(101, false);
    EXPECT_EQ(label(), "Add clip");
    EXPECT_EQ(tour, std::vector<std::string>{"place"});
    // The silent video covers the picture from the playhead on; its clip alone is selected.
    const auto& clips = *video_of(doc(), 0).clips;
    ASSERT_EQ(active().selection.clips.size(), 1u);
    const document::Clip* placed = commands::find_clip(active_of(doc()), active().selection.clips[0]);
    ASSERT_NE(placed, nullptr);
    EXPECT_EQ(placed->start, r(2));
    // The old 10 s clip is cut to its first 2 s and the new one follows; no piece of the old clip
    // remains behind it.
    EXPECT_EQ(clips.size(), 2u);
    EXPECT_EQ(clips[0]->duration, r(2));

    tour.clear();
    core().place_media_item(100, true);
    // Unlike the silent video, this item brings in two clips, and both are selected.
    EXPECT_EQ(active().selection.clips.size(), 2u);
    EXPECT_EQ(tour, std::vector<std::string>{"place"});
}

TEST_F(MediaPanel, AddingToTheEndWithEveryTrackLockedPlacesNothing) {
    open(document_with({track(1, {}, document::TrackKind::video, true)}, {audio_track(2, {}, true)}));
    core().place_media_item(100, true);
    EXPECT_EQ(steps(), 1u);
    EXPECT_TRUE(tour.empty());
    ASSERT_EQ(dialogs.toasts.size(), 1u);
    EXPECT_EQ(refusals().size(), 1u);
}

TEST_F(MediaPanel, AnUnusedItemLeavesTheProjectAndEveryFolder) {
    Document d = document_with({track(1, {media_clip(10, r(0), r(4))})}, {});
    // Item 102 is in both folders and on no track, while item 100 is used by clip 10, so one can
    // be removed and the other cannot.
    d.bins = {{1, "A", {102, 100}}, {2, "B", {102}}};
    open(std::move(d));
    core().remove_media_item(100);
    EXPECT_EQ(dialogs.toasts, std::vector<std::string>{"This file is used in the timeline. Delete its clips first."});
    EXPECT_TRUE(refusals().empty());
    EXPECT_EQ(steps(), 1u);
    core().remove_media_item(102);
    EXPECT_EQ(label(), "Remove from project");
    EXPECT_EQ(doc().timeline.media->size(), 3u);
    // Only the removed id leaves the folder; its neighbour stays.
    EXPECT_EQ(doc().bins[0].media, std::vector<uint64_t>{100});
    EXPECT_TRUE(doc().bins[1].media.empty());
}

TEST_F(MediaPanel, DeletingATrack) {
    open(document_with({track(1, {media_clip(10, r(0), r(4))}), track(3, {}, document::TrackKind::video, true)},
                       {audio_track(2, {})}));
    struct Case {
        uint64_t track;
        const char* toast;
    };
    // The only sound track, a locked one, one that is not there.
    for (const Case& c : {Case{2, "There is nothing to change."}, Case{3, "That track is locked. Unlock it first."},
                          Case{99, "There is nothing to change."}}) {
        dialogs.toasts.clear();
        core().delete_track(c.track);
        EXPECT_EQ(dialogs.toasts, std::vector<std::string>{c.toast}) << c.track;
        EXPECT_EQ(refusals().size(), 1u) << c.track;
        EXPECT_EQ(steps(), 1u);
    }
    // Clip 10 lies on track 1, so deleting the track must also take it out of the selection.
    active().selection.clips = {10};
    core().delete_track(1);
    EXPECT_EQ(label(), "Delete track");
    ASSERT_EQ(active_of(doc()).video_tracks->size(), 1u);
    EXPECT_EQ(video_of(doc(), 0).id, 3u);
    EXPECT_TRUE(active().selection.clips.empty());
}

TEST_F(MediaPanel, ShowInFolderWithoutAKnownFileSaysSoInASentence) {
    open(document_with({track(1, {})}, {}));
    // A new cache that has been given no paths, so the item's file is unknown to it.
    active().media_cache = std::make_shared<media::cache::MediaCache>(1 << 20, media::cache::MediaReaders{});
    core().reveal_media_file(100);
    EXPECT_EQ(dialogs.toasts, std::vector<std::string>{"The file of this item cannot be found."});
    // The sentence is looked up at each call, so the second toast follows the new language.
    l10n::set_language(l10n::Language::Deutsch);
    core().reveal_media_file(100);
    EXPECT_EQ(dialogs.toasts.back(), "Die Datei dieses Elements ist nicht zu finden.");
}

}  // namespace
}  // namespace tavel_app::editor::core::testing
