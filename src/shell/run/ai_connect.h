#pragma once

#include <functional>
#include <memory>

#include "shell/ai/approval/approval_view.h"
#include "shell/ai/session/session.h"
#include "tavel_app/ai/tools/tools.h"

class QWidget;

namespace shell::run {

// What the assistant session needs of the running program.
struct AiConnectWindow {
    // The main window the questions are asked in; none once it is gone.
    std::function<QWidget*()> window;
    // What the tools reach of that window; none while it has no editor.
    std::function<std::shared_ptr<tavel_app::ai::tools::ToolEnvironment>()> tools;
    // After every change the menus and the indicator show.
    std::function<void()> redraw;
    // Each question once it is open (a test answers it).
    std::function<void(const ai::approval::PendingApproval&)> asked;
};

// The app's one assistant session, reached by the menus, the settings and the quit. Each does
// nothing before the session is made.
class AiConnect {
  public:
    // Made when the first window opens; never before the app record is installed.
    static void install(AiConnectWindow window);
    static ai::session::Session* session();
    static bool is_available() { return session() != nullptr; }
    static bool is_on();
    static void set_on(bool on);
    static void toggle();
    // The quit hook: the endpoint stops and the secret goes.
    static void turn_off_at_quit();
};

}  // namespace shell::run
