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

}  // namespace shell::run
