#include "tavel_app/editor/core/editor_core.h"

#include "tavel_app/editor/core/readouts.h"
#include "tavel_app/editor/timeline/clip_pictures.h"

namespace tavel_app::editor::core {

void EditorCore::pick_tool(const std::vector<ops::EditTool>& tools, size_t position) {
    if (position < tools.size()) set_tool(tools[position]);
}

void EditorCore::click_tab(size_t index) { switch_tab(index); }

void EditorCore::close_tab_control(size_t index) { close_tab_asking(index); }

void EditorCore::pick_workspace(size_t index) {
    const ops::Workspace chosen = index == 1   ? ops::Workspace::Colour
                                  : index == 2 ? ops::Workspace::Sound
                                  : index == 3 ? ops::Workspace::Captions
                                               : ops::Workspace::Edit;
    // Choosing the Colour or Captions workspace is a step of the guided tour.
    set_workspace(chosen);
}

void EditorCore::pick_monitor_view(size_t index) {
    // Either choice stops playback, the one already shown too.
    monitor_.stop_playback();
    set_source_mode(index == 0);
    // The sound mix is built again for what the monitor now shows.
    monitor_.refresh_after_edit();
    notify();
}

// Whole milliseconds, halves away from zero; set_playhead then puts the time on the frame grid.
void EditorCore::scrub_source(double seconds) {
    set_playhead(scrub_time(seconds));
}

void EditorCore::end_monitor_drag() {
    if (!editor_.drag || !std::holds_alternative<tab::DragState::MonitorDrag>(editor_.drag->kind)) return;
    editor_.drag.reset();
    if (tab::DocumentTab* tab = editor_.active_tab()) tab->history.clear_last_edit();
    notify();
}

void EditorCore::finish_preparation(uint32_t session_id, const std::vector<std::pair<uint64_t, int32_t>>& failures) {
    timeline::finish_picture_job(editor_, session_id, failures, services_.clock());
    notify();
}

}  // namespace tavel_app::editor::core
