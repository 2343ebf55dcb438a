#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "common/io_error.h"
#include "shell/prefs/settings.h"

// What the user is told about the settings files and the data folder: a change that could not be
// kept, a file that had to be reset, a data folder that cannot be used. Each shows as a sticky toast.
namespace shell::run {

// From now on a failed write of preferences.json shows its reason (and the next change tries
// again); the next successful write takes that toast away.
void report_preference_writes();
// A change that was not handed to the writer at all (the file could not be read at start): the
// user is told that changes apply until quitting and are not saved; the reason goes to the log.
void tell_preferences_not_saved(const std::string& reason);
// Why a settings file or the data folder could not be written, in the user's language.
std::string settings_failure_reason(const common::IoError& failure);
// Once the main window is up: the data folder that cannot be used, else the preferences that were
// reset as a whole and where their old bytes are, else the note a crash of an earlier run left
// (told once; the note stays for support).
void tell_settings_at_start(const std::optional<std::filesystem::path>& data_folder,
                            const prefs::LoadedSettings& loaded);

}  // namespace shell::run
