#pragma once

#include "common/utf8.h"
#include "json/parse.h"

#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace tavel_app::media::import {

// The file types the program opens, extensions without the dot, group after group: project,
// timelines of other editors, video, sound, still picture.
std::span<const std::string_view> openable_extensions();
// The last three groups.
std::span<const std::string_view> media_extensions();
std::span<const std::string_view> video_extensions();
std::span<const std::string_view> sound_extensions();
std::span<const std::string_view> still_extensions();

// The path's file name: its last component, or nothing for a path that ends in ".." or has no
// name (a root, "."); trailing separators and "." components do not count.
std::optional<std::string> file_name_bytes(const std::filesystem::path& path);

// The bytes after the last "." of the file name; nothing without a file name or when the only
// "." is the name's first character.
std::optional<std::string> extension_bytes(const std::filesystem::path& path);

// Bytes as UTF-8 text, each invalid sequence replaced by U+FFFD.
using common::utf8_lossy;
using json::is_valid_utf8;

// The extension as text (invalid sequences replaced), lower-cased; empty without one.
std::string lower_extension(const std::filesystem::path& path);

// Whether the lower-cased extension is one of the media extensions.
bool is_media_path(const std::filesystem::path& path);
// Whether the extension is valid text equal to one of the openable extensions, ASCII letters
// compared without regard to case.
bool is_openable_path(const std::filesystem::path& path);

bool is_still_extension(std::string_view lower_extension);
bool is_sound_extension(std::string_view lower_extension);

}  // namespace tavel_app::media::import
