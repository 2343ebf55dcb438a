/*
 * Turns an edited copy of a tab's document into undo history by one of two paths. Quick
 * interactive edits may replace the current step; commands push a step of their own and clear the
 * last-edit time, so a later quick edit cannot merge into them. Both compare with the current
 * snapshot first, then let the package check refuse the edit, and push or replace only after that,
 * so a refusal leaves the tab as it was.
 */
#include "tavel_app/editor/tab/recording.h"

#include <utility>

#include "document/package/save.h"

namespace tavel_app::editor::tab {
namespace {

using document::Document;

// A recorded change of the document: both counters, and the change times.
void count_document_change(DocumentTab& tab, Instant now) {
    ++tab.change_count;
    ++tab.revision;
    if (!tab.first_edit)
        tab.first_edit = now;
    tab.last_edit = now;
}

bool within_merge_window(Instant last, Instant now) {
    // A reading earlier than the last edit counts as zero elapsed time, so the edit can still
    // merge instead of giving a negative gap.
    auto elapsed = now < last ? Instant::duration::zero() : now - last;
    return elapsed < kMergeWindow;
}

template <class Label>
RecordResult record_step(DocumentTab& tab, Label label, Document document, Selection selection, Instant now) {
    const Document& current = tab.current_project();
    // Relinking reads the new document, so it has to happen before the document is moved into the
    // history.
    Selection relinked =
        history::relink_selection(std::move(selection), document.timeline.sequences, document.active);
    if (document == current) {
        if (relinked != tab.selection) {
            tab.selection = std::move(relinked);
            ++tab.change_count;
        }
        return Recorded::unchanged;
    }
    if (auto refusal = document::package::check_edit_reopens(document, tab.checked_project()))
        return std::unexpected(std::move(*refusal));

    Selection before = std::exchange(tab.selection, relinked);
    tab.history.clear_last_edit();
    tab.history.push(std::string(std::move(label)), std::move(document), std::move(before),
                     std::move(relinked));
    count_document_change(tab, now);
    return Recorded::changed;
}

}  // namespace

RecordResult history_push_step(DocumentTab& tab, std::string_view label, Document document, Instant now) {
    if (document == tab.current_project())
        return Recorded::unchanged;
    if (auto refusal = document::package::check_edit_reopens(document, tab.checked_project()))
        return std::unexpected(std::move(*refusal));

    Selection selection = tab.selection;
    history::History& h = tab.history;
    const std::optional<Instant> last = h.last_edit();
    // With steps left to redo, or at index 0, a replacement would rewrite a step that others
    // follow, or the document as opened.
    const bool merge = !h.can_redo() && h.current_index() != 0 && last && within_merge_window(*last, now);
    if (merge) {
        h.replace_current(std::move(document), std::move(selection));
    } else {
        h.push(std::string(label), std::move(document), selection, selection);
    }
    // A merged edit restarts the window too, so a long drag stays one step as long as its pauses
    // are short.
    h.set_last_edit(now);
    count_document_change(tab, now);
    return Recorded::changed;
}

RecordResult history_record_step(DocumentTab& tab, std::string_view label, Document document,
                                 Selection selection, Instant now) {
    return record_step(tab, label, std::move(document), std::move(selection), now);
}

RecordResult history_record_tool_step(DocumentTab& tab, std::string label, Document document,
                                      Selection selection, Instant now) {
    return record_step(tab, std::move(label), std::move(document), std::move(selection), now);
}

}  // namespace tavel_app::editor::tab
