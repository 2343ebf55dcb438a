#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "shell/update/updates.h"

class QWidget;

namespace shell::run {

// The update check's place in the program: the wall clock, the UI loop's timers, the thread pool,
// the preference, the data folder, the serial settings writer and the prompts in the main window.
struct UpdateHostServices {
    std::function<QWidget*()> main_window;
    std::function<std::optional<bool>()> check_updates_allowed;
};

// Starts the update check once (the entity, and with a feed the clean-up and the schedule) and
// answers shell::CheckForUpdates with the manual check.
std::shared_ptr<update::Updates> install_updates(UpdateHostServices services);

// The prompt's title and detail after a manual check, in the current language.
struct ReportText {
    std::string title;
    std::string detail;  // empty: none
};
ReportText report_text(update::CheckReport report);

}  // namespace shell::run
