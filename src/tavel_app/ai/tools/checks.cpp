#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>

#include <iterator>
#include <string>

#include "common/utf8.h"
#include "tavel_app/ai/tools/tools.h"

namespace tavel_app::ai::tools {

std::expected<Rational, ToolError> check_seconds(double seconds) {
    if (!std::isfinite(seconds) || seconds < 0 || seconds > 172'800.0)
        return std::unexpected(ToolError{ToolErrorCode::InvalidArguments, "Times are seconds from 0."});
    // Reduced here over the factors of 1000 with constant divisors: Rational::make reduces in
    // 128 bits, which costs more than the rest of the check.
    int64_t n = static_cast<int64_t>(std::round(seconds * 1000.0));
    if (n == 0)
        return Rational{0, 1};
    int64_t d = 1000;
    if (n % 125 == 0) {
        n /= 125;
        d /= 125;
    } else if (n % 25 == 0) {
        n /= 25;
        d /= 25;
    } else if (n % 5 == 0) {
        n /= 5;
        d /= 5;
    }
    const int twos =
        std::min(std::countr_zero(static_cast<uint64_t>(n)), std::countr_zero(static_cast<uint64_t>(d)));
    n >>= twos;
    d >>= twos;
    return Rational{n, d};
}

std::string format_tool_time(Rational time) {
    uint64_t s = 0;
    if (time.numerator >= 0 && time.numerator <= UINT32_MAX && time.denominator <= UINT32_MAX) {
        // The usual small parts: the whole seconds in 32 bits, the floor of the double quotient
        // below too (it can only round up to the next whole second when n + d reaches 2^53).
        s = static_cast<uint32_t>(time.numerator) / static_cast<uint32_t>(time.denominator);
    } else {
        double seconds = time.to_seconds();
        if (!(seconds > 0))
            seconds = 0;
        s = static_cast<uint64_t>(std::floor(std::min(seconds, 1e15)));
    }
    // Written by hand: every proposal's headline carries one, and a format call costs more than
    // the rest of the headline.
    char text[32];
    char* end = std::end(text);
    char* p = end;
    auto two = [&p](uint64_t v) {
        *--p = static_cast<char>('0' + v % 10);
        *--p = static_cast<char>('0' + v / 10);
    };
    two(s % 60);
    *--p = ':';
    uint64_t lead = s / 60;
    if (s >= 3600) {
        two(lead % 60);
        *--p = ':';
        lead = s / 3600;
    }
    do {
        *--p = static_cast<char>('0' + lead % 10);
        lead /= 10;
    } while (lead != 0);
    return std::string(p, end);
}

std::expected<document::TransitionKind, ToolError> parse_transition_kind(std::string_view text) {
    using Code = document::TransitionKind::Code;
    struct Row {
        std::string_view text;
        Code code;
    };
    static constexpr Row kRows[] = {
        {"cross_dissolve", Code::cross_dissolve}, {"dissolve", Code::cross_dissolve},
        {"dip_to_black", Code::dip_to_black},     {"dip_to_white", Code::dip_to_white},
        {"wipe", Code::wipe},                     {"slide", Code::slide},
        {"push", Code::push},                     {"iris", Code::iris},
        {"zoom", Code::zoom},                     {"crossfade", Code::cross_fade},
    };
    for (const Row& row : kRows)
        if (row.text == text)
            return document::TransitionKind::of(row.code);
    return std::unexpected(ToolError{
        ToolErrorCode::InvalidArguments,
        "kind is cross_dissolve, dip_to_black, dip_to_white, wipe, slide, push, iris, zoom or crossfade."});
}

}  // namespace tavel_app::ai::tools
