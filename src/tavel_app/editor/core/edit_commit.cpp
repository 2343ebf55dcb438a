/*
 * Records a finished copy of the project in the active tab's history and then runs after_edit.
 * commit_command stores it with a selection, while commit_merging lets the history join it to the
 * previous step, as a drag needs. Both return true only if the project changed, so false covers a
 * refusal, an unchanged copy and having no tab.
 */
#include "tavel_app/editor/core/editor_core.h"

#include "logging/log.h"
#include "tavel_app/editor/tab/recording.h"

namespace tavel_app::editor::core {

void EditorCore::report_refusal(std::string_view message) {
    logging::log(logging::Level::Info, "tavel_app::editor", "an edit was refused: {}", message);
    toast(std::string(message));
    after_edit();
}

bool EditorCore::commit_command(std::string_view label, document::Document copy, Selection selection) {
    tab::DocumentTab* tab = editor_.active_tab();
    if (tab == nullptr) return false;
    auto recorded = tab::history_record_step(*tab, label, std::move(copy), std::move(selection), services_.clock());
    if (!recorded) {
        report_refusal(recorded.error());
        return false;
    }
    after_edit();
    return *recorded == tab::Recorded::changed;
}

bool EditorCore::commit_merging(std::string_view label, document::Document copy) {
    tab::DocumentTab* tab = editor_.active_tab();
    if (tab == nullptr) return false;
    auto recorded = tab::history_push_step(*tab, label, std::move(copy), services_.clock());
    if (!recorded) {
        toast(recorded.error());
        return false;
    }
    if (*recorded != tab::Recorded::changed) return false;
    // Marks the change as the drag's own. Without this the next move would take it for a foreign
    // edit and end the drag.
    if (editor_.drag && editor_.drag->press_project) editor_.drag->revision = tab->revision;
    after_edit();
    return true;
}

void EditorCore::expire_undo_offer() {
    if (!undo_offer) return;
    const tab::DocumentTab* tab = editor_.active_tab();
    if (tab && tab->session_id == undo_offer->session_id && tab->change_count == undo_offer->change_count) return;
    const std::string message = std::move(undo_offer->message);
    undo_offer.reset();
    if (services_.dialogs) services_.dialogs->withdraw_toast(message);
}

}  // namespace tavel_app::editor::core
