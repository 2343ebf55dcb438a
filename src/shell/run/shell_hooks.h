#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "shell/controls/editing_page.h"

class QWidget;

namespace shell::run {

// How the start screen and the learn panel reach the documents of the main window.
class DocumentHost {
public:
    virtual ~DocumentHost() = default;
    // Kept until the current round of UI updates ends, then opened one by one, in order.
    virtual void open_paths(std::vector<std::string> paths) = 0;
};

// What the shell asks of the editor without depending on it. The default object quits at once,
// runs a continuation at once and knows no documents.
class ShellHooks {
public:
    virtual ~ShellHooks() = default;
    virtual void quit();
    // The quit asked for from outside (the session ending, a service manager stopping the
    // program): nobody may be there to answer a prompt, so every unsaved document is kept for
    // recovery as it stands and the run ends without asking.
    virtual void quit_keeping_work() { quit(); }
    // Runs the continuation once every unsaved document is settled; drops it when the user cancels.
    virtual void settle_documents(std::function<void()> continuation);
    virtual bool is_installed() const { return false; }
    virtual bool has_recent_documents() const { return false; }
    virtual void forget_recent_documents() {}
    virtual DocumentHost* document_host() { return nullptr; }
    // The pages the settings window adds to its own, and the rows the editor puts on a page; the
    // window takes the rows over.
    virtual std::vector<controls::ExtraPage> settings_pages() const { return {}; }
    virtual std::vector<QWidget*> settings_rows(const controls::SettingsPage&) { return {}; }
};

// The one installed object; the default one until the editor installs its own.
ShellHooks& shell_hooks();
void install_shell_hooks(std::unique_ptr<ShellHooks> hooks);

// The platform's quit without settling anything: keeps nothing and ends the run loop.
void set_platform_quit(std::function<void()> quit);
void platform_quit();

}  // namespace shell::run
