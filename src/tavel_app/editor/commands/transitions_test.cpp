/*
 * Runs the cut search and the two transition edits on one fixed layout of touching clips, gaps and
 * a locked track. Tables of cases cover distances, alignments, limits and refusals. Separate tests
 * check that an edit leaves its input document alone and shares the tracks it did not touch with
 * the result. Expected ids follow from the fixture's counter, which stands at 1000 before an edit,
 * so the first new transition gets 1001.
 */
#include "tavel_app/editor/commands/transitions.h"

#include <gtest/gtest.h>

#include <optional>
#include <utility>
#include <vector>

#include "tavel_app/editor/commands/edit_test_fixture.h"

namespace tavel_app::editor::commands {
namespace {

using namespace fixture;
using document::TransitionAlignment;
using document::TransitionKind;
using Code = document::TransitionKind::Code;

// Lets a case sit one microsecond past a limit, where the search window must already exclude an
// edge.
Rational us(int64_t n) {
    return Rational::make(n, 1'000'000);
}

using Cut = std::optional<std::pair<uint64_t, Rational>>;

// V1 (10): clips 0-1 and 1-6 touching, then 20-25. V2 (11): 3-4. V3 (12, locked): 0-30.
// A1 (20): 8-9.
Document cuts_document() {
    return document_with(
        {track(10, {media_clip(1, r(0), r(1)), media_clip(2, r(1), r(5)), media_clip(3, r(20), r(5))}),
         track(11, {media_clip(4, r(3), r(1))}),
         track(12, {media_clip(5, r(0), r(30))}, TrackKind::video, true)},
        {audio_track(20, {media_clip(6, r(8), r(1), 102)})});
}

TEST(NearestCut, FindsTheNearestEdgeWithinTwoSeconds) {
    const Document d = cuts_document();
    const Sequence& s = active_of(d);
    const std::vector<uint64_t> none;
    const std::vector<uint64_t> only_v2{11};
    const std::vector<uint64_t> only_locked{12};
    const std::vector<uint64_t> only_audio{20};
    // The cases point at the vectors above, which therefore have to outlive the table. An empty
    // vector stands for no restriction on the tracks.
    const struct {
        Rational at;
        TrackKind kind;
        const std::vector<uint64_t>* tracks;
        Cut expected;
    } cases[] = {
        {r(8), TrackKind::video, &none, Cut{{10, r(6)}}},     // exactly 2 s away
        {r(8) + us(1), TrackKind::video, &none, Cut{}},       // just over 2 s: 6 and 20 both too far
        {r(27), TrackKind::video, &none, Cut{{10, r(25)}}},   // the locked track's 30 does not count
        {r(7, 2), TrackKind::video, &none, Cut{{11, r(3)}}},  // 3 and 4 on V2 beat 1 and 6 on V1
        {r(1), TrackKind::video, &none, Cut{{10, r(1)}}},     // the touching cut: the earlier clip's end
        {r(2), TrackKind::video, &none, Cut{{10, r(1)}}},     // 1 (V1) and 3 (V2) tie: the earlier track
        {r(2), TrackKind::video, &only_v2, Cut{{11, r(3)}}},  // targeted
        {r(2), TrackKind::video, &only_locked, Cut{}},        // a list of only locked tracks
        {r(2), TrackKind::video, &only_audio, Cut{}},         // names no track of the kind
        {r(7), TrackKind::audio, &none, Cut{{20, r(8)}}},     // the audio tracks only
        {r(-2), TrackKind::video, &none, Cut{{10, r(0)}}},   {r(100), TrackKind::video, &none, Cut{}},
    };
    // Some cases lie exactly on the window's limit: 27 reaches back to 25, and -2 reaches forward
    // to 0, so times before the sequence are valid input. At 7/2 the edges 3 and 4 are equally
    // near and the start wins, while 1 and 6 are 2.5 s away and out of range.
    for (const auto& c : cases)
        EXPECT_EQ(nearest_cut(s, c.at, c.kind, *c.tracks), c.expected) << c.at.to_text();
}

TEST(NearestCut, AmongEqualDistancesTheStartBeforeTheEnd) {
    // Clip 2-3: at 5/2 its start and its end are both half a second away.
    const Document d = document_with({track(10, {media_clip(1, r(2), r(1))})}, {});
    EXPECT_EQ(nearest_cut(active_of(d), r(5, 2), TrackKind::video, {}), (Cut{{10, r(2)}}));
}

// What a case expects of the new transition: how it lies on the cut, and its length after
// limiting.
struct Added {
    TransitionAlignment alignment;
    Rational duration;
};

// Asks for lengths above and below the limit at each sort of edit point. At 20 the incoming clip
// lasts 5 s, so 9 s becomes 5 s while 2 s is kept. A request for zero is accepted and stays zero.
TEST(AddTransitionAt, ChoosesAlignmentAndLimitFromTheClipsAtTheCut) {
    // Touching 1 s and 5 s clips at 1, a gap, then a clip from 20 to 25.
    const Document d = cuts_document();
    const struct {
        Rational at;
        Rational requested;
        Added expected;
    } cases[] = {
        {r(1), r(2), {TransitionAlignment::center, r(1)}},  // the shorter clip limits
        {r(1), r(1, 2), {TransitionAlignment::center, r(1, 2)}},
        {r(0), r(3), {TransitionAlignment::start_at_cut, r(1)}},  // start of the first clip
        {r(20), r(2), {TransitionAlignment::start_at_cut, r(2)}},
        {r(20), r(9), {TransitionAlignment::start_at_cut, r(5)}},  // at most the incoming clip
        {r(6), r(9), {TransitionAlignment::end_at_cut, r(5)}},     // a gap after: end of the clip
        {r(25), r(1), {TransitionAlignment::end_at_cut, r(1)}},    // after the last clip
        {r(25), r(0), {TransitionAlignment::end_at_cut, r(0)}},
    };
    for (const auto& c : cases) {
        // Each case starts again from the same untouched document, which is why each one gets the
        // id 1001 and finds a single transition on the track.
        auto added = add_transition_at(d, 10, c.at, TransitionKind::of(Code::wipe), c.requested);
        ASSERT_TRUE(added) << c.at.to_text();
        EXPECT_EQ(added->value, 1001u);
        // The counter holds the last id given out, not the next free one, so it equals the new
        // transition's id.
        EXPECT_EQ(added->document.timeline.next_id, 1001u);
        const Track& v1 = video_of(added->document, 0);
        ASSERT_EQ(v1.transitions->size(), 1u);
        const Transition& t = *(*v1.transitions)[0];
        EXPECT_EQ(t.id, 1001u);
        EXPECT_EQ(t.at, c.at);
        EXPECT_EQ(t.alignment, c.expected.alignment) << c.at.to_text();
        EXPECT_EQ(t.duration, c.expected.duration) << c.at.to_text();
        EXPECT_EQ(t.kind, TransitionKind::of(Code::wipe));
        // A new transition starts without parameters of its own.
        EXPECT_TRUE(t.params.empty());
        expect_sound(added->document);
        // The numbers are positions in the track lists: V2, V3 and A1 were not edited and must
        // still be shared with the input. V1 is left out because it was rewritten.
        expect_shared_tracks(d, added->document, {1, 2}, {0});
    }
}

// Each row is meant to fail for one reason. The locked track is tried both on an edge and at 7,
// where it has none, to show that the lock is reported first. The negative lengths are asked for
// at valid edges, so that only the length can be the cause.
TEST(AddTransitionAt, Refusals) {
    const Document d = cuts_document();
    Document no_active = d;
    // No sequence has this id, so there is no active sequence to edit.
    no_active.active = 77;
    const struct {
        const Document* document;
        uint64_t track;
        Rational at;
        Rational duration;
        EditError expected;
    } cases[] = {
        {&no_active, 10, r(1), r(1), EditError::nothing_to_change},
        {&d, 99, r(1), r(1), EditError::nothing_to_change},
        {&d, 12, r(0), r(1), EditError::track_locked},  // locked although the edit point exists
        {&d, 12, r(7), r(1), EditError::track_locked},
        {&d, 10, r(3), r(1), EditError::no_cut_near_playhead},  // inside a clip
        {&d, 10, r(10), r(1), EditError::no_cut_near_playhead},
        {&d, 10, r(1), r(-1, 2), EditError::nothing_to_change},  // a negative length
        {&d, 10, r(25), -us(1), EditError::nothing_to_change},
    };
    for (const auto& c : cases) {
        auto added = add_transition_at(*c.document, c.track, c.at, TransitionKind::of(Code::cross_dissolve),
                                       c.duration);
        ASSERT_FALSE(added) << c.at.to_text();
        EXPECT_EQ(added.error(), c.expected) << c.at.to_text();
    }
    // Compared with a freshly built document, since a copy of d could share, and so hide, a change
    // made in place.
    EXPECT_EQ(d, cuts_document());
}

TEST(AddTransitionAt, ReplacesTheTransitionOnTheSameCutAndKeepsTheOthers) {
    Document d = cuts_document();
    {
        Sequence& s = *active_sequence_for_edit(d);
        Track& v1 = s.video_tracks.make_writable()[0].make_writable();
        // The transition to be replaced stands in the middle and the times are out of order, so
        // the test can tell keeping the list order from sorting it.
        v1.transitions = document::make_shared_list(std::vector<Transition>{
            transition_at(500, r(6)), transition_at(501, r(1)), transition_at(502, r(20))});
    }
    const Document before = d;
    // The copy above may share its records with d, and a stray write to a shared record would
    // change both and leave them equal. The text taken beforehand would still differ.
    const std::string before_content = content_of(d);
    auto added = add_transition_at(d, 10, r(1), TransitionKind::other("sparkle"), r(1, 4));
    ASSERT_TRUE(added);
    EXPECT_EQ(d, before);
    EXPECT_EQ(content_of(d), before_content);
    const Track& v1 = video_of(added->document, 0);
    ASSERT_EQ(v1.transitions->size(), 3u);
    // The survivors keep their order and the new transition comes last, although its time is the
    // earliest.
    EXPECT_EQ((*v1.transitions)[0]->id, 500u);
    EXPECT_EQ((*v1.transitions)[1]->id, 502u);
    EXPECT_EQ((*v1.transitions)[2]->id, 1001u);
    EXPECT_EQ((*v1.transitions)[2]->kind, TransitionKind::other("sparkle"));
    // The transitions that stay are the very records of the document before.
    EXPECT_TRUE((*v1.transitions)[0].shares_with((*video_of(before, 0).transitions)[0]));
    expect_sound(added->document);

    // A second add on the same cut replaces 1001, so the count stays at 3. The freed id is not
    // used again; the counter moves on to 1002.
    auto again = add_transition_at(added->document, 10, r(1), TransitionKind::of(Code::push), r(1, 4));
    ASSERT_TRUE(again);
    EXPECT_EQ(again->value, 1002u);
    EXPECT_EQ(again->document.timeline.next_id, 1002u);
    EXPECT_EQ(video_of(again->document, 0).transitions->size(), 3u);
}

// Uses a picture transition on an audio track, which is accepted. The clip there starts at 8 with
// nothing before it, so the transition starts at the cut.
TEST(AddTransitionAt, TheKindIsNotCheckedAgainstTheTrack) {
    const Document d = cuts_document();
    auto added = add_transition_at(d, 20, r(8), TransitionKind::of(Code::dip_to_black), r(1, 2));
    ASSERT_TRUE(added);
    EXPECT_EQ((*audio_of(added->document, 0).transitions)[0]->alignment, TransitionAlignment::start_at_cut);
    expect_shared_tracks(d, added->document, {0, 1, 2}, {});
}

// The id 600 is placed on V2 and on A1 on purpose. Only the one on V2 may go, because video tracks
// are searched first.
TEST(RemoveTransition, RemovesFromTheFirstTrackThatHoldsIt) {
    Document d = cuts_document();
    {
        Sequence& s = *active_sequence_for_edit(d);
        Track& v2 = s.video_tracks.make_writable()[1].make_writable();
        v2.transitions = document::make_shared_list(
            std::vector<Transition>{transition_at(600, r(3)), transition_at(601, r(4))});
        Track& a1 = s.audio_tracks.make_writable()[0].make_writable();
        a1.transitions = document::make_shared_list(std::vector<Transition>{transition_at(600, r(8))});
    }
    const Document before = d;
    const std::string before_content = content_of(d);
    auto removed = remove_transition(d, 600);
    ASSERT_TRUE(removed);
    EXPECT_EQ(transition_times(video_of(*removed, 1)), std::vector<Rational>{r(4)});
    EXPECT_EQ(transition_times(audio_of(*removed, 0)), std::vector<Rational>{r(8)});
    // Removing draws no id, so the counter stays where the fixture set it.
    EXPECT_EQ(removed->timeline.next_id, 1000u);
    expect_sound(*removed);
    // A1 must still be shared although it holds the same id, which shows that the search stopped
    // at V2.
    expect_shared_tracks(before, *removed, {0, 2}, {0});
    EXPECT_EQ(d, before);
    EXPECT_EQ(content_of(d), before_content);

    auto unknown = remove_transition(d, 12345);
    ASSERT_FALSE(unknown);
    EXPECT_EQ(unknown.error(), EditError::nothing_to_change);
    Document no_active = d;
    no_active.active = 5;
    EXPECT_EQ(remove_transition(no_active, 600).error(), EditError::nothing_to_change);
    Document locked = d;
    // Only V2 is locked; A1 still holds 600 on an unlocked track. The answer is track_locked all
    // the same, so the search does not pass over a locked holder.
    active_sequence_for_edit(locked)->video_tracks.make_writable()[1].make_writable().locked = true;
    EXPECT_EQ(remove_transition(locked, 600).error(), EditError::track_locked);
}

}  // namespace
}  // namespace tavel_app::editor::commands
