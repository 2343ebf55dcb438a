#pragma once

#include <memory>

#include "tavel_app/ai/tools/tools.h"

class QWidget;

namespace tavel_app::editor::window {

class EditorEntity;

// What the assistant's tools reach of this main window: its editor, its dialogs and toasts, its
// save dialog and its export queue. The window keeps the answer; proposals hold it weakly.
std::shared_ptr<ai::tools::ToolEnvironment> make_tool_environment(EditorEntity& entity, QWidget* window);

}  // namespace tavel_app::editor::window
