/*
 * Keeps a line of document snapshots with a current position: undo and redo move the position, and
 * a push cuts off whatever lies after it. Snapshots are held in memory or, when the memory budget
 * is exceeded, in a spill store from which load_step() brings them back; the current one must stay
 * in memory. Dropping steps from the front shifts current_, saved_ and the group's start together,
 * since all three are indices into the same deque. While a group is open its pushes collapse into
 * one step, and undo and redo are refused.
 */
#include "tavel_app/editor/history/history.h"

#include <limits>
#include <utility>

#include "common/fatal.h"
#include "common/saturating.h"
#include "l10n/catalogue.h"

namespace tavel_app::editor::history {
namespace {

using document::Document;

constexpr std::string_view kCurrentStepInMemory = "the current step is never spilled";

using common::saturating_add;

}  // namespace

History::History(std::string first_label, Document first_snapshot, SizeMeasure measure,
                 std::unique_ptr<SpillStore> spill_store)
    : measure_(std::move(measure)), spill_store_(std::move(spill_store)) {
    // The first step has no step before it to be measured against, so its size is 0 and it adds
    // nothing to the memory total.
    steps_.push_back(HistoryStep{{}, {}, std::move(first_label), std::move(first_snapshot), 0});
}

History History::opened(Document snapshot, SizeMeasure measure) {
    History history(std::string(l10n::text(l10n::EditorText::Opened)), std::move(snapshot),
                    std::move(measure));
    // Index 0 is the step just made, so a newly opened document counts as saved.
    history.saved_ = 0;
    return history;
}

const Document& History::current_snapshot() const {
    const Document* snapshot = steps_[current_].document();
    if (!snapshot)
        common::fatal(kCurrentStepInMemory);
    return *snapshot;
}

uint64_t History::measure(const Document& snapshot, size_t previous_index) const {
    // The earlier step must be in memory, as its document is dereferenced without a check.
    return measure_(snapshot, *steps_[previous_index].document());
}

void History::push(std::string label, Document snapshot, Selection before, Selection after) {
    // With a group opened at step 4, the first push adds step 5 under the group's label and later
    // pushes overwrite step 5, so one undo takes back the whole group.
    if (group_ && current_ > group_->start) {
        replace_current(std::move(snapshot), std::move(after));
        return;
    }
    if (group_) {
        group_->selection_before = before;
        label = group_->label;
    }
    // The redo steps go first, so that the new step lands at current_ + 1.
    remove_steps_after(current_);
    // Measured against the step it will follow, and before the snapshot is moved away below.
    const uint64_t size = measure_(snapshot, current_snapshot());
    steps_.push_back(
        HistoryStep{std::move(before), std::move(after), std::move(label), std::move(snapshot), size});
    ++current_;
    enforce_budgets();
}

void History::replace_current(Document snapshot, Selection after) {
    // The current step is always held in memory; stop before anything changes when it is not.
    (void)current_snapshot();
    HistoryStep& step = steps_[current_];
    // With the previous step spilled there is nothing to measure against, so the old size stands.
    if (current_ > 0 && steps_[current_ - 1].in_memory())
        step.size = measure(snapshot, current_ - 1);
    step.snapshot = std::move(snapshot);
    step.selection_after = std::move(after);
    // The document that was saved is no longer the one at this step.
    if (saved_ == current_)
        saved_.reset();
    enforce_budgets();
}

// Swaps the document only: the step's size, the saved mark and the budgets stay as they were.
void History::put_current_snapshot(Document snapshot) {
    (void)current_snapshot();
    steps_[current_].snapshot = std::move(snapshot);
}

void History::open_group(std::string label) {
    // No step is added yet, so a group without a push leaves no trace in the history.
    group_ = StepGroup{std::nullopt, std::move(label), current_};
}

// The sum stops at the largest value instead of wrapping round to a small one that would pass the
// budget check.
uint64_t History::in_memory_total() const {
    uint64_t total = 0;
    for (const HistoryStep& step : steps_) {
        if (step.in_memory())
            total = saturating_add(total, step.size);
    }
    return total;
}

uint64_t History::spilled_total() const {
    uint64_t total = 0;
    for (const HistoryStep& step : steps_) {
        if (const auto* spilled = std::get_if<SpilledSnapshot>(&step.snapshot))
            total = saturating_add(total, spilled->size);
    }
    return total;
}

void History::enforce_budgets() {
    // Each pass spills a step, drops one or stops, so the loop ends. The total may stay over
    // budget when nothing more can go.
    while (in_memory_total() > kMemoryBudget) {
        HistoryStep* candidate = nullptr;
        // The oldest step in memory is taken first. Redo steps can be spilled too, but not the
        // current one.
        for (size_t i = 0; i < steps_.size(); ++i) {
            if (i != current_ && steps_[i].in_memory()) {
                candidate = &steps_[i];
                break;
            }
        }
        if (candidate && spill_store_) {
            if (auto spilled = spill_store_->spill(*candidate->document())) {
                candidate->snapshot = *spilled;
                continue;
            }
        }
        // The front step may be a spilled one, which frees no memory, so the total is checked
        // again after each drop.
        if (!drop_oldest())
            break;
    }
    while (spilled_total() > kSpillBudget) {
        if (!drop_oldest())
            break;
    }
}

bool History::drop_oldest() {
    // An open group still needs the step it started from, so only steps before that one may go.
    const size_t limit = group_ ? group_->start : current_;
    if (limit == 0)
        return false;
    std::deque<HistoryStep> removed;
    removed.push_back(std::move(steps_.front()));
    steps_.pop_front();
    --current_;
    if (group_)
        --group_->start;
    // Indices move down by one: a saved mark at 3 becomes 2, and one at 0 is lost with its step.
    if (saved_)
        saved_ = *saved_ == 0 ? std::nullopt : std::optional<size_t>(*saved_ - 1);
    ++dropped_;
    discard_steps(std::move(removed));
    return true;
}

void History::discard_steps(std::deque<HistoryStep> steps) {
    for (const HistoryStep& step : steps) {
        const auto* spilled = std::get_if<SpilledSnapshot>(&step.snapshot);
        if (spilled && spill_store_)
            spill_store_->remove(spilled->key);
    }
}

void History::remove_steps_after(size_t index) {
    if (index + 1 >= steps_.size())
        return;
    if (saved_ && *saved_ > index)
        saved_.reset();
    // The steps are moved out before the erase so that their spill keys are still at hand for
    // discard_steps().
    std::deque<HistoryStep> removed(
        std::make_move_iterator(steps_.begin() + static_cast<std::ptrdiff_t>(index + 1)),
        std::make_move_iterator(steps_.end()));
    steps_.erase(steps_.begin() + static_cast<std::ptrdiff_t>(index + 1), steps_.end());
    discard_steps(std::move(removed));
}

// On failure this also changes the history: steps are removed and current_ may move, so callers
// must not go on using an index they computed before.
bool History::load_step(size_t index) {
    HistoryStep& step = steps_[index];
    if (step.in_memory())
        return true;
    if (spill_store_) {
        if (auto loaded = spill_store_->load(std::get<SpilledSnapshot>(step.snapshot).key)) {
            step.snapshot = std::move(*loaded);
            return true;
        }
    }
    if (index < current_) {
        // Undo cannot pass a step it cannot bring back, so it and everything older go.
        const size_t count = index + 1;
        std::deque<HistoryStep> removed(
            std::make_move_iterator(steps_.begin()),
            std::make_move_iterator(steps_.begin() + static_cast<std::ptrdiff_t>(count)));
        steps_.erase(steps_.begin(), steps_.begin() + static_cast<std::ptrdiff_t>(count));
        // With current_ at 5 and step 4 unreadable, count is 5: current_ becomes 0, a saved mark
        // at 7 becomes 2, and one at 4 or below is lost.
        dropped_ += count;
        current_ -= count;
        if (saved_)
            saved_ = *saved_ > index ? std::optional<size_t>(*saved_ - count) : std::nullopt;
        if (group_)
            group_->start = group_->start > index ? group_->start - count : 0;
        discard_steps(std::move(removed));
    } else {
        // Redo cannot reach this step, nor any step beyond it.
        remove_steps_after(index - 1);
    }
    return false;
}

std::optional<StepChange> History::undo() {
    last_edit_.reset();
    if (current_ == 0 || group_)
        return std::nullopt;
    // The selection comes from the step being undone, while the document comes from the one before
    // it.
    Selection selection = steps_[current_].selection_before;
    if (!load_step(current_ - 1))
        return std::nullopt;
    --current_;
    return StepChange{current_snapshot(), std::move(selection)};
}

std::optional<StepChange> History::redo() {
    last_edit_.reset();
    if (current_ + 1 >= steps_.size() || group_)
        return std::nullopt;
    // The position moves only after the step is in memory, as current_snapshot() is fatal
    // otherwise.
    if (!load_step(current_ + 1))
        return std::nullopt;
    ++current_;
    return StepChange{current_snapshot(), steps_[current_].selection_after};
}

}  // namespace tavel_app::editor::history
