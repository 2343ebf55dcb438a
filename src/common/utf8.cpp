#include "common/utf8.h"

#include <cstdint>

namespace common {

std::string utf8_lossy(std::string_view in) {
    static constexpr std::string_view kReplacement = "\xEF\xBF\xBD";
    std::string out;
    out.reserve(in.size());
    auto at = [&](size_t k) { return static_cast<uint8_t>(in[k]); };
    size_t i = 0;
    while (i < in.size()) {
        uint8_t b0 = at(i);
        size_t len = 0;
        uint8_t lo = 0x80, hi = 0xBF;
        if (b0 < 0x80) {
            out.push_back(static_cast<char>(b0));
            ++i;
            continue;
        } else if (b0 >= 0xC2 && b0 <= 0xDF) {
            len = 2;
        } else if (b0 >= 0xE0 && b0 <= 0xEF) {
            len = 3;
            if (b0 == 0xE0)
                lo = 0xA0;
            if (b0 == 0xED)
                hi = 0x9F;
        } else if (b0 >= 0xF0 && b0 <= 0xF4) {
            len = 4;
            if (b0 == 0xF0)
                lo = 0x90;
            if (b0 == 0xF4)
                hi = 0x8F;
        }
        size_t good = len == 0 ? 0 : 1;
        while (good > 0 && good < len && i + good < in.size()) {
            uint8_t b = at(i + good);
            if (good == 1 ? (b < lo || b > hi) : (b < 0x80 || b > 0xBF))
                break;
            ++good;
        }
        if (len != 0 && good == len) {
            out.append(in.substr(i, len));
            i += len;
        } else {
            out.append(kReplacement);
            i += good == 0 ? 1 : good;
        }
    }
    return out;
}

}  // namespace common
