/*
 * Keeps the list of tabs and the active index in step, and moves the active tab's playhead,
 * selection, sequence in view and place in the history. Without an active tab these operations
 * change nothing. Showing another sequence and stepping through the history both end in
 * refresh_after_edit(), which repairs the target tracks; adding or switching tabs ends in
 * activate_tab(), which drops the drag of the tab left behind. Tabs live in a vector, so a pointer
 * or reference to one may dangle after a tab is added or closed.
 */
#include "tavel_app/editor/tab/editor.h"

#include "tavel_app/editor/commands/edited.h"

#include <algorithm>
#include <utility>

#include "document/time/frame_rate.h"

namespace tavel_app::editor::tab {
namespace {

using document::Document;
using document::Sequence;
using document::Shared;
using document::SharedList;
using document::Track;
using document::time::Rational;

std::optional<uint64_t> first_track(const SharedList<Track>& tracks) {
    if (tracks->empty())
        return std::nullopt;
    return tracks->front()->id;
}

bool names_a_track(const Sequence& sequence, std::optional<uint64_t> target) {
    if (!target)
        return false;
    auto has = [&](const SharedList<Track>& tracks) {
        return std::ranges::any_of(*tracks, [&](const Shared<Track>& t) { return t->id == *target; });
    };
    return has(sequence.video_tracks) || has(sequence.audio_tracks);
}

}  // namespace

Editor::Editor(MonotonicClock clock) : clock_(std::move(clock)) {}

DocumentTab* Editor::active_tab() {
    return active_ ? &tabs_[*active_] : nullptr;
}

const DocumentTab* Editor::active_tab() const {
    return active_ ? &tabs_[*active_] : nullptr;
}

DocumentTab* Editor::tab_with_session(uint32_t session_id) {
    auto found = std::ranges::find(tabs_, session_id, &DocumentTab::session_id);
    return found == tabs_.end() ? nullptr : &*found;
}

// With keep_valid, a target that still names a track survives and a lost or empty one falls back
// to the first track of its kind; without it both are chosen afresh. When there is no active
// sequence to check against, keep_valid leaves the targets as they are.
void Editor::set_targets_from(DocumentTab& tab, bool keep_valid) {
    const Sequence* sequence = commands::find_active_sequence(tab.current_project());
    if (!sequence) {
        if (!keep_valid) {
            tab.video_target.reset();
            tab.audio_target.reset();
        }
        return;
    }
    if (!keep_valid || !names_a_track(*sequence, tab.video_target))
        tab.video_target = first_track(sequence->video_tracks);
    if (!keep_valid || !names_a_track(*sequence, tab.audio_target))
        tab.audio_target = first_track(sequence->audio_tracks);
}

DocumentTab& Editor::add_tab(DocumentTab tab_template, uint8_t guide_template) {
    DocumentTab tab = std::move(tab_template);
    // The counter only moves forward, so closing a tab does not give its id back.
    tab.session_id = next_session_id_++;
    set_targets_from(tab, false);
    tab.discarded_revision.reset();
    tab.playhead = Playhead{};
    tab.guide_template = guide_template;
    tabs_.push_back(std::move(tab));
    active_ = tabs_.size() - 1;
    activate_tab();
    return tabs_.back();
}

DocumentTab& Editor::open_project_tab(Document project, std::string name, uint8_t guide_template) {
    return add_tab(DocumentTab::opened(std::move(project), std::move(name)), guide_template);
}

void Editor::switch_tab(size_t index) {
    // On the start screen active_ is empty and equals no index, so an existing tab can be chosen
    // from there.
    if (active_ == index || index >= tabs_.size())
        return;
    active_ = index;
    activate_tab();
}

void Editor::activate_tab() {
    drag.reset();
}

void Editor::close_tab(size_t index) {
    if (index >= tabs_.size())
        return;
    tabs_.erase(tabs_.begin() + static_cast<std::ptrdiff_t>(index));
    // Handled before the index is adjusted: with no tabs left, size() - 1 below would wrap around.
    if (tabs_.empty()) {
        show_start_screen();
        return;
    }
    if (!active_)
        return;
    // Closing 0 while 1 is active gives 0, the same document. Closing the active tab keeps the
    // index, which now names its successor, unless it was the last: with 2 of three tabs active
    // and closed, 2 >= 2 gives 1.
    if (index < *active_) {
        --*active_;
    } else if (*active_ >= tabs_.size()) {
        active_ = tabs_.size() - 1;
    }
    activate_tab();
}

void Editor::show_start_screen() {
    active_.reset();
    drag.reset();
}

void Editor::refresh_after_edit() {
    if (DocumentTab* tab = active_tab())
        set_targets_from(*tab, true);
}

Rational Editor::snap_to_frame(Rational time) const {
    const Document* project = current_project();
    const Sequence* sequence = project ? commands::find_active_sequence(*project) : nullptr;
    if (!sequence)
        return time;
    if (time.is_negative())
        time = Rational{};
    return document::time::snap_to_frame(sequence->video.rate, time);
}

void Editor::set_playhead(Rational time) {
    DocumentTab* tab = active_tab();
    if (!tab)
        return;
    // snap_to_frame() returns early without a sequence, before its own clamp, so this one keeps
    // the playhead from going below 0 in that case too.
    if (time.is_negative())
        time = Rational{};
    tab->playhead = snap_to_frame(time);
}

void Editor::set_selection(Selection selection) {
    DocumentTab* tab = active_tab();
    if (!tab)
        return;
    const Document& project = tab->current_project();
    Selection relinked =
        history::relink_selection(std::move(selection), project.timeline.sequences, project.active);
    // Compared after relinking, so a request that comes down to the selection already held does
    // not make views refresh.
    if (relinked != tab->selection) {
        tab->selection = std::move(relinked);
        ++tab->change_count;
    }
}

Selection Editor::selection_snapshot() const {
    const DocumentTab* tab = active_tab();
    return tab ? tab->selection : Selection{};
}

const Document* Editor::current_project() const {
    const DocumentTab* tab = active_tab();
    return tab ? &tab->current_project() : nullptr;
}

void Editor::show_sequence(uint64_t sequence_id) {
    DocumentTab* tab = active_tab();
    if (!tab)
        return;
    const Document& project = tab->current_project();
    if (project.active == sequence_id ||
        std::ranges::none_of(*project.timeline.sequences,
                             [&](const Shared<Sequence>& s) { return s->id == sequence_id; })) {
        return;
    }
    // The history hands out its snapshot as const, so the change is made on a copy that then
    // replaces the current step's snapshot. Only change_count rises; revision stays, so a
    // discarded tab remains discarded.
    Document shown = project;
    shown.active = sequence_id;
    tab->history.put_current_snapshot(std::move(shown));
    tab->history.clear_last_edit();
    tab->selection = Selection{};
    ++tab->change_count;
    tab->playhead = Playhead{};
    refresh_after_edit();
}

void Editor::undo_redo(bool undo) {
    const DocumentTab* tab = active_tab();
    if (!tab)
        return;
    const size_t at = tab->history.current_index();
    if (undo ? at == 0 : at + 1 >= tab->history.steps().size())
        return;
    go_to_step(undo ? at - 1 : at + 1);
}

bool Editor::go_to_step(size_t index) {
    DocumentTab* tab = active_tab();
    // A drag applies its whole way to the project as it was at the press, so the history must not
    // move beneath it.
    if (!tab || drag)
        return false;
    std::optional<Selection> restored;
    // At most one of the two loops takes steps. From step 3 to index 1 this one undoes twice and
    // keeps the selection that came with step 1; an index past the end redoes up to the last step.
    while (tab->history.current_index() > index && tab->history.can_undo()) {
        auto change = tab->history.undo();
        if (!change)
            break;
        restored = std::move(change->selection);
    }
    while (tab->history.current_index() < index && tab->history.can_redo()) {
        auto change = tab->history.redo();
        if (!change)
            break;
        restored = std::move(change->selection);
    }
    if (!restored)
        return false;
    // However many steps were taken, the tab counts one change.
    const Instant now = clock_();
    tab->selection = std::move(*restored);
    ++tab->change_count;
    ++tab->revision;
    // An undo is a change still to be written, even when it lands on the saved step. An earlier
    // unwritten change keeps its time.
    if (!tab->first_edit)
        tab->first_edit = now;
    tab->last_edit = now;
    refresh_after_edit();
    return true;
}

}  // namespace tavel_app::editor::tab
