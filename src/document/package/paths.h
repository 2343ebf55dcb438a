#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace document::package {

// The target relative to the base folder, both made canonical first where they exist: ".."
// components for the base folders left (at most three), then the rest of the target; the empty
// path when they are the same; nothing when they share not even their first component or the
// target lies more than three folders up.
std::optional<std::filesystem::path> relative_path(const std::filesystem::path& target,
                                                   const std::filesystem::path& base);

// The last name of the path (the file name with its extension), with invalid UTF-8 replaced; the
// catalogue's "Untitled" when the path ends in no name.
std::string document_display_name(const std::filesystem::path& path);

// The folder of a tab's project file: the path without its last component; nothing for a tab
// without a file or a path that is only a root.
std::optional<std::filesystem::path> document_folder(
    const std::optional<std::filesystem::path>& project_path);

}  // namespace document::package
