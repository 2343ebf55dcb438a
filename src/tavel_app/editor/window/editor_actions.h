#pragma once

#include <span>
#include <string_view>

namespace tavel_app::editor::window {

class EditorWindow;

// One editor command and what it does in the window.
struct EditorActionRow {
    std::string_view name;
    void (*run)(EditorWindow& window);
};

// The editor's 103 commands, each once.
std::span<const EditorActionRow> editor_action_table();

// A listener for every row on the window's root: keys of either context, menu entries and buttons
// all reach it. The listeners hold the window weakly: once it is gone an action does nothing.
void register_editor_actions(EditorWindow& window);

}  // namespace tavel_app::editor::window
