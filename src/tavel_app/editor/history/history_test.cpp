/*
 * Exercises the undo history with documents told apart by one number, and with size functions that
 * make the budgets countable in whole GiB. Most of the budget cases build a history, push steps
 * until an estimate passes a limit, and then look at which steps were spilled or dropped and how
 * the current, saved and dropped counts moved. A fake store stands in for disk and can refuse to
 * keep or give back a snapshot, which drives the failure paths of push, undo and redo. The last
 * test covers relinking a selection against a small hand-built sequence.
 */
#include "tavel_app/editor/history/history.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <vector>

#include "l10n/language.h"

namespace tavel_app::editor::history {
namespace {

using document::Document;

// The memory budget is 2 of these and the spill budget 8, so the budget tests can be followed by
// counting steps.
constexpr uint64_t kGiB = 1ull << 30;

// Documents told apart by their id counter.
Document doc(uint64_t n) {
    Document d;
    d.timeline.next_id = n;
    return d;
}

uint64_t id_of(const Document& d) {
    return d.timeline.next_id;
}

// Each snapshot is as large as its id counter says in GiB.
uint64_t gib_by_id(const Document& snapshot, const Document&) {
    // doc(0) therefore weighs nothing and doc(3) alone exceeds the memory budget.
    return snapshot.timeline.next_id * kGiB;
}

// A constant far below the budgets, for tests in which no step should be spilled or dropped.
uint64_t small(const Document&, const Document&) {
    return 100;
}

Selection clips(std::vector<uint64_t> ids) {
    return Selection{std::nullopt, std::nullopt, std::move(ids)};
}

std::vector<uint64_t> ids_of(const History& h) {
    std::vector<uint64_t> ids;
    // A spilled step has no document in memory and shows up as 0, so tests comparing these lists
    // use ids from 1 up.
    for (const HistoryStep& step : h.steps())
        ids.push_back(step.document() ? id_of(*step.document()) : 0);
    return ids;
}

// Keeps spilled documents in a map and gives up its copy on load, as the SpillStore contract
// allows. The size of kept is thus the number of snapshots spilled and neither loaded back nor
// removed.
class FakeSpillStore : public SpillStore {
  public:
    std::optional<SpilledSnapshot> spill(const Document& snapshot) override {
        if (refuse_spill)
            return std::nullopt;
        // Keys start at 1 and are not reused, so next_key - 1 is the number of snapshots accepted
        // so far.
        uint64_t key = next_key++;
        kept[key] = snapshot;
        return SpilledSnapshot{key, spilled_size};
    }
    std::optional<Document> load(uint64_t key) override {
        if (refuse_load)
            return std::nullopt;
        auto it = kept.find(key);
        if (it == kept.end())
            return std::nullopt;
        Document d = it->second;
        // A second load of the same key finds nothing, which would expose a history that still
        // refers to a key after loading it.
        kept.erase(it);
        return d;
    }
    void remove(uint64_t key) override {
        // Recorded even when nothing is kept under the key, so a test sees every key the history
        // asked to forget.
        removed.insert(key);
        kept.erase(key);
    }

