#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace document {

// A 32-byte content digest; its text form is 64 lower-case hexadecimal digits.
using ContentHash = std::array<uint8_t, 32>;

std::string hash_to_hex(const ContentHash& hash);
// Exactly 64 digits 0-9 or a-f (upper case is refused); anything else gives none.
std::optional<ContentHash> parse_hash_hex(std::string_view text);

}  // namespace document
