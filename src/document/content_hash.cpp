/*
 * Converts a 32-byte digest to hexadecimal text and back, the high digit of each byte first, so
 * that parsing a written hash gives the same bytes.
 */
#include "document/content_hash.h"

namespace document {
namespace {

int lower_hex_digit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

}  // namespace

std::string hash_to_hex(const ContentHash& hash) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string out;
    out.reserve(64);
    for (uint8_t byte : hash) {
        out.push_back(kDigits[byte >> 4]);
        out.push_back(kDigits[byte & 0x0F]);
    }
    return out;
}

std::optional<ContentHash> parse_hash_hex(std::string_view text) {
    if (text.size() != 64)
        return std::nullopt;
    ContentHash out{};
    for (size_t i = 0; i < out.size(); ++i) {
        int high = lower_hex_digit(text[2 * i]);
        int low = lower_hex_digit(text[2 * i + 1]);
        // A bad digit comes back as -1, so both are tested before the shift.
        if (high < 0 || low < 0)
            return std::nullopt;
        // For "a7" high is 10 and low is 7: 10 * 16 + 7 = 167.
        out[i] = static_cast<uint8_t>(high << 4 | low);
    }
    return out;
}

}  // namespace document
