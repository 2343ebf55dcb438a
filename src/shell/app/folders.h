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

// How the texts of a refused folder begin: one the user made read-only, and (every other text so
// beginning) one that is not safe for private files.
inline constexpr std::string_view kFolderReadOnly = "the folder is read-only: ";
inline constexpr std::string_view kFolderNotSafe = "the folder ";

// Whether a link standing at the folder's place may be followed.
enum class FollowLink : bool { No, Yes };

// Makes the folder (and its missing parents) and checks that the folder itself is ours to keep
// private files in: a folder owned by this user, mode 0700 (tightened when it was made wider).
// A link is refused, unless `follow` allows it (the data folder, which users move elsewhere):
// then it is followed when it and the folder it leads to are this user's and that folder is not
// writable by everyone, and otherwise refused with a text that says why.
std::expected<void, common::IoError> ensure_private_folder(const std::filesystem::path& folder,
                                                           FollowLink follow = FollowLink::No);
// The per-user data folder made and checked so: links to a safe folder are followed.
inline std::expected<void, common::IoError> ensure_data_folder(const std::filesystem::path& folder) {
    return ensure_private_folder(folder, FollowLink::Yes);
}

}  // namespace shell
