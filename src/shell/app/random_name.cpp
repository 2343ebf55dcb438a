/*
 * Spells eight bytes from getrandom as hexadecimal text; an error or a short count gives none.
 */
#include "shell/app/random_name.h"

#include <sys/random.h>

namespace shell {

std::optional<std::string> random_hex_name() {
    unsigned char bytes[8];
    if (::getrandom(bytes, sizeof bytes, 0) != static_cast<ssize_t>(sizeof bytes))
        return std::nullopt;
    static constexpr char kHex[] = "0123456789abcdef";
    std::string name;
    for (unsigned char b : bytes) {
        // High half first: 0x4f gives "4f".
        name += kHex[b >> 4];
        name += kHex[b & 15];
    }
    return name;
}

}  // namespace shell
