/*
 * Turns rate text into a reduced fraction and back. A slash sends the text down the exact path,
 * with two 32-bit integers reduced by their greatest common divisor; other text is read as a
 * double, matched against the known rates and otherwise rounded to thousandths. Both paths end in
 * the same range check, which the known rates skip as they all lie inside it, and each failure
 * quotes the whole input.
 */
#include "document/frame_rate_text.h"

#include <fmt/format.h>

#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <numeric>
#include <optional>

#include "common/quote.h"

namespace document {
namespace {

using time::FrameRate;

std::string not_a_rate(std::string_view text) {
    return fmt::format("{} is not a frame rate", common::quote_debug(text));
}

// ASCII digits with at most one leading "+", within 32 bits.
std::optional<uint32_t> parse_u32_part(std::string_view s) {
    if (!s.empty() && s.front() == '+')
        s.remove_prefix(1);
    if (s.empty())
        return std::nullopt;
    // Refuses a second sign, blanks and a further slash, so "30/1/1" fails on its second part
    // "1/1".
    for (char c : s) {
        if (c < '0' || c > '9')
            return std::nullopt;
    }
    uint32_t v = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || end != s.data() + s.size())
        return std::nullopt;
    return v;
}

bool in_rate_range(uint64_t num, uint64_t den) {
    const double fps = static_cast<double>(num) / static_cast<double>(den);
    return fps >= 0.01 && fps <= 1000.0;
}

// The first match wins, which matters where neighbours overlap: 23.98801 is within 0.05% of both
// 24000/1001 and 24, and gives 24000/1001.
constexpr std::array<FrameRate, 15> kKnownRates{{
    {24000, 1001},
    {24, 1},
    {25, 1},
    {30000, 1001},
    {30, 1},
    {50, 1},
    {60000, 1001},
    {60, 1},
    {48, 1},
    {48000, 1001},
    {120, 1},
    {120000, 1001},
    {240, 1},
    {15, 1},
    {12, 1},
}};

// A decimal number: digits with an optional fraction and exponent, optionally led by "+".
std::optional<double> parse_decimal(std::string_view s) {
    if (!s.empty() && s.front() == '+')
        s.remove_prefix(1);
    if (s.empty() || s.front() == '-' || s.front() == '+')
        return std::nullopt;
    // from_chars would accept "inf" and "nan"; the letters stop here.
    for (char c : s) {
        const bool ok = (c >= '0' && c <= '9') || c == '.' || c == 'e' || c == 'E' || c == '+' || c == '-';
        if (!ok)
            return std::nullopt;
    }
    double v = 0.0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v, std::chars_format::general);
    if (ec != std::errc() || end != s.data() + s.size())
        return std::nullopt;
    return v;
}

}  // namespace

std::expected<FrameRate, std::string> parse_frame_rate(std::string_view text) {
    if (size_t slash = text.find('/'); slash != std::string_view::npos) {
        auto num = parse_u32_part(text.substr(0, slash));
        auto den = parse_u32_part(text.substr(slash + 1));
        // Zero must go before the division in the range check.
        if (!num || !den || *num == 0 || *den == 0)
            return std::unexpected(not_a_rate(text));
        const uint32_t g = std::gcd(*num, *den);
        const FrameRate rate{*num / g, *den / g};
        if (!in_rate_range(rate.numerator, rate.denominator))
            return std::unexpected(not_a_rate(text));
        return rate;
    }
    const std::optional<double> x = parse_decimal(text);
    if (!x || !std::isfinite(*x) || !(*x > 0.0))
        return std::unexpected(not_a_rate(text));
    for (const FrameRate& r : kKnownRates) {
        const double fps = r.fps();
        // The tolerance is relative: 30 and 30000/1001 are 0.1% apart, so an exact 30 does not
        // snap to the latter, though it comes first.
        if (std::fabs(fps - *x) / fps < 0.0005)
            return r;
    }
    double scaled = std::round(*x * 1000.0);  // halves away from zero
    uint64_t m = 0;
    // Clamping keeps the cast within range, as converting a too large double is undefined; the
    // range check then refuses the clamped rate.
    if (scaled >= 4294967295.0) {
        m = 4294967295u;
    } else if (scaled > 0.0) {
        m = static_cast<uint64_t>(scaled);
    }
    // Positive input can still round to nothing: 0.0004 becomes 0 thousandths.
    if (m == 0)
        return std::unexpected(not_a_rate(text));
    // 12.5 gives m = 12500 and g = 500, hence 25/2.
    const uint64_t g = std::gcd(m, uint64_t{1000});
    const uint64_t num = m / g;
    const uint64_t den = 1000 / g;
    if (!in_rate_range(num, den))
        return std::unexpected(not_a_rate(text));
    return FrameRate{static_cast<uint32_t>(num), static_cast<uint32_t>(den)};
}

std::string frame_rate_text(FrameRate rate) {
    return fmt::format("{}/{}", rate.numerator, rate.denominator);
}

}  // namespace document
