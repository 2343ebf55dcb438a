#include "shell/run/settings_notices.h"

#include <QCoreApplication>
#include <QMetaObject>

#include "common/io_error.h"
#include "l10n/catalogue.h"
#include "l10n/placeholders.h"
#include "logging/log.h"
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

void show_failure(const std::string& reason) {
    std::string text = l10n::fill_placeholders(l10n::text(ShellText::SettingsNotSaved), {{"reason", reason}});
    logging::log(logging::Level::Warn, kTarget, "preferences.json could not be saved: {}", reason);
    shown_failure() = text;
    toast::show_toast({std::move(text), std::nullopt, true});
}

void saved() {
    if (shown_failure().empty())
        return;
    const auto& current = toast::ToastState::instance().current();
    if (current && current->message == shown_failure())
        toast::clear_toast();
    shown_failure().clear();
}

}  // namespace

void report_preference_writes() {
    prefs::settings_writer().set_report([](const std::filesystem::path& target, const std::optional<common::IoError>& failure) {
        if (target.filename() != "preferences.json")
            return;
        std::optional<std::string> reason;
        if (failure)
            reason = common::to_string(*failure);
        QMetaObject::invokeMethod(qApp, [reason = std::move(reason)] { reason ? show_failure(*reason) : saved(); },
                                  Qt::QueuedConnection);
    });
}

void tell_preferences_not_saved(const std::string& reason) { show_failure(reason); }

void tell_settings_at_start(const std::optional<std::filesystem::path>& data_folder,
                            const prefs::LoadedSettings& loaded) {
    if (data_folder)
        if (auto usable = ensure_data_folder(*data_folder); !usable) {
            const std::string reason = common::to_string(usable.error());
            logging::log(logging::Level::Warn, kTarget, "the data folder cannot be used: {}", reason);
            toast::show_toast(
                {l10n::fill_placeholders(l10n::text(ShellText::DataFolderRefused), {{"reason", reason}}), std::nullopt, true});
            return;
        }
    if (loaded.preferences_kept_as) {
        toast::show_toast({l10n::fill_placeholders(l10n::text(ShellText::SettingsReset),
                                                   {{"path", loaded.preferences_kept_as->string()}}),
                           std::nullopt, true});
        return;
    }
    // One toast at a time: a note not told now is told at the next start.
    if (!data_folder)
        return;
    if (auto note = logs::untold_crash_note(*data_folder)) {
        toast::show_toast({l10n::fill_placeholders(l10n::text(ShellText::CrashNoteKept),
                                                   {{"app", app().product_name}, {"path", note->string()}}),
                           std::nullopt, true});
        logs::mark_crash_note_told(*data_folder);
    }
}

}  // namespace shell::run
