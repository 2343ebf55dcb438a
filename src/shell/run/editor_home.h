#pragma once

#include <functional>
#include <memory>

#include "shell/home/home_content.h"

namespace tavel_app::editor::window {
class EditorWindow;
}

namespace shell::run {

// The editor's side of the start screen: tasks, sizes and the recent list of the main window's
// editor, opening through the shell's document host after the current round of updates.
std::shared_ptr<home::HomeContent> editor_home_content(std::function<tavel_app::editor::window::EditorWindow*()> editor);

// The system's file manager showing the file: D-Bus FileManager1 first, else the folder opened.
void show_in_file_manager(const std::string& path);

}  // namespace shell::run
