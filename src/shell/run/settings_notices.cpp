/*
 * Turns the results of settings writes and the findings at start into toasts. The write report is
 * queued to the application's thread, where a failure shows a toast and a later success takes it
 * away. The two are linked by the text kept in shown_failure(), which has no lock, so the
 * functions that show toasts belong on that thread. The toasts at start do not set that text, so a
 * successful save leaves them up.
 */
#include "shell/run/settings_notices.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <cerrno>

#include "common/io_error.h"
#include "l10n/catalogue.h"
#include "l10n/placeholders.h"
#include "logging/log.h"
#include "platform/files/regular_file.h"
#include "platform/files/write_file_atomically.h"
#include "shell/app/app_info.h"
#include "shell/app/folders.h"
#include "shell/logs/crash_note.h"
#include "shell/prefs/settings_writer.h"
#include "ui/components/toast/toast.h"

namespace shell::run {
namespace {

namespace toast = ui::components::toast;
using l10n::ShellText;

constexpr std::string_view kTarget = "shell::run";

// The text of the failure toast shown last, so that a later success takes only that one away.
std::string& shown_failure() {
    static std::string text;
    return text;
}

void show_failure(std::string text) {
    // Copied before the next line moves the text into the toast.
    shown_failure() = text;
    toast::show_toast({std::move(text), std::nullopt, true});
}

void show_save_failure(const common::IoError& failure) {
    logging::log(logging::Level::Warn, kTarget, "preferences.json could not be saved: {}", common::to_string(failure));
    show_failure(l10n::fill_placeholders(l10n::text(ShellText::SettingsNotSaved),
                                         {{"reason", settings_failure_reason(failure)}}));
}

// Runs after each successful write of the preferences, so it returns at once when no failure was
// shown.
void saved() {
    if (shown_failure().empty())
        return;
    const auto& current = toast::ToastState::instance().current();
    // Another toast may have taken the failure's place since; comparing the text leaves that one
    // up. The remembered text is cleared either way.
    if (current && current->message == shown_failure())
        toast::clear_toast();
    shown_failure().clear();
}

}  // namespace

// The first match wins, so the order counts: a text that starts with kFolderReadOnly gives the
// read-only reason even when the code is EACCES. Texts are compared as well because some refusals
// are told apart by their text and not by an errno. A code that matches nothing, such as EIO,
// keeps the general reason set at the top.
std::string settings_failure_reason(const common::IoError& failure) {
    namespace files = platform::files;
    const std::string_view text = failure.text;
    ShellText reason = ShellText::SettingsReasonWriteFailed;
    if (failure.code == EROFS || text == files::kFileIsReadOnly || text.starts_with(kFolderReadOnly))
        reason = ShellText::SettingsReasonReadOnly;
    else if (failure.code == ENOSPC || failure.code == EDQUOT)
        reason = ShellText::SettingsReasonDiskFull;
    else if (failure.code == EACCES || failure.code == EPERM)
        reason = ShellText::SettingsReasonNoPermission;
    else if (failure.code == EISDIR || failure.code == ENOTDIR || text == files::kNotARegularFile)
        reason = ShellText::SettingsReasonNotAFile;
    else if (failure.code == 0 && text.starts_with(kFolderNotSafe))
        reason = ShellText::SettingsReasonUnsafeFolder;
    return std::string(l10n::text(reason));
}

void report_preference_writes() {
    prefs::settings_writer().set_report([](const std::filesystem::path& target, const std::optional<common::IoError>& failure) {
        // The writer reports other files too; only this one has a toast.
        if (target.filename() != "preferences.json")
            return;
        // Queued, so the toast code runs from the event loop of the application's thread,
        // whichever thread reports. The failure is captured by copy, since the reference may be
        // gone by the time the call runs.
        QMetaObject::invokeMethod(qApp, [failure] { failure ? show_save_failure(*failure) : saved(); },
                                  Qt::QueuedConnection);
    });
}

void tell_preferences_not_saved(const std::string& reason) {
    logging::log(logging::Level::Warn, kTarget, "preferences.json is not saved: {}", reason);
    // Goes through show_failure, so a preferences write that succeeds later would take this toast
    // away too.
    show_failure(std::string(l10n::text(ShellText::SettingsNotReadAtStart)));
}

// Shows one toast at most, the most serious first: each case returns once it has told its own.
void tell_settings_at_start(const std::optional<std::filesystem::path>& data_folder,
                            const prefs::LoadedSettings& loaded) {
    // Without a data folder the check is skipped, and reset preferences can still be told.
    if (data_folder)
        if (auto usable = ensure_data_folder(*data_folder); !usable) {
            const std::string reason = common::to_string(usable.error());
            logging::log(logging::Level::Warn, kTarget, "the data folder cannot be used: {}", reason);
            toast::show_toast({l10n::fill_placeholders(l10n::text(ShellText::DataFolderRefused),
                                                       {{"reason", settings_failure_reason(usable.error())}}),
                               std::nullopt, true});
            return;
        }
    if (loaded.preferences_kept_as) {
        const std::string kept = loaded.preferences_kept_as->string();
        // The text about a link needs both where it led and the data folder, from which the link's
        // own path is built; if either is absent the plain text names only the kept file.
        std::string text =
            loaded.preferences_link_led_to && data_folder
                ? l10n::fill_placeholders(l10n::text(ShellText::SettingsLinkReset),
                                          {{"link", (*data_folder / "preferences.json").string()},
                                           {"target", loaded.preferences_link_led_to->string()},
                                           {"path", kept}})
                : l10n::fill_placeholders(l10n::text(ShellText::SettingsReset), {{"path", kept}});
        toast::show_toast({std::move(text), std::nullopt, true});
        return;
    }
    // One toast at a time: a note not told now is told at the next start.
    if (!data_folder)
        return;
    if (auto note = logs::untold_crash_note(*data_folder)) {
        toast::show_toast({l10n::fill_placeholders(l10n::text(ShellText::CrashNoteKept),
                                                   {{"app", app().product_name}, {"path", note->string()}}),
                           std::nullopt, true});
        // Marked only after the toast was handed over, so a start that returned earlier leaves the
        // note untold for the next one.
        logs::mark_crash_note_told(*data_folder);
    }
}

}  // namespace shell::run
