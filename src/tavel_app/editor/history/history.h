#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>

#include "document/document.h"
#include "tavel_app/editor/history/selection.h"

namespace tavel_app::editor::history {

// A reading of the monotonic clock.
using Clock = std::chrono::steady_clock;
using Instant = Clock::time_point;

// The estimated size in bytes of a snapshot entering a step, given the snapshot of the step before
// it. Budgets add these estimates up; they are not measured memory.
using SizeMeasure =
    std::function<uint64_t(const document::Document& snapshot, const document::Document& previous)>;

// Where a spilled snapshot went: the store's key and the size it reported.
struct SpilledSnapshot {
    uint64_t key = 0;
    uint64_t size = 0;
    bool operator==(const SpilledSnapshot&) const = default;
};

// Keeps snapshots out of memory for a history. After a successful load the history no longer
// refers to the key, so a store may forget the kept copy then.
class SpillStore {
  public:
    virtual ~SpillStore() = default;
    // Nothing when the snapshot could not be kept.
    virtual std::optional<SpilledSnapshot> spill(const document::Document& snapshot) = 0;
    // Nothing when the snapshot cannot be given back.
    virtual std::optional<document::Document> load(uint64_t key) = 0;
    // Forgets the snapshot kept under the key.
    virtual void remove(uint64_t key) = 0;
};

struct HistoryStep {
    // Undoing the step selects this again.
    Selection selection_before;
    // Redoing the step selects this again.
    Selection selection_after;
    std::string label;
    std::variant<document::Document, SpilledSnapshot> snapshot;
    // The estimated size of the snapshot in memory, measured when it was put into the step.
    uint64_t size = 0;

    bool in_memory() const { return std::holds_alternative<document::Document>(snapshot); }
    // The snapshot, or none while it is spilled.
    const document::Document* document() const { return std::get_if<document::Document>(&snapshot); }
};

// Several edits collected into one step: edits pushed while the group is open and its step is
// current replace that step.
struct StepGroup {
    // Absent until the group's first edit is pushed.
    std::optional<Selection> selection_before;
    std::string label;
    // The index of the step that was current when the group was opened.
    size_t start = 0;
};

// The document and selection that undo or redo leaves current.
struct StepChange {
    document::Document snapshot;
    Selection selection;
};

// The undo history of one document tab: its steps, oldest first and never none, each holding a
// complete document snapshot. Snapshots are copy-on-write values, so a step costs only what its
// edit copied. The snapshot of the current step is always held in memory; it is the document the
// tab shows and edits.
class History {
  public:
    static constexpr uint64_t kMemoryBudget = 2'147'483'648;  // 2 GiB
    static constexpr uint64_t kSpillBudget = 8'589'934'592;   // 8 GiB

    // One step over the snapshot with empty selections and size 0; no saved step, no group.
    History(std::string first_label, document::Document first_snapshot, SizeMeasure measure,
            std::unique_ptr<SpillStore> spill_store = nullptr);

    // The history a tab starts with: one step "Opened" (in the current language), marked saved.
    static History opened(document::Document snapshot, SizeMeasure measure);

    History(History&&) = default;
    History& operator=(History&&) = default;

    // Appends a step after the current one (dropping the steps redo would reach) and makes it
    // current; within an open group whose step is current, replaces that step instead. Then keeps
    // the budgets.
    void push(std::string label, document::Document snapshot, Selection before, Selection after);
    // Puts the snapshot and selection after in place of the current step's (label and selection
    // before stay); the saved step is no longer saved. Then keeps the budgets. For a current step
    // other than the first.
    void replace_current(document::Document snapshot, Selection after);
    // Puts a snapshot in place of the current step's and changes nothing else: for a change that is
    // not an edit of its own (the sequence in view).
    void put_current_snapshot(document::Document snapshot);

    // One step back: the step before becomes current. Answers its snapshot and the undone step's
    // selection before, or nothing (at the first step, in an open group, or when the step cannot
    // be loaded back). Always ends the merge window.
    std::optional<StepChange> undo();
    // One step forward: answers the new current step's snapshot and selection after, or nothing.
    // Always ends the merge window.
    std::optional<StepChange> redo();

    // The current step's snapshot; a spilled one stops the program.
    const document::Document& current_snapshot() const;
    const HistoryStep& current_step() const { return steps_[current_]; }
    const std::deque<HistoryStep>& steps() const { return steps_; }
    size_t current_index() const { return current_; }
    bool can_undo() const { return current_ != 0; }
    bool can_redo() const { return current_ + 1 < steps_.size(); }

    // The step whose document equals the project file as last written.
    std::optional<size_t> saved_step() const { return saved_; }
    bool is_at_saved_step() const { return saved_ == current_; }
    void mark_current_saved() { saved_ = current_; }
    void clear_saved_step() { saved_.reset(); }

    // The time of the last edit recorded by history_push_step; the next interactive edit merges
    // into the current step while it is recent.
    std::optional<Instant> last_edit() const { return last_edit_; }
    void set_last_edit(Instant now) { last_edit_ = now; }
    void clear_last_edit() { last_edit_.reset(); }

    // Opens a group at the current step (no selection before yet); closing keeps its steps.
    void open_group(std::string label);
    void close_group() { group_.reset(); }
    const std::optional<StepGroup>& group() const { return group_; }

    // The steps removed from the front since the history was built.
    uint64_t dropped_step_count() const { return dropped_; }
    // The sums the budgets are checked against.
    uint64_t in_memory_total() const;
    uint64_t spilled_total() const;

  private:
    void enforce_budgets();
    bool drop_oldest();
    bool load_step(size_t index);
    void discard_steps(std::deque<HistoryStep> steps);
    void remove_steps_after(size_t index);
    uint64_t measure(const document::Document& snapshot, size_t previous_index) const;

    std::optional<size_t> saved_;
    std::optional<StepGroup> group_;
    std::deque<HistoryStep> steps_;
    std::optional<Instant> last_edit_;
    SizeMeasure measure_;
    size_t current_ = 0;
    std::unique_ptr<SpillStore> spill_store_;
    uint64_t dropped_ = 0;
};

}  // namespace tavel_app::editor::history
