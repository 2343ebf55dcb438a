#pragma once

#include <cstddef>
#include <cstdint>

namespace l10n {

// The texts of the application shell, in the order of every language's table in
// shell_catalogue.cpp. New texts go at the end, just before kCount, and at the end of each of the
// seven tables.
enum class ShellText : uint16_t {
    AboutApp,    // "About {app}"
    HideApp,     // "Hide {app}"
    HideOthers,  // "Hide Others"
    ShowAll,     // "Show All"
    QuitApp,     // "Quit {app}"
    // Menus of the menu bar.
    MenuFile,  // "File"
    MenuView,  // "View"
    MenuHelp,  // "Help"
    Close,  // "Close"
    SettingsEllipsis,  // "Settings…"
    Appearance,  // "Appearance"
    AppearanceSystem,  // "System"
    AppearanceLight,  // "Light"
    AppearanceDark,  // "Dark"
    CheckForUpdates,  // "Check for Updates…"
    ContactSupport,  // "Contact Support…"
    VersionNumber,  // "Version {version}"
    // The message after a manual update check.
    UpToDateTitle,      // "{app} is up to date"
    UpToDateDetail,     // "Version {version} is the newest one."
    CheckFailedTitle,   // "Couldn’t check for updates"
    CheckFailedDetail,  // "Check your internet connection and try again."
    NoUpdateChecks,     // "This version doesn’t check for updates."
    kCount
};

inline constexpr size_t kShellTextCount = static_cast<size_t>(ShellText::kCount);

}  // namespace l10n
