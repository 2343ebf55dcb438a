#pragma once

#include <filesystem>
#include <optional>

namespace platform::folders {

// The per-user data home: $XDG_DATA_HOME when it is an absolute path, else ~/.local/share;
// none when no home folder is known.
std::optional<std::filesystem::path> data_home();

// The user's documents folder: $XDG_DOCUMENTS_DIR when absolute, else ~/Documents; none without a
// home folder.
std::optional<std::filesystem::path> documents();

// The user's pictures folder: $XDG_PICTURES_DIR when absolute, else ~/Pictures; none without a
// home folder.
std::optional<std::filesystem::path> pictures();

// $TMPDIR when it is an absolute path, else /tmp.
std::filesystem::path temporary();

// The running program's own file (/proc/self/exe); none when the system cannot tell.
std::optional<std::filesystem::path> program_path();

// The user's home folder: $HOME when absolute, else the password database's entry.
std::optional<std::filesystem::path> home();

}  // namespace platform::folders
