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
    Settings,  // "Settings"
    SettingsGeneral,  // "General"
    SettingsAbout,  // "About"
    SettingsLanguage,  // "Language"
    ChangesApplyAtOnce,  // "Changes apply at once."
    SameAsSystem,  // "Same as system ({language})"
    WhenAppStarts,  // "When the app starts"
    ShowStartScreen,  // "Show the start screen"
    OpenLastDocument,  // "Open the last document"
    RecentDocuments,  // "Recent documents"
    RecentDocumentsHelp,  // "How many to list on the start screen and in the File menu."
    DontKeep,  // "Don’t keep"
    ClearList,  // "Clear"
    StartIn,  // "Start in"
    StartInHelp,  // "You can switch in the title bar at any time."
    ModeSimple,  // "Simple"
    ModeAdvanced,  // "Advanced"
    ShowGuides,  // "Show the guide when a task starts"
    ReplayTour,  // "Replay the welcome and tour"
    ReplayTourHelp,  // "The short introduction to this app."
    ShowTour,  // "Show tour"
    ColourScheme,  // "Colour scheme"
    ReduceMotion,  // "Reduce motion"
    ReduceMotionHelp,  // "Follows your system setting unless you turn it on here."
    Support,  // "Support"
    WriteToUs,  // "Write to us"
    CheckUpdatesAutomatically,  // "Check for updates automatically"
    CheckUpdatesHelp,  // "Once a day. A note appears when a new version is out; nothing installs without you."
    CheckNow,  // "Check Now"
    Checking,  // "Checking…"
    LogFiles,  // "Log files"
    LogFilesHelp,  // "Support may ask for these. They hold no document content."
    OpenFolder,  // "Open folder"
    Acknowledgements,  // "Acknowledgements"
    AcknowledgementTitle,  // "{project}, {licence} licence"
    TranslationModels,  // "Translation models"
    SettingsReset,  // "Your settings could not be read and were reset; the old file is kept as {path}."
    SettingsNotSaved,  // "Your settings could not be saved: {reason}. Saving is tried again at your next change."
    DataFolderRefused,  // "The data folder cannot be used: {reason}. Until this is fixed, settings are not saved and unsaved work is not kept."
    CrashNoteKept,  // "{app} closed unexpectedly the last time it ran. A note about it is kept for support in {path}."
    SettingsLinkReset,  // "Your settings could not be read and were reset. {link} led to {target}, which is left as it was; a copy of it is kept as {path}, and your settings now get a file of their own."
    SettingsNotReadAtStart,  // "Your settings file could not be read when the program started. Your changes apply until you quit but are not saved, so that the file is not lost."
    SettingsReasonReadOnly,  // "the file is read-only"
    SettingsReasonDiskFull,  // "the disk is full"
    SettingsReasonNoPermission,  // "you have no permission to write there"
    SettingsReasonNotAFile,  // "something other than a file stands in its place"
    SettingsReasonUnsafeFolder,  // "the data folder could be changed by others"
    SettingsReasonWriteFailed,  // "the file could not be written"
    kCount
};

inline constexpr size_t kShellTextCount = static_cast<size_t>(ShellText::kCount);

}  // namespace l10n
