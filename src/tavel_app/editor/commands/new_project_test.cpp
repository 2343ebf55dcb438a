/*
 * Checks the default tracks in two settings: the document of a new project, and a sequence made
 * with a counter that has already given out ids. Both go through one helper that compares name,
 * kind, role and id per track and expects the remaining settings to be neutral.
 */
#include "tavel_app/editor/commands/new_project.h"

#include <gtest/gtest.h>

#include "tavel_app/editor/commands/edit_test_fixture.h"

namespace tavel_app::editor::commands {
namespace {

using namespace fixture;
using document::TrackRole;

struct Expected {
    const char* name;
    TrackKind kind;
    TrackRole role;
    uint64_t id;
};

void expect_tracks(const Sequence& s, std::vector<Expected> want) {
    std::vector<const Track*> got;
    // Video tracks are gathered before audio tracks, so the expected list must be in that order
    // too.
    for (const auto* list : {&s.video_tracks, &s.audio_tracks}) {
        for (const Shared<Track>& t : **list)
            got.push_back(&t.get());
    }
    // The sizes must match before the loop indexes both lists. A failed assertion only leaves this
    // helper; the calling test goes on.
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        EXPECT_EQ(got[i]->name, want[i].name);
        EXPECT_EQ(got[i]->kind, want[i].kind) << want[i].name;
        EXPECT_EQ(got[i]->role, want[i].role) << want[i].name;
        EXPECT_EQ(got[i]->id, want[i].id) << want[i].name;
        EXPECT_TRUE(got[i]->clips->empty() && got[i]->transitions->empty());
        EXPECT_FALSE(got[i]->locked || got[i]->muted || got[i]->solo);
        EXPECT_EQ(got[i]->volume_db, 0.0);
        EXPECT_EQ(got[i]->pan, 0.0);
    }
}

TEST(NewProjectDocument, HoldsOneSequenceWithTheFourDefaultTracks) {
    Document d = new_project_document("Sequence 1", hd25());
    EXPECT_EQ(d.timeline.next_id, 5u);
    EXPECT_EQ(d.active, 1u);
    EXPECT_TRUE(d.timeline.media->empty());
    EXPECT_TRUE(d.bins.empty());
    ASSERT_EQ(d.timeline.sequences->size(), 1u);
    const Sequence& s = *(*d.timeline.sequences)[0];
    EXPECT_EQ(s.id, 1u);
    EXPECT_EQ(s.name, "Sequence 1");
    EXPECT_EQ(s.video, hd25());
    expect_tracks(s, {{"V1", TrackKind::video, TrackRole::none, 2},
                      {"V2", TrackKind::video, TrackRole::none, 3},
                      {"A1", TrackKind::audio, TrackRole::dialogue, 4},
                      {"A2", TrackKind::audio, TrackRole::music, 5}});
    expect_sound(d);
}

TEST(WithDefaultTracks, TakesTheNextFourIdsOfTheCounter) {
    IdCounter ids{41};
    // The sequence draws 42 from the same counter first, so its tracks get 43 to 46 and no id is
    // used twice.
    const uint64_t sequence_id = ids.fresh().value();
    Sequence s = with_default_tracks(sequence_id, ids, "Second", hd25()).value();
    EXPECT_EQ(s.id, 42u);
    EXPECT_EQ(ids.last, 46u);
    expect_tracks(s, {{"V1", TrackKind::video, TrackRole::none, 43},
                      {"V2", TrackKind::video, TrackRole::none, 44},
                      {"A1", TrackKind::audio, TrackRole::dialogue, 45},
                      {"A2", TrackKind::audio, TrackRole::music, 46}});
}

}  // namespace
}  // namespace tavel_app::editor::commands
