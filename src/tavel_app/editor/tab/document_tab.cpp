/*
 * Builds a tab around a one-step history, either from a bare document or from one the package code
 * has read, and gives both histories the same size measure.
 */
#include "tavel_app/editor/tab/document_tab.h"

#include <utility>

#include "document/validate.h"

namespace tavel_app::editor::tab {

uint64_t snapshot_size(const document::Document& snapshot, const document::Document& previous) {
    return document::package::estimate_snapshot_size(snapshot, &previous);
}

DocumentTab DocumentTab::opened(document::Document document, std::string name) {
    // Checked before the move below takes the document away. A failure does not stop the tab from
    // opening; checked_project() then returns null while this first step is current and no step
    // has been dropped.
    const bool reopens = document::validate_document(document).has_value();
    DocumentTab tab(history::History::opened(std::move(document), snapshot_size));
    tab.first_step_checked = reopens;
    tab.name = std::move(name);
    return tab;
}

DocumentTab DocumentTab::from_opened(document::package::OpenedDocument opened) {
    DocumentTab tab(history::History::opened(std::move(opened.document), snapshot_size));
    // Opening checked it in full.
    tab.first_step_checked = true;
    if (!opened.saved)
        tab.history.clear_saved_step();
    tab.package = std::move(opened.carried);
    tab.name = std::move(opened.name);
    tab.path = std::move(opened.path);
    tab.first_edit = opened.changed_at;
    tab.last_edit = opened.changed_at;
    return tab;
}

}  // namespace tavel_app::editor::tab
