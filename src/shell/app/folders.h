#pragma once

#include <expected>
#include <filesystem>
#include <optional>
#include <string_view>

#include "common/io_error.h"

namespace shell {

// The per-user data folder: the data home joined with the application identifier. Creates nothing.
std::optional<std::filesystem::path> app_data_dir();
// The data folder joined with "logs".
std::optional<std::filesystem::path> logs_dir();
// The user's documents folder.
std::optional<std::filesystem::path> documents_folder();

// True when this copy of the program runs from the temporary folder (or a translocated copy).
bool runs_from_temporary_place();
// The rule itself, for any program path and temporary folder.
bool is_temporary_place(const std::filesystem::path& program, const std::filesystem::path& temporary);

// Makes the folder (and its missing parents) and checks that the folder itself is ours to keep
// private files in: a real folder, not a link, owned by this user, mode 0700 (tightened when it
// was made wider by us).
std::expected<void, common::IoError> ensure_private_folder(const std::filesystem::path& folder);

}  // namespace shell
