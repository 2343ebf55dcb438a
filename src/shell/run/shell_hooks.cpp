/*
 * Holds two process-wide slots, the hooks object and the platform's quit function, and forwards
 * calls to them. The default hooks settle nothing: quitting goes straight to the platform
 * function, which does nothing until one has been set.
 */
#include "shell/run/shell_hooks.h"

namespace shell::run {
namespace {

// Never holds null, which lets shell_hooks() dereference it unchecked. Built on first use, so it
// does not depend on the order in which globals are initialised.
std::unique_ptr<ShellHooks>& installed() {
    static std::unique_ptr<ShellHooks> hooks = std::make_unique<ShellHooks>();
    return hooks;
}

std::function<void()>& quit_function() {
    static std::function<void()> quit;
    return quit;
}

}  // namespace

void ShellHooks::quit() { platform_quit(); }

void ShellHooks::settle_documents(std::function<void()> continuation) {
    // Calling an empty std::function throws, hence the test.
    if (continuation)
        continuation();
}

ShellHooks& shell_hooks() { return *installed(); }

void install_shell_hooks(std::unique_ptr<ShellHooks> hooks) {
    // Null brings the default back. The previous object is destroyed here, so a reference taken
    // earlier from shell_hooks() must not be used afterwards.
    installed() = hooks ? std::move(hooks) : std::make_unique<ShellHooks>();
}

void set_platform_quit(std::function<void()> quit) { quit_function() = std::move(quit); }

void platform_quit() {
    if (quit_function())
        quit_function()();
}

}  // namespace shell::run
