#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <string>

// Colour look-up-table files as the editor takes them in: the whole text, kept in the project.
namespace tavel_app::editor::core {

// The largest colour file taken in.
inline constexpr uint64_t kLargestLutFile = 2'097'152;

// The file's text once it is known to be a regular file of at most kLargestLutFile bytes, UTF-8
// and a table the colour reader accepts; else why not, in the user's words. Blocks: run it in the
// background.
std::expected<std::string, std::string> read_lut_file(const std::filesystem::path& path);

}  // namespace tavel_app::editor::core
