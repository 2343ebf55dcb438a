#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "shell/ml/app/model_states.h"
#include "shell/prefs/holder.h"
#include "shell/prefs/preferences.h"
#include "shell/run/main_window.h"
#include "shell/run/shell_hooks.h"

namespace tavel_app::ai::tools {
struct ToolEnvironment;
}
namespace tavel_app::editor::window {
class EditorWindow;
}
namespace tavel_app::editor::core {
class Dialogs;
}

namespace shell::home {
class StartScreen;
}

namespace shell::run {

struct EditorHostServices {
    std::vector<std::string> recent;
    std::function<prefs::Preferences()> preferences;
    std::function<void(prefs::Preferences)> replace_preferences;
    // The main window's mode switch, both its handlers.
    std::function<void(bool)> set_advanced_mode;
    std::function<void(std::string)> store_recent_json;
    // Ends the run loop: the placement and the settings are written, nothing else.
    std::function<void()> end_run;
    // Tests answer the editor's questions themselves; otherwise the window's own dialogs.
    std::function<std::unique_ptr<tavel_app::editor::core::Dialogs>(QWidget* window)> dialogs;
};

// The main window's content once the editor has it: paths are opened into tabs, the window's
// close and the program's quit settle unsaved work first.
class EditorHost final : public MainWindowHost {
public:
    EditorHost(MainWindow& window, EditorHostServices services);
    ~EditorHost() override;
    void open_paths(const std::vector<std::string>& paths) override;
    void offer_recovered(const std::vector<recovery::RecoveryJournal>& journals) override;
    void open_demo() override;
    bool may_close() override;
    QWidget* content() override;

    tavel_app::editor::window::EditorWindow& editor() { return *editor_; }
    // What the assistant's tools reach of this window; made anew on each call.
    std::shared_ptr<tavel_app::ai::tools::ToolEnvironment> tool_environment();
    void set_assistant_chip(std::optional<tavel_app::editor::window::AssistantChip> chip);
    // Where the on-device models' offers are asked in this window.
    ml::app::WindowRef offer_window() const { return offer_window_; }

private:
    std::unique_ptr<class SessionRecovery> recovery_;
    std::shared_ptr<ml::app::OfferWindow> offer_window_;
    tavel_app::editor::window::EditorWindow* editor_ = nullptr;
    home::StartScreen* start_ = nullptr;
    std::shared_ptr<void> models_follow_;
};

// The editor's answers to the shell, found through the main window's host while it lives; the
// settings rows change the preferences through the holder's one change path.
std::unique_ptr<ShellHooks> editor_shell_hooks(std::function<EditorHost*()> host,
                                               std::function<prefs::PreferencesHolder*()> preferences,
                                               prefs::PreferenceEffects& effects);

}  // namespace shell::run
