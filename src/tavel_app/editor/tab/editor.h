#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "document/document.h"
#include "document/time/rational.h"
#include "tavel_app/editor/commands/move_copy_paste.h"
#include "tavel_app/editor/tab/document_tab.h"
#include "tavel_app/editor/tab/drag_state.h"

namespace tavel_app::editor::tab {

// A rectangle in window coordinates.
struct AreaBounds {
    float x = 0;
    float y = 0;
    float width = 0;
    float height = 0;
    bool operator==(const AreaBounds&) const = default;
};

// The editor of one main window, without the window: its open document tabs, which one is active
// (none while the start screen is shown), and the pointer drag in progress. Lives on the UI thread.
class Editor {
  public:
    using MonotonicClock = std::function<Instant()>;

    // The clock is read where an operation needs the current instant (undo and redo).
    explicit Editor(MonotonicClock clock = history::Clock::now);

    // Present while a timeline drag is in progress.
    std::optional<DragState> drag;
    // The edit point the last snapped time was pulled to; the timeline draws a line there.
    std::optional<document::time::Rational> snap_indicator;
    // The timeline area's rectangle, once it has been laid out.
    std::optional<AreaBounds> timeline_bounds;
    // Present while a media item from the panels is dragged over the timeline.
    std::optional<DropPreview> drop_preview;
    // The clips copied last, from any tab: none until something is copied.
    std::optional<commands::Clipboard> clipboard;

    const std::vector<DocumentTab>& tabs() const { return tabs_; }
    std::optional<size_t> active_index() const { return active_; }
    DocumentTab* active_tab();
    DocumentTab* tab_at(size_t index) { return index < tabs_.size() ? &tabs_[index] : nullptr; }
    const DocumentTab* active_tab() const;
    // The tab that an operation which waited (a prompt, a task) belongs to; none once it is closed.
    DocumentTab* tab_with_session(uint32_t session_id);
    uint32_t next_session_id() const { return next_session_id_; }

    // Appends a tab built from a template (its history, package, selection, name, path, change times
    // and counters are kept), gives it the next session id and the first video and audio track of
    // its active sequence as targets, and makes it active.
    DocumentTab& add_tab(DocumentTab tab_template, uint8_t guide_template);
    // A new tab for a new or imported project whose history starts with the step "Opened".
    DocumentTab& open_project_tab(document::Document project, std::string name, uint8_t guide_template);
    // Does nothing for the active index or an index past the end.
    void switch_tab(size_t index);
    void activate_tab();
    // Does nothing for an index past the end. The active index follows its document; closing the
    // active tab activates the one that moved into its place (or the new last tab), and closing the
    // last tab shows the start screen.
    void close_tab(size_t index);
    void show_start_screen();

    // After every change of the active tab's document: the target tracks are checked again against
    // its active sequence (a target naming none of its tracks becomes that sequence's first track
    // of the kind).
    void refresh_after_edit();

    // The time, at least 0, aligned to the nearest frame of the active sequence (halves go to the
    // later frame); unchanged without an active tab or sequence.
    document::time::Rational snap_to_frame(document::time::Rational time) const;
    void set_playhead(document::time::Rational time);

    // Rebuilds the selection against the active document and stores it when it differs (counting a
    // change of the tab).
    void set_selection(Selection selection);
    Selection selection_snapshot() const;

    // The snapshot of the active tab's current step; none without an active tab.
    const document::Document* current_project() const;

    // Shows another sequence of the active document: the current snapshot changes its sequence in
    // view without an undo step (the merge window closes), the selection empties and the playhead
    // goes to 0. Nothing happens for the sequence in view or an unknown one.
    void show_sequence(uint64_t sequence_id);

    // The Undo (true) and Redo (false) handler: moves the active tab one step and restores the
    // selection stored with it. Nothing happens at the end of the history or during a drag.
    void undo_redo(bool undo);
    // Undoes, then redoes, one step at a time until the step at the index is current (or the
    // history refuses the next step); the tab then counts one change, with the selection of the
    // last step taken. False when no step was taken.
    bool go_to_step(size_t index);

  private:
    void set_targets_from(DocumentTab& tab, bool keep_valid);

    std::vector<DocumentTab> tabs_;
    std::optional<size_t> active_;
    uint32_t next_session_id_ = 1;
    MonotonicClock clock_;
};

}  // namespace tavel_app::editor::tab
