/*
 * Recovers stored bytes by XOR with a keystream that starts from a seed. The state carries over
 * from byte to byte, so decoding must begin at the first one.
 */
#include "shell/app/unscramble.h"

#include "json/parse.h"

namespace shell {

std::string unscramble(const unsigned char* bytes, std::size_t length, std::uint64_t seed) {
    std::string out(length, '\0');
    std::uint64_t state = seed;
    for (std::size_t i = 0; i < length; ++i)
        out[i] = static_cast<char>(bytes[i] ^ keystream_byte(state));
    return out;
}

std::string unscramble_text(const unsigned char* bytes, std::size_t length, std::uint64_t seed) {
    std::string text = unscramble(bytes, length, seed);
    if (!json::is_valid_utf8(text))
        return {};
    return text;
}

}  // namespace shell
