#pragma once

#include <expected>
#include <filesystem>

#include "common/io_error.h"
#include "document/media_item.h"

namespace document {

// The fingerprint of the regular file at the path (links followed): its size, its modification
// time in nanoseconds since 1970 (0 for earlier times, saturating), and BLAKE3 of its first MiB,
// then its last MiB (only the bytes past the first MiB, at most one MiB of them) for a file over
// 1 MiB, then its size as 8 little-endian bytes. Reads at most 2 MiB. Fails when the file cannot
// be opened, is not a regular file (a folder, a pipe, a device), or cannot be read whole (it
// shrank while read).
std::expected<Fingerprint, common::IoError> fingerprint_file(const std::filesystem::path& path);

}  // namespace document
