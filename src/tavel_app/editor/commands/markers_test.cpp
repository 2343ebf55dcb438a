/*
 * Checks marker insertion and removal on a small document with one video and one audio track. The
 * tests look at the order and ids of the markers that result, at the refusals, and at whether the
 * document passed in is left alone.
 */
#include "tavel_app/editor/commands/markers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tavel_app/editor/commands/edit_test_fixture.h"

namespace tavel_app::editor::commands {
namespace {

using namespace fixture;
using document::Marker;

std::vector<std::pair<uint64_t, Rational>> marker_list(const Document& d) {
    std::vector<std::pair<uint64_t, Rational>> out;
    for (const Shared<Marker>& m : *active_of(d).markers)
        out.emplace_back(m->id, m->time);
    return out;
}

Document sample() {
    return document_with({track(10, {media_clip(1, r(0), r(10))})}, {audio_track(20, {})});
}

TEST(InsertMarker, KeepsTimeOrderWithLaterMarkersAfterEqualOnes) {
    Document d = sample();
    // The ids follow the order of insertion and the list follows time: 5 takes 1001, 2 takes 1002
    // and goes in front, and the second 5 takes 1003 and goes behind the first.
    for (Rational t : {r(5), r(2), r(5)}) {
        auto added = insert_marker(d, t, "m" + t.to_text());
        ASSERT_TRUE(added);
        EXPECT_EQ(added->value, added->document.timeline.next_id);
        d = std::move(added->document);
    }
    using P = std::pair<uint64_t, Rational>;
    EXPECT_EQ(marker_list(d), (std::vector<P>{{1002, r(2)}, {1001, r(5)}, {1003, r(5)}}));
    const Marker& m = *(*active_of(d).markers)[0];
    EXPECT_EQ(m.name, "m2");
    EXPECT_EQ(m.duration, r(0));
    EXPECT_FALSE(m.color);
    EXPECT_TRUE(m.note.empty());
    expect_sound(d);
    expect_shared_tracks(sample(), d, {}, {});
}

TEST(InsertMarker, LeavesTheDocumentItWasGiven) {
    const Document d = sample();
    auto added = insert_marker(d, r(1), "one");
    ASSERT_TRUE(added);
    EXPECT_TRUE(active_of(d).markers->empty());
    expect_shared_tracks(d, added->document, {0}, {0});

    // No sequence has the id 9, so the document has no active sequence and the edit is refused.
    Document no_active = d;
    no_active.active = 9;
    auto refused = insert_marker(no_active, r(1), "one");
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(), EditError::nothing_to_change);
}

TEST(RemoveMarker, RemovesEveryMarkerWithTheId) {
    Document d = sample();
    {
        // Two markers share id 7, which insert_marker would not produce as it draws a fresh id
        // each time, so the list is set directly.
        Sequence& s = *active_sequence_for_edit(d);
        std::vector<Marker> markers(3);
        markers[0].id = 7;
        markers[0].time = r(1);
        markers[1].id = 8;
        markers[1].time = r(2);
        markers[2].id = 7;
        markers[2].time = r(3);
        s.markers = document::make_shared_list(std::move(markers));
    }
    const Document before = d;
    // The copy in before may share its lists with d, so a change made in place would show in both
    // and they would still compare equal. The content taken here as text would reveal it.
    const std::string before_content = content_of(d);
    auto removed = remove_marker(d, 7);
    ASSERT_TRUE(removed);
    using P = std::pair<uint64_t, Rational>;
    EXPECT_EQ(marker_list(*removed), (std::vector<P>{{8, r(2)}}));
    // Removal draws no id, so the counter must not move.
    EXPECT_EQ(removed->timeline.next_id, before.timeline.next_id);
    EXPECT_EQ(d, before);
    EXPECT_EQ(content_of(d), before_content);
    expect_sound(*removed);

    auto unknown = remove_marker(d, 9);
    ASSERT_FALSE(unknown);
    EXPECT_EQ(unknown.error(), EditError::nothing_to_change);
    // Marker 8 does exist in d, so this refusal can only come from the missing active sequence.
    Document no_active = d;
    no_active.active = 9;
    EXPECT_EQ(remove_marker(no_active, 8).error(), EditError::nothing_to_change);
}

}  // namespace
}  // namespace tavel_app::editor::commands
