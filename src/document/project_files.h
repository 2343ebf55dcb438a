#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <string>
#include <vector>

#include "common/io_error.h"
#include "json/json.h"
#include "document/open_error.h"

namespace document {

// The path of the backup kept beside a project file: "trip.ztav" -> "trip.bak.ztav",
// "notes" -> "notes.bak", ".hidden" -> ".hidden.bak". File names that are not UTF-8 are taken
// with replacement characters.
std::filesystem::path backup_path(const std::filesystem::path& project);

// Puts a finished file in place of its target in one step: the finished file is flushed, renamed
// over the target and the folder flushed, so a reader sees the old or the new file, never a
// mixture. A finished file on another file system is first copied into a new file beside the
// target. On failure the finished file stays where it was. `target_existed` is what the caller
// saw before it began writing.
std::expected<void, common::IoError> replace_file(const std::filesystem::path& finished,
                                                  const std::filesystem::path& target, bool target_existed);

// The whole content of a regular file of at most `limit` bytes. Limit "{path} is {n} bytes" when
// it is larger, Limit "{path} grew while read" when it grows past the limit meanwhile, Limit
// "does not fit in memory", or Io.
std::expected<std::vector<uint8_t>, OpenError> read_file_limited(const std::filesystem::path& path,
                                                                 uint64_t limit);

// Refuses a value that would not read back as itself: the JSON writer puts null in place of a
// number that is not finite (Damaged "not writable as JSON: a number is not finite"), and a text or
// key that is not UTF-8 would make the file unreadable (Damaged "not writable as JSON: a text is
// not valid UTF-8"). A number that is not finite is told first.
std::expected<void, OpenError> check_writable_json(const json::Value& value);
std::expected<void, OpenError> check_writable_json(const json::Object& object);

// The compact JSON text of a value (object members in their order) that check_writable_json
// accepts; its error otherwise.
std::expected<std::string, OpenError> to_json_text(const json::Value& value);

// Damaged "thumbnail.png: {the I/O error}".
OpenError thumbnail_read_error(const common::IoError& error);

}  // namespace document
