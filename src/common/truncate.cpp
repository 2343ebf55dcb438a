#include "common/truncate.h"

#include <cstdint>

namespace common {

std::string truncate_chars(std::string_view text, size_t n) {
    size_t seen = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        // Every byte that does not continue a character starts one.
        if ((static_cast<uint8_t>(text[i]) & 0xC0) == 0x80)
            continue;
        if (seen == n)
            return std::string(text.substr(0, i));
        ++seen;
    }
    return std::string(text);
}

}  // namespace common
