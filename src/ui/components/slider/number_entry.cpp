/*
 * Turns typed text such as "50 + 10%" into a number, and a number into short text for display.
 * parse_number_entry normalises the text, takes off the unit, puts the base in front of a leading
 * * or / and hands the result to a recursive-descent parser. That parser reads sums of products of
 * factors, and its methods share one position in the text. A failure at any level refuses the
 * whole entry; there is no partial result.
 */
#include "ui/components/slider/number_entry.h"

#include <unicode/uchar.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <charconv>
#include <cmath>
#include <vector>

#include <fmt/format.h>

namespace ui::components::slider {
namespace {

constexpr std::size_t kMaxEntryBytes = 64;
constexpr unsigned kMaxDepth = 16;

bool is_space(UChar32 c) { return u_hasBinaryProperty(c, UCHAR_WHITE_SPACE); }

std::u32string code_points(std::string_view text) {
    std::u32string out;
    icu::UnicodeString u = icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
    for (int32_t i = 0; i < u.length(); i = u.moveIndex32(i, 1))
        out.push_back(static_cast<char32_t>(u.char32At(i)));
    return out;
}

std::string to_utf8(const std::u32string& points) {
    icu::UnicodeString u;
    for (char32_t c : points)
        u.append(static_cast<UChar32>(c));
    std::string out;
    u.toUTF8String(out);
    return out;
}

std::u32string trim(std::u32string s) {
    std::size_t a = 0, b = s.size();
    while (a < b && is_space(static_cast<UChar32>(s[a])))
        ++a;
    while (b > a && is_space(static_cast<UChar32>(s[b - 1])))
        --b;
    return s.substr(a, b - a);
}

// The root locale keeps the result independent of the user's language. Turkish rules would lower
// "I" to a dotless letter, and a typed "in" would no longer match a unit "IN".
std::string lower(std::string_view text) {
    std::string out;
    icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size()))).toLower(icu::Locale::getRoot()).toUTF8String(out);
    return out;
}

struct EntryParser {
    std::u32string chars;
    std::size_t pos = 0;
    double base = 0;
    // Lowered again only when a factor succeeds, since a failure ends the whole parse.
    unsigned depth = 0;

    bool at(char32_t c) const { return pos < chars.size() && chars[pos] == c; }

    std::optional<double> parse_sum();
    std::optional<double> parse_product();
    std::optional<double> parse_factor();
};

std::optional<double> EntryParser::parse_sum() {
    auto value = parse_product();
    if (!value)
        return std::nullopt;
    while (at(U'+') || at(U'-')) {
        const bool plus = chars[pos++] == U'+';
        auto next = parse_product();
        if (!next)
            return std::nullopt;
        *value = plus ? *value + *next : *value - *next;
    }
    return value;
}

std::optional<double> EntryParser::parse_product() {
    auto value = parse_factor();
    if (!value)
        return std::nullopt;
    while (at(U'*') || at(U'/') || at(U'x') || at(U'\u00D7')) {
        const bool divide = chars[pos++] == U'/';
        auto next = parse_factor();
        if (!next)
            return std::nullopt;
        if (divide) {
            // This also catches a percentage of a zero base, as in "5/10%".
            if (*next == 0)
                return std::nullopt;
            *value /= *next;
        } else {
            *value *= *next;
        }
    }
    return value;
}

// Each bracket or sign takes one level and the number itself another, so 15 brackets around a
// number pass and 16 are refused. This bounds the recursion.
std::optional<double> EntryParser::parse_factor() {
    if (++depth > kMaxDepth)
        return std::nullopt;
    std::optional<double> value;
    if (at(U'(')) {
        ++pos;
        value = parse_sum();
        if (!value || !at(U')'))
            return std::nullopt;
        ++pos;
    } else if (at(U'+') || at(U'-')) {
        const bool minus = chars[pos++] == U'-';
        value = parse_factor();
        if (!value)
            return std::nullopt;
        if (minus)
            *value = -*value;
    } else {
        std::string digits;
        int points = 0;
        while (pos < chars.size() && ((chars[pos] >= U'0' && chars[pos] <= U'9') || chars[pos] == U'.')) {
            points += chars[pos] == U'.';
            digits += static_cast<char>(chars[pos++]);
        }
        // Commas have become points by now, so "1,5" is 1.5, while "1,000.5" has two points and is
        // refused.
        if (digits.empty() || points > 1 || digits == ".")
            return std::nullopt;
        // from_chars wants a digit before the point.
        std::string text = digits.front() == '.' ? "0" + digits : digits;
        if (text.back() == '.')
            text.pop_back();
        double n = 0;
        auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
        if (ec != std::errc() || end != text.data() + text.size())
            return std::nullopt;
        value = n;
    }
    // The share is of the base, not of the number before it: with base 200, "50+10%" is 50 + 20 =
    // 70.
    if (at(U'%')) {
        ++pos;
        *value = *value * base / 100;
    }
    --depth;
    return value;
}

}  // namespace

std::string format_number(double value, unsigned decimals) {
    if (std::isnan(value))
        return "NaN";
    if (std::isinf(value))
        return value > 0 ? "inf" : "-inf";
    std::string text = fmt::format("{:.{}f}", value, decimals);
    // Only zeros after a point may go: 2.50 becomes "2.5", but 100 without decimals keeps its
    // zeros.
    if (text.find('.') != std::string::npos) {
        while (!text.empty() && text.back() == '0')
            text.pop_back();
        while (!text.empty() && text.back() == '.')
            text.pop_back();
    }
    // With two decimals, -0.001 is "-0.00" and has been cut to "-0" here.
    if (text == "-0")
        return "0";
    return text;
}

std::optional<double> parse_number_entry(std::string_view input, double base, std::optional<std::string_view> unit) {
    std::string text = lower(to_utf8(trim(code_points(input))));
    for (char& c : text)
        if (c == ',')
            c = '.';
    if (text.empty() || text.size() > kMaxEntryBytes)
        return std::nullopt;
    // A "%" is left for the parser to read. Other units must go first: with the unit "x", the end
    // of "2x" would be taken for a multiplication with nothing after it.
    if (unit && !unit->empty() && *unit != "%") {
        const std::string u = lower(*unit);
        if (text.size() >= u.size() && text.ends_with(u)) {
            text.erase(text.size() - u.size());
            text = to_utf8(trim(code_points(text)));
        }
    }
    // With base 50, "*2" becomes "50*2" and gives 100. A leading + or - is a plain sign, so "-5"
    // is -5 whatever the base.
    if (!text.empty() && (text.front() == '*' || text.front() == '/')) {
        // The shortest digits that read back as the same number, never in exponent form.
        char buffer[512];
        auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, base, std::chars_format::fixed);
        if (ec != std::errc())
            return std::nullopt;
        text = std::string(buffer, end) + text;
    }
    EntryParser parser;
    // Inner spaces go too, so "1 000" is read as 1000.
    for (char32_t c : code_points(text))
        if (!is_space(static_cast<UChar32>(c)))
            parser.chars.push_back(c);
    parser.base = base;
    auto value = parser.parse_sum();
    // "5)" and "1e5" both yield a number and then stop early; the position check refuses them.
    if (!value || parser.pos != parser.chars.size() || !std::isfinite(*value))
        return std::nullopt;
    return value;
}

}  // namespace ui::components::slider