    bool refuse_spill = false;
    bool refuse_load = false;
    uint64_t spilled_size = kGiB;
    uint64_t next_key = 1;
    std::map<uint64_t, Document> kept;
    std::set<uint64_t> removed;
};

TEST(History, OpenedHasOneSavedStepAndNothingToUndoOrRedo) {
    // The first label is in the current language, so the language is fixed before the label is
    // compared.
    l10n::set_language(l10n::Language::English);
    History h = History::opened(doc(1), small);
    ASSERT_EQ(h.steps().size(), 1u);
    EXPECT_EQ(h.current_step().label, "Opened");
    EXPECT_EQ(h.current_step().size, 0u);
    EXPECT_EQ(h.current_step().selection_before, Selection{});
    EXPECT_EQ(h.saved_step(), 0u);
    EXPECT_TRUE(h.is_at_saved_step());
    EXPECT_FALSE(h.group());

    // The merge window is set before each call to show that undo and redo end it even when there
    // is no step to go to.
    h.set_last_edit(Instant{});
    EXPECT_FALSE(h.undo());
    EXPECT_FALSE(h.last_edit());
    h.set_last_edit(Instant{});
    EXPECT_FALSE(h.redo());
    EXPECT_FALSE(h.last_edit());
    EXPECT_EQ(h.current_index(), 0u);
}

TEST(History, PushAfterUndoRemovesTheRedoSteps) {
    History h = History::opened(doc(1), small);
    h.push("a", doc(2), {}, {});
    h.push("b", doc(3), {}, {});
    h.push("c", doc(4), {}, {});
    EXPECT_EQ(h.steps()[1].size, 100u);
    ASSERT_TRUE(h.undo());
    ASSERT_TRUE(h.undo());
    EXPECT_EQ(h.current_index(), 1u);

    // The rest of the test runs on the moved-to history, so it also checks that steps and current
    // index survive a move.
    History saved_on_removed = std::move(h);
    // A saved step among the removed ones is no longer anywhere.
    {
        History g = History::opened(doc(1), small);
        g.push("a", doc(2), {}, {});
        g.push("b", doc(3), {}, {});
        g.mark_current_saved();
        // Current goes from index 2 to 1 while the saved marker stays on 2. The next push removes
        // that step, and the marker must go with it instead of pointing at the new step "d", which
        // also lands on index 2.
        g.undo();
        g.push("d", doc(5), {}, {});
        EXPECT_EQ(g.saved_step(), std::nullopt);
    }
    // Here the marker is on index 1, which the push keeps, so it stays.
    saved_on_removed.mark_current_saved();
    saved_on_removed.push("d", doc(5), {}, {});
    // Documents 3 and 4 were redo steps and are gone; 5 follows the step that was current.
    EXPECT_EQ(ids_of(saved_on_removed), (std::vector<uint64_t>{1, 2, 5}));
    EXPECT_EQ(saved_on_removed.current_index(), 2u);
    EXPECT_EQ(saved_on_removed.current_step().label, "d");
    EXPECT_EQ(saved_on_removed.saved_step(), 1u);
    EXPECT_FALSE(saved_on_removed.can_redo());
}

TEST(History, UndoAndRedoAnswerSnapshotsAndSelections) {
    History h = History::opened(doc(1), small);
    h.push("a", doc(2), clips({1}), clips({2}));
    h.push("b", doc(3), clips({3}), clips({4}));

    auto undone = h.undo();
    ASSERT_TRUE(undone);
    EXPECT_EQ(id_of(undone->snapshot), 2u);
    // The selection comes from the undone step "b" as it was before that edit, not from the
    // selection after "a", which was {2}.
    EXPECT_EQ(undone->selection, clips({3}));
    EXPECT_EQ(id_of(h.current_snapshot()), 2u);

    auto redone = h.redo();
    ASSERT_TRUE(redone);
    EXPECT_EQ(id_of(redone->snapshot), 3u);
    EXPECT_EQ(redone->selection, clips({4}));
    EXPECT_FALSE(h.redo());
    EXPECT_EQ(h.current_index(), 2u);
}

TEST(History, ReplaceCurrentKeepsLabelAndSelectionBeforeAndUnsaves) {
    // Encodes both arguments in the result, so the test can tell which document was passed as the
    // previous one.
    History h = History::opened(doc(1), [](const Document& s, const Document& previous) {
        return id_of(s) * 1000 + id_of(previous);
    });
    h.push("a", doc(2), clips({1}), clips({2}));
    h.mark_current_saved();
    h.replace_current(doc(7), clips({9}));
    const HistoryStep& step = h.current_step();
    EXPECT_EQ(step.label, "a");
    EXPECT_EQ(step.selection_before, clips({1}));
    EXPECT_EQ(step.selection_after, clips({9}));
    // 7 * 1000 + 1: the new snapshot is measured against the step before the current one. Measured
    // against the replaced document 2 it would be 7002.
    EXPECT_EQ(step.size, 7001u);
    EXPECT_EQ(id_of(h.current_snapshot()), 7u);
    EXPECT_EQ(h.saved_step(), std::nullopt);
    EXPECT_EQ(h.steps().size(), 2u);
}

TEST(History, PutCurrentSnapshotChangesNothingElse) {
    History h = History::opened(doc(1), small);
    h.put_current_snapshot(doc(8));
    EXPECT_EQ(id_of(h.current_snapshot()), 8u);
    EXPECT_EQ(h.saved_step(), 0u);
    // The snapshot is not measured again, or the size would be 100.
    EXPECT_EQ(h.current_step().size, 0u);
    EXPECT_EQ(h.steps().size(), 1u);
}

TEST(History, OverTheMemoryBudgetTheOldestStepsGo) {
    History h = History::opened(doc(0), gib_by_id);
    h.push("a", doc(1), {}, {});
    h.mark_current_saved();
    h.push("b", doc(1), {}, {});
    EXPECT_EQ(h.steps().size(), 3u);  // 0 + 1 + 1 GiB fits exactly
    // A total equal to the budget is still within it; only a larger one makes steps go.
    EXPECT_EQ(h.in_memory_total(), History::kMemoryBudget);

    // The sizes are now 0, 1, 1 and 1 GiB. Dropping the first leaves 3 GiB, dropping "a" leaves 2,
    // and the loop ends there.
    h.push("c", doc(1), {}, {});
    // Step 0 (size 0) went first without helping, then the first 1 GiB step, the saved one.
    EXPECT_EQ(h.steps().size(), 2u);
    EXPECT_EQ(h.dropped_step_count(), 2u);
    EXPECT_EQ(h.current_index(), 1u);
    EXPECT_EQ(h.saved_step(), std::nullopt);
    EXPECT_EQ(h.current_step().label, "c");
    EXPECT_EQ(h.steps()[0].label, "b");
}

TEST(History, EachDroppedStepLowersTheSavedMarker) {
    History h = History::opened(doc(0), gib_by_id);
    h.push("a", doc(1), {}, {});
    h.push("b", doc(1), {}, {});
    h.mark_current_saved();
    EXPECT_EQ(h.saved_step(), 2u);
    h.push("c", doc(1), {}, {});
    // Two steps left the front, so the marker went from 2 to 0 and still names "b".
    EXPECT_EQ(h.saved_step(), 0u);
    EXPECT_EQ(h.steps()[0].label, "b");
}

TEST(History, TheCurrentStepIsNeverDropped) {
    History h = History::opened(doc(0), gib_by_id);
    // At 3 GiB this step is over the budget by itself. The first step is dropped, and the history
    // then stays over the budget because the document being edited has to remain.
    h.push("huge", doc(3), {}, {});
    ASSERT_EQ(h.steps().size(), 1u);
    EXPECT_EQ(h.current_step().label, "huge");
    EXPECT_EQ(h.current_index(), 0u);
    EXPECT_EQ(h.dropped_step_count(), 1u);
    EXPECT_GT(h.in_memory_total(), History::kMemoryBudget);
    EXPECT_FALSE(h.undo());
}

TEST(History, SpillsOldStepsAndLoadsThemBackOnUndo) {
    auto store = std::make_unique<FakeSpillStore>();
    // The history takes ownership of the store; this pointer is good for as long as the history
    // lives.
    FakeSpillStore* s = store.get();
    // The first step counts as size 0 although gib_by_id would give 1 GiB for doc(1), because the
    // constructor does not measure it.
    History h("first", doc(1), gib_by_id, std::move(store));
    h.push("a", doc(1), {}, {});
    h.push("b", doc(1), {}, {});
    h.push("c", doc(1), {}, {});
    // Four steps of 0, 1, 1, 1 GiB: the oldest in-memory steps other than the current one spill.
    EXPECT_FALSE(h.steps()[0].in_memory());
    EXPECT_FALSE(h.steps()[1].in_memory());
    EXPECT_TRUE(h.steps()[2].in_memory());
    EXPECT_TRUE(h.current_step().in_memory());
    EXPECT_EQ(h.dropped_step_count(), 0u);
    EXPECT_EQ(s->kept.size(), 2u);

    // The first undo reaches step 2, which is still in memory; the second has to load step 1 back.
    ASSERT_TRUE(h.undo());
    ASSERT_TRUE(h.undo());
    EXPECT_EQ(h.current_index(), 1u);
    EXPECT_TRUE(h.current_step().in_memory());
    EXPECT_EQ(id_of(h.current_snapshot()), 1u);
    // Loading took the copy of step 1 out of the store, leaving that of step 0.
    EXPECT_EQ(s->kept.size(), 1u);
}

TEST(History, AStepThatCannotBeLoadedGoesWithAllOlderOnes) {
    auto store = std::make_unique<FakeSpillStore>();
    FakeSpillStore* s = store.get();
    History h("first", doc(1), gib_by_id, std::move(store));
    h.mark_current_saved();
    h.push("a", doc(1), {}, {});
    h.push("b", doc(1), {}, {});
    h.push("c", doc(1), {}, {});
    ASSERT_FALSE(h.steps()[1].in_memory());
    // Refused only now, so that both spills have already succeeded.
    s->refuse_load = true;

    ASSERT_TRUE(h.undo());  // step 2 is in memory
    // Step 1 cannot be loaded, so it and step 0 before it are dropped. Current does not move to
    // another document: "b" stays current and its index falls from 1 to 0.
    EXPECT_FALSE(h.undo());
    EXPECT_EQ(h.current_index(), 0u);
    ASSERT_EQ(h.steps().size(), 2u);
    EXPECT_EQ(h.steps()[0].label, "b");
    EXPECT_EQ(h.dropped_step_count(), 2u);
    EXPECT_EQ(h.saved_step(), std::nullopt);
    // Step 0 was spilled first under key 1 and step 1 under key 2; dropping spilled steps must
    // also free their copies.
    EXPECT_EQ(s->removed, (std::set<uint64_t>{1, 2}));
}

TEST(History, ARedoStepThatCannotBeLoadedEndsTheRedoSteps) {
    auto store = std::make_unique<FakeSpillStore>();
    FakeSpillStore* s = store.get();
    History h("first", doc(1), gib_by_id, std::move(store));
    h.push("a", doc(1), {}, {});
    h.push("b", doc(1), {}, {});
    h.push("c", doc(1), {}, {});
    h.undo();
    ASSERT_TRUE(h.undo());  // loads step 1 back: 3 GiB in memory until the next change
    ASSERT_EQ(h.current_index(), 1u);
    // Replacing the snapshot checks the budget again. Step 0 is already spilled and step 1 is
    // current, so step 2 is spilled to get from 3 GiB to 2.
    h.replace_current(doc(1), {});
    // The oldest in-memory step other than the current one is now the first redo step.
    ASSERT_FALSE(h.steps()[2].in_memory());
    ASSERT_TRUE(h.steps()[3].in_memory());
    s->refuse_load = true;

    // Step 3 is still in memory but lies behind the step that failed, so both are removed and the
    // current step stays.
    EXPECT_FALSE(h.redo());
    EXPECT_EQ(h.steps().size(), 2u);
    EXPECT_EQ(h.current_index(), 1u);
    EXPECT_TRUE(h.current_step().in_memory());
    EXPECT_FALSE(h.can_redo());
}

TEST(History, OverTheSpillBudgetTheOldestStepsGo) {
    auto store = std::make_unique<FakeSpillStore>();
    FakeSpillStore* s = store.get();
    // Two spilled copies make 6 GiB and fit; a third makes 9 and exceeds the 8 GiB budget, so the
    // oldest has to go.
    s->spilled_size = 3 * kGiB;
    History h("first", doc(1), gib_by_id, std::move(store));
    for (int i = 0; i < 6; ++i)
        h.push("edit", doc(1), {}, {});
    EXPECT_LE(h.spilled_total(), History::kSpillBudget);
    EXPECT_LE(h.in_memory_total(), History::kMemoryBudget);
    EXPECT_GT(h.dropped_step_count(), 0u);
    // Nothing was loaded here, so each key handed out must be either still kept or removed. A
    // smaller sum would mean a copy was left behind when its step was dropped.
    EXPECT_EQ(s->kept.size() + s->removed.size(), s->next_key - 1);
    for (uint64_t key : s->removed)
        EXPECT_FALSE(s->kept.contains(key));
}

TEST(History, AnUnspillableStepIsDroppedInstead) {
    auto store = std::make_unique<FakeSpillStore>();
    store->refuse_spill = true;
    History h("first", doc(1), gib_by_id, std::move(store));
    h.push("a", doc(1), {}, {});
    h.push("b", doc(1), {}, {});
    h.push("c", doc(1), {}, {});
    // The outcome is the same as with no store: the first step and "a" go, "b" and "c" remain.
    EXPECT_EQ(h.steps().size(), 2u);
    EXPECT_EQ(h.dropped_step_count(), 2u);
}

TEST(History, AnOpenGroupCollectsEditsIntoOneStep) {
    History h = History::opened(doc(1), small);
    h.open_group("Group");
    h.push("a", doc(2), clips({1}), clips({2}));
    h.push("b", doc(3), clips({5}), clips({3}));
    // The first push adds a step after "Opened" and the second replaces it. The label is the
    // group's, the selection before comes from the first push and the one after from the last.
    ASSERT_EQ(h.steps().size(), 2u);
    EXPECT_EQ(h.current_step().label, "Group");
    EXPECT_EQ(h.current_step().selection_before, clips({1}));
    EXPECT_EQ(h.current_step().selection_after, clips({3}));
    EXPECT_EQ(h.group()->selection_before, clips({1}));
    EXPECT_EQ(id_of(h.current_snapshot()), 3u);
    // Undo is refused while the group is open; closing it keeps the step and makes undo possible
    // again.
    EXPECT_FALSE(h.undo());
    h.close_group();
    EXPECT_TRUE(h.undo());
}

TEST(RelinkSelection, KeepsOnlyWhatTheActiveSequenceHolds) {
    using namespace document;
    using time::Rational;
    // Clip 10 is on the video track, clip 11 and transition 40 on the audio track, so the lookup
    // has to cover both kinds of track.
    Sequence s = Sequence::make(1, "S", {});
    Track video;
    video.id = 2;
    video.clips =
        make_shared_list(std::vector<Clip>{Clip::make(10, ClipSource::adjustment(), {}, Rational{1})});
    Transition tr;
    tr.id = 40;
    Track audio;
    audio.id = 3;
    audio.kind = TrackKind::audio;
    audio.clips =
        make_shared_list(std::vector<Clip>{Clip::make(11, ClipSource::adjustment(), {}, Rational{1})});
    audio.transitions = make_shared_list(std::vector<Transition>{tr});
    s.video_tracks = make_shared_list(std::vector<Track>{video});
    s.audio_tracks = make_shared_list(std::vector<Track>{audio});
    Marker m;
    m.id = 50;
    s.markers = make_shared_list(std::vector<Marker>{m});
    SharedList<Sequence> sequences = make_shared_list(std::vector<Sequence>{s});

    Selection kept{40, 50, {11, 99, 10, 11}};
    // Id 99 is dropped; the order of the others and the repeated 11 are kept.
    EXPECT_EQ(relink_selection(kept, sequences, 1), (Selection{40, 50, {11, 10, 11}}));
    EXPECT_EQ(relink_selection(Selection{41, 51, {}}, sequences, 1), Selection{});
    // No sequence has the id 7, so even ids that exist elsewhere are dropped.
    EXPECT_EQ(relink_selection(kept, sequences, 7), Selection{});
}

}  // namespace
}  // namespace tavel_app::editor::history
