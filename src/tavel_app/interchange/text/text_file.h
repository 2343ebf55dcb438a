#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

#include "tavel_app/interchange/text/limits.h"
#include "common/media_error/media_error.h"

namespace tavel_app::interchange::text {

using common::media_error::MediaError;

// Limit "{size} bytes is more than {max_file_bytes}" when the size is above the limit.
std::expected<void, MediaError> check_text_size(const Limits& limits, uint64_t size);

// Text written by another program as UTF-8: a UTF-8 mark demands valid UTF-8 after it (Parse "the
// text is not valid UTF-8"); a UTF-16 mark (FF FE or FE FF) reads 16-bit units in that order, an
// odd last byte dropped (Parse "the text is not valid UTF-16" for a lone surrogate); without a
// mark valid UTF-8 stays as it is and anything else is read as Windows-1252.
std::expected<std::string, MediaError> decode_text(std::string_view bytes);

// A whole text file of at most max_file_bytes, decoded by decode_text. Only regular files are read
// (a FIFO or a device is refused, never waited on); Io with the system's error, or Limit.
std::expected<std::string, MediaError> read_text_file(const Limits& limits, const std::filesystem::path& path);

}  // namespace tavel_app::interchange::text
