#include "tavel_app/editor/commands/id_counter.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <limits>
#include <vector>

#include "tavel_app/editor/commands/edit_test_fixture.h"
#include "tavel_app/editor/commands/effects.h"
#include "tavel_app/editor/commands/markers.h"
#include "tavel_app/editor/commands/move_copy_paste.h"
#include "tavel_app/editor/commands/placing.h"
#include "tavel_app/editor/commands/remove.h"
#include "tavel_app/editor/commands/split.h"

namespace tavel_app::editor::commands {
namespace {

using namespace fixture;

TEST(IdCounter, StopsAtTheLargestIdADocumentHolds) {
    IdCounter ids{kLargestId - 1};
    EXPECT_EQ(ids.fresh(), kLargestId);
    EXPECT_EQ(ids.fresh(), std::unexpected(EditError::no_room));
    EXPECT_EQ(ids.last, kLargestId);

    // A counter read from a file may stand at the very end of the range; it never wraps to 0.
    IdCounter at_the_end{std::numeric_limits<uint64_t>::max()};
    EXPECT_EQ(at_the_end.fresh(), std::unexpected(EditError::no_room));
    EXPECT_EQ(at_the_end.last, std::numeric_limits<uint64_t>::max());
}

// Edits that need fresh ids, on a document whose counter leaves room for `room` more.
TEST(IdCounter, AnEditThatRunsOutOfIdsIsRefused) {
    using Edit = std::function<bool(const Document&)>;  // true: the edit succeeded
    struct Case {
        const char* name;
        size_t ids_needed;
        Edit edit;
    };
    const std::vector<Case> cases = {
        {"add a track", 1,
         [](const Document& d) { return add_track(d, TrackKind::video, "V3").has_value(); }},
        {"add a marker", 1, [](const Document& d) { return insert_marker(d, r(1), "m").has_value(); }},
        {"add an effect", 1,
         [](const Document& d) { return add_effect(d, 1, "blur.gaussian", {}).has_value(); }},
        // The link group, the picture clip, the sound clip.
        {"place a linked pair", 3,
         [](const Document& d) {
             Placement p;
             p.media_id = 100;
             p.at = r(20);
             p.video_track_id = 10;
             p.audio_track_id = 20;
             p.mode = kOverwrite;
             return place_clip(d, p).has_value();
         }},
        // The copied clip, its link group.
        {"paste a linked clip", 2,
         [](const Document& d) {
             auto entries =
                 copy_clips(active_of(d).video_tracks, active_of(d).audio_tracks, std::vector<uint64_t>{1});
             return paste_clips(d, entries, r(30)).has_value();
         }},
        // The right piece, then its new link group.
        {"split a linked clip", 2,
         [](const Document& d) {
             return edit_active_sequence(d, [](Sequence& s, IdCounter& ids) {
                        return split_one_clip(s, ids, 1, r(1), true);
                    }).has_value();
         }},
        // Both cuts at the edges of the lifted range.
        {"lift from inside a clip", 2,
         [](const Document& d) {
             return edit_active_sequence(d, [](Sequence& s, IdCounter& ids) {
                        return remove_range(s, ids, document::time::TimeRange{document::time::Rational::make(1, 2), r(1)});
                    }).has_value();
         }},
        // Into another tab: the media item's copy, then the clip and its link group.
        {"paste into another project", 3,
         [](const Document& d) {
             Clipboard clipboard = make_clipboard(
                 d, 7,
                 copy_clips(active_of(d).video_tracks, active_of(d).audio_tracks, std::vector<uint64_t>{1}));
             // A project whose item of that id is another file.
             Document target = d;
             target.timeline.media.make_writable()[0].make_writable().path = "/elsewhere/100";
             return paste_clipboard(target, 8, clipboard, r(30)).has_value();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Clip picture = media_clip(1, r(0), r(2));
        picture.link = 5;
        auto with_counter = [&](uint64_t next_id) {
            return document_with({track(10, {picture})}, {audio_track(20, {})}, next_id);
        };
        EXPECT_TRUE(c.edit(with_counter(kLargestId - c.ids_needed)));
        EXPECT_FALSE(c.edit(with_counter(kLargestId - c.ids_needed + 1)));
        EXPECT_FALSE(c.edit(with_counter(std::numeric_limits<uint64_t>::max())));
    }
    Document d = document_with({track(10, {})}, {}, std::numeric_limits<uint64_t>::max());
    EXPECT_EQ(add_track(d, TrackKind::video, "V2").error(), EditError::no_room);
}

}  // namespace
}  // namespace tavel_app::editor::commands
