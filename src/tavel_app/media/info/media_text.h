#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace tavel_app::media::info {

// A four-byte type code exactly as stored in the file ("avc1", "moov", ...).
using FourCc = std::array<uint8_t, 4>;

constexpr FourCc fourcc(std::string_view four) {
    return FourCc{static_cast<uint8_t>(four[0]), static_cast<uint8_t>(four[1]), static_cast<uint8_t>(four[2]),
                  static_cast<uint8_t>(four[3])};
}

// Four characters: bytes 0x20..0x7E stay, every other byte becomes '?'.
std::string fourcc_text(FourCc code);

// An optional single '+' or '-' and one or more ASCII digits, nothing else, within the signed
// 64-bit range.
std::optional<int64_t> parse_i64_text(std::string_view text);

// The name a path is given to FFmpeg by: "file:" and the path's bytes unchanged, so that a file
// whose name looks like a protocol ("concat:", "http:") is still opened as a plain file.
std::string media_url(const std::filesystem::path& path);

}  // namespace tavel_app::media::info
