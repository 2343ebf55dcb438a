// The cube text reader: one pass over the lines, every row collected in one list that is split
// into shaper and cube at the end.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

#include "color-core/lut/cube_lut.h"

namespace color_core::lut {
namespace {

// These two caps keep the row arithmetic small: the largest declaration is 65,536 + 129 * 129 *
// 129 = 2,212,225 rows, so expected_rows() cannot overflow.
constexpr std::uint64_t kMaxShaperSize = 65'536;
constexpr std::uint64_t kMaxCubeSize = 129;
// Counts scalar values, not bytes, so a stored title can take up to 1,024 bytes of UTF-8.
constexpr std::size_t kTitleChars = 256;

// The messages are views of string literals, which live for the whole program, so a Result can
// carry one without owning it. The tests compare the exact wording.
constexpr std::string_view kNotText = "the file is not text";
constexpr std::string_view kKeywordAfterTable = "a keyword follows the table values";
constexpr std::string_view kSizeMissing = "a table size is missing";
constexpr std::string_view kSizeNotWhole = "a table size is not a whole number";
constexpr std::string_view kSizeRange = "a table size is out of range";
constexpr std::string_view kDomainValues = "a domain needs three values";
constexpr std::string_view kRangeValues = "an input range needs two values";
constexpr std::string_view kNotANumber = "a table value is not a number";
constexpr std::string_view kValueRange = "a table value is out of range";
constexpr std::string_view kValuesBeforeSize = "table values come before the table size";
constexpr std::string_view kFewerInRow = "a table row has fewer than three values";
constexpr std::string_view kMoreInRow = "a table row has more than three values";
constexpr std::string_view kMoreValues = "the file has more table values than its size";
constexpr std::string_view kNoSize = "the file names no table size";
constexpr std::string_view kFewerValues = "the file has fewer table values than its size";
constexpr std::string_view kEmptyRange = "the input range is empty";

template <typename T>
using Result = std::expected<T, std::string_view>;

// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
bool valid_utf8(std::string_view s) {
    std::size_t i = 0;
    const std::size_t n = s.size();
    while (i < n) {
        const auto b0 = static_cast<unsigned char>(s[i]);
        if (b0 < 0x80) {
            ++i;
            continue;
        }
        std::size_t len = 0;
        unsigned char lo = 0x80;
        unsigned char hi = 0xBF;
        // 0xC0 and 0xC1 fall through to the refusal below, because a two-byte form starting with
        // them could only encode a value under 0x80, which has a one-byte form.
        if (b0 >= 0xC2 && b0 <= 0xDF) {
            len = 2;
        } else if (b0 >= 0xE0 && b0 <= 0xEF) {
            len = 3;
            // For some lead bytes the second byte has a narrower range. E0 needs at least A0,
            // since less would encode a value under U+0800, and ED stops at 9F, since ED A0 starts
            // the surrogates at U+D800.
            lo = b0 == 0xE0 ? 0xA0 : 0x80;
            hi = b0 == 0xED ? 0x9F : 0xBF;
        } else if (b0 >= 0xF0 && b0 <= 0xF4) {
            len = 4;
            // F0 90 80 80 is U+10000, the first value that needs four bytes, and F4 8F BF BF is
            // U+10FFFF, the last one allowed.
            lo = b0 == 0xF0 ? 0x90 : 0x80;
            hi = b0 == 0xF4 ? 0x8F : 0xBF;
        } else {
            return false;
        }
        // Must come before the reads of s[i + 1] and beyond, or a sequence cut short at the end
        // would be read past the view. The subtraction cannot wrap, because i < n here.
        if (n - i < len) {
            return false;
        }
        const auto b1 = static_cast<unsigned char>(s[i + 1]);
        if (b1 < lo || b1 > hi) {
            return false;
        }
        for (std::size_t k = 2; k < len; ++k) {
            const auto b = static_cast<unsigned char>(s[i + k]);
            if (b < 0x80 || b > 0xBF) {
                return false;
            }
        }
        i += len;
    }
    return true;
}

// The Unicode White_Space characters.
bool unicode_space(char32_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
           c == 0x3000;
}

// The scalar value starting at s[i] of valid UTF-8, and its length.
char32_t decode_at(std::string_view s, std::size_t i, std::size_t& len) {
    // Does no checks of its own: s must be valid UTF-8 and i must be the first byte of a
    // character. parse_cube_lut validates the whole text first, and the later cuts fall at ASCII
    // bytes or between whole characters, so the slices stay valid.
    const auto b0 = static_cast<unsigned char>(s[i]);
    if (b0 < 0x80) {
        len = 1;
        return b0;
    }
    len = b0 >= 0xF0 ? 4 : b0 >= 0xE0 ? 3 : 2;
    // Keeps the payload bits of the lead byte: the mask is 0x1F, 0x0F or 0x07 for lengths 2, 3 and
    // 4. For C2 A0 this gives 0x02, and the loop makes it (0x02 << 6) | 0x20 = 0xA0, the no-break
    // space.
    char32_t c = b0 & (0xFF >> (len + 1));
    for (std::size_t k = 1; k < len; ++k) {
        c = (c << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
    }
    return c;
}

std::string_view trim_unicode(std::string_view s) {
    std::size_t len = 0;
    while (!s.empty() && unicode_space(decode_at(s, 0, len))) {
        s.remove_prefix(len);
    }
    while (!s.empty()) {
        // Going backwards, the last byte may be the tail of a longer character, so step back over
        // continuation bytes (10xxxxxx) to its lead byte. For E3 80 80 this moves back two bytes
        // and decodes U+3000 as one space.
        std::size_t start = s.size() - 1;
        while (start > 0 && (static_cast<unsigned char>(s[start]) & 0xC0) == 0x80) {
            --start;
        }
        if (!unicode_space(decode_at(s, start, len))) {
            break;
        }
        s.remove_suffix(s.size() - start);
    }
    return s;
}

// The first n scalar values of valid UTF-8.
std::string_view first_chars(std::string_view s, std::size_t n) {
    // Advances by whole characters, so the cut never splits a multi-byte sequence. A string
    // shorter than n characters comes back unchanged.
    std::size_t i = 0;
    for (std::size_t count = 0; count < n && i < s.size(); ++count) {
        std::size_t len = 0;
        decode_at(s, i, len);
        i += len;
    }
    return s.substr(0, i);
}

// Narrower than unicode_space: a vertical tab or a no-break space is trimmed at the ends of a line
// but does not separate tokens inside it.
bool ascii_space(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r';
}

// Splits at ASCII white space into at most `room` tokens; returns how many there are in all, so
// a caller can tell "more than it needs" without storing them.
std::size_t tokenise(std::string_view line, std::span<std::string_view> out) {
    std::size_t count = 0;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && ascii_space(line[i])) {
            ++i;
        }
        if (i == line.size()) {
            break;
        }
        const std::size_t start = i;
        while (i < line.size() && !ascii_space(line[i])) {
            ++i;
        }
        // Tokens beyond the room in out are counted but not stored. The stored ones are views into
        // line and live only as long as its text.
        if (count < out.size()) {
            out[count] = line.substr(start, i - start);
        }
        ++count;
    }
    return count;
}

bool digit(char c) {
    return c >= '0' && c <= '9';
}

// The second argument must already be lower case. Only A to Z are folded, so the locale plays no
// part.
bool equals_nocase(std::string_view a, std::string_view lower) {
    return a.size() == lower.size() && std::equal(a.begin(), a.end(), lower.begin(), [](char x, char y) {
               return (x >= 'A' && x <= 'Z' ? static_cast<char>(x - 'A' + 'a') : x) == y;
           });
}

Result<std::uint64_t> read_size(std::string_view token) {
    // std::from_chars does not accept a leading plus, so one is removed here. A second one, as in
    // "++17", is left in place and fails the digit test.
    if (!token.empty() && token.front() == '+') {
        token.remove_prefix(1);
    }
    if (token.empty() || !std::all_of(token.begin(), token.end(), digit)) {
        return std::unexpected(kSizeNotWhole);
    }
    std::uint64_t value = 0;
    const auto [end, ec] = std::from_chars(token.data(), token.data() + token.size(), value);
    // A size too big for 64 bits also ends here: 18446744073709551616 is reported as not whole,
    // while 18446744073709551615 is read and then refused by the range check in keyword().
    if (ec != std::errc() || end != token.data() + token.size()) {
        return std::unexpected(kSizeNotWhole);
    }
    return value;
}

// A decimal number: optional sign, digits with an optional fraction, optional exponent; or the
// words for infinity and not-a-number. Tells whether the value is tiny (a negative decimal
// exponent overall), which decides an out-of-range read between underflow and overflow.
bool number_syntax(std::string_view t, bool& tiny) {
    tiny = false;
    if (!t.empty() && (t.front() == '+' || t.front() == '-')) {
        t.remove_prefix(1);
    }
    // Only the bare words pass. std::from_chars would also take forms such as "nan(1)", so this
    // check has to run before it.
    if (equals_nocase(t, "inf") || equals_nocase(t, "infinity") || equals_nocase(t, "nan")) {
        return true;
    }
    std::size_t i = 0;
    std::int64_t magnitude = 0;  // decimal position of the first significant digit
    bool seen_digit = false;
    bool significant = false;
    while (i < t.size() && digit(t[i])) {
        seen_digit = true;
        significant = significant || t[i] != '0';
        // Counts digits before the point from the first non-zero one, and goes below zero for
        // zeros straight after the point: "120" gives 3, "0.5" gives 0 and "0.05" gives -1.
        if (significant) {
            ++magnitude;
        }
        ++i;
    }
    if (i < t.size() && t[i] == '.') {
        ++i;
        while (i < t.size() && digit(t[i])) {
            seen_digit = true;
            if (!significant) {
                if (t[i] != '0') {
                    significant = true;
                } else {
                    --magnitude;
                }
            }
            ++i;
        }
    }
    if (!seen_digit) {
        return false;
    }
    std::int64_t exponent = 0;
    if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
        ++i;
        bool negative = false;
        if (i < t.size() && (t[i] == '+' || t[i] == '-')) {
            negative = t[i] == '-';
            ++i;
        }
        if (i == t.size()) {
            return false;
        }
        while (i < t.size() && digit(t[i])) {
            // The clamp keeps a very long exponent from overflowing the 64-bit integer, while
            // leaving it large enough to decide the direction.
            exponent = std::min<std::int64_t>(exponent * 10 + (t[i] - '0'), 1'000'000'000);
            ++i;
        }
        if (negative) {
            exponent = -exponent;
        }
    }
    // Whatever is left over makes the token invalid, as in "1..2", "0x1" or "1e5x".
    if (i != t.size()) {
        return false;
    }
    // For "1e-50" this is 1 - 50 = -49, so tiny; for "1e40" it is 1 + 40 = 41, so not. The sign is
    // enough, because the caller uses it just for values that do not fit a float, which lie far
    // from 1 on either side.
    tiny = magnitude + exponent < 0;
    return true;
}

Result<float> read_value(std::string_view token) {
    bool tiny = false;
    if (!number_syntax(token, tiny)) {
        return std::unexpected(kNotANumber);
    }
    // front() is valid here because number_syntax refuses an empty token. The sign is taken before
    // the token is changed, for the signed zero below.
    const bool negative = token.front() == '-';
    if (token.front() == '+') {
        token.remove_prefix(1);
    }
    float v = 0.0f;
    const auto [end, ec] = std::from_chars(token.data(), token.data() + token.size(), v);
    // std::from_chars gives the same error for too large and too small and leaves v untouched, so
    // tiny tells them apart: underflow becomes a zero with the sign of the token, overflow is
    // refused.
    if (ec == std::errc::result_out_of_range) {
        if (!tiny) {
            return std::unexpected(kValueRange);
        }
        v = negative ? -0.0f : 0.0f;
    } else if (ec != std::errc() || end != token.data() + token.size()) {
        return std::unexpected(kNotANumber);
    }
    // Tests the value after rounding to float: 1000000.01 rounds to 1000000 and passes, 1000000.1
    // rounds to 1000000.125 and fails. Infinity fails the magnitude test, and not-a-number needs
    // its own, since it compares false with everything.
    if (std::isnan(v) || std::fabs(v) > 1'000'000.0f) {
        return std::unexpected(kValueRange);
    }
    return v;
}

// State built up while the lines are fed in order to line(). Shaper rows come first in rows and
// cube rows after them, whatever the order of the two size keywords.
struct Reader {
    std::string title;
    std::optional<std::uint64_t> shaper_size;
    std::optional<std::uint64_t> cube_size;
    std::optional<std::array<Rgb, 2>> domain;
    // The ranges are kept apart from domain and resolved after the last line, so the order of
    // these keywords in the file does not matter.
    std::optional<std::array<float, 2>> range_1d;
    std::optional<std::array<float, 2>> range_3d;
    std::vector<Rgb> rows;
    // Has to be set before the first row is read, since it bounds the memory reserved for the
    // rows.
    std::size_t text_size = 0;

    std::uint64_t expected_rows() const {
        // Zero means that no size has been read yet, since an accepted size is at least 2. A
        // shaper of 3 with a cube of 3 gives 3 + 27 = 30.
        const std::uint64_t n = cube_size.value_or(0);
        return shaper_size.value_or(0) + n * n * n;
    }

    Result<void> keyword(std::string_view line, std::span<const std::string_view> tokens, std::size_t count) {
        // Applies to unknown words too. It also means the sizes cannot change once rows are being
        // counted against them. Before the first row an unknown keyword is ignored, by falling
        // through to the end.
        if (!rows.empty()) {
            return std::unexpected(kKeywordAfterTable);
        }
        const std::string_view key = tokens[0];
        if (key == "TITLE") {
            // Works on the line instead of the tokens, so spaces inside the title survive. The
            // line is already trimmed, so TITLE is its first five bytes.
            std::string_view rest = trim_unicode(line.substr(5));
            // Removes all quotes at both ends, not one pair. Trimming came first, so spaces just
            // inside the quotes stay in the title.
            while (!rest.empty() && rest.front() == '"') {
                rest.remove_prefix(1);
            }
            while (!rest.empty() && rest.back() == '"') {
                rest.remove_suffix(1);
            }
            title = std::string(first_chars(rest, kTitleChars));
        } else if (key == "LUT_3D_SIZE" || key == "LUT_1D_SIZE") {
            const bool cube = key == "LUT_3D_SIZE";
            // Tokens after the size are ignored, and a later line with the same keyword replaces
            // the earlier size.
            if (count < 2) {
                return std::unexpected(kSizeMissing);
            }
            const Result<std::uint64_t> size = read_size(tokens[1]);
            if (!size) {
                return std::unexpected(size.error());
            }
            if (*size < 2 || *size > (cube ? kMaxCubeSize : kMaxShaperSize)) {
                return std::unexpected(kSizeRange);
            }
            (cube ? cube_size : shaper_size) = *size;
        } else if (key == "DOMAIN_MIN" || key == "DOMAIN_MAX") {
            if (count < 4) {
                return std::unexpected(kDomainValues);
            }
            Rgb values{};
            for (std::size_t i = 0; i < 3; ++i) {
                const Result<float> v = read_value(tokens[i + 1]);
                if (!v) {
                    return std::unexpected(v.error());
                }
                values[i] = *v;
            }
            // A file may give just one end of the domain; the other then keeps its default of 0 or
            // 1.
            if (!domain) {
                domain = std::array<Rgb, 2>{Rgb{0.0f, 0.0f, 0.0f}, Rgb{1.0f, 1.0f, 1.0f}};
            }
            (*domain)[key == "DOMAIN_MIN" ? 0 : 1] = values;
        } else if (key == "LUT_1D_INPUT_RANGE" || key == "LUT_3D_INPUT_RANGE") {
            if (count < 3) {
                return std::unexpected(kRangeValues);
            }
            std::array<float, 2> values{};
            for (std::size_t i = 0; i < 2; ++i) {
                const Result<float> v = read_value(tokens[i + 1]);
                if (!v) {
                    return std::unexpected(v.error());
                }
                values[i] = *v;
            }
            (key == "LUT_1D_INPUT_RANGE" ? range_1d : range_3d) = values;
        }
        return {};
    }

    Result<void> row(std::span<const std::string_view> tokens, std::size_t count) {
        const std::uint64_t expected = expected_rows();
        if (expected == 0) {
            return std::unexpected(kValuesBeforeSize);
        }
        // Comes before the values are read, so a surplus row is reported as such even if its
        // values are bad.
        if (rows.size() >= expected) {
            return std::unexpected(kMoreValues);
        }
        Rgb values{};
        for (std::size_t i = 0; i < 3; ++i) {
            // Checked one value at a time, so the leftmost problem is reported: "0 x" fails on the
            // x, not on the missing third value.
            if (count <= i) {
                return std::unexpected(kFewerInRow);
            }
            const Result<float> v = read_value(tokens[i]);
            if (!v) {
                return std::unexpected(v.error());
            }
            values[i] = *v;
        }
        if (count > 3) {
            return std::unexpected(kMoreInRow);
        }
        if (rows.empty()) {
            // Room for the declared rows, but never more than the text could hold (six bytes
            // a row at the least), so a large size in a small file reserves little.
            rows.reserve(static_cast<std::size_t>(std::min<std::uint64_t>(expected, text_size / 6 + 1)));
        }
        rows.push_back(values);
        return {};
    }

    Result<void> line(std::string_view raw) {
        // The comment goes first, so a '#' inside a quoted title also ends the line. With no '#',
        // find gives npos and min keeps the whole line.
        std::string_view text = raw.substr(0, std::min(raw.find('#'), raw.size()));
        text = trim_unicode(text);
        if (text.empty()) {
            return {};
        }
        // Four slots are enough for a keyword with three values, and let row() see that a fourth
        // value exists.
        std::array<std::string_view, 4> tokens;
        const std::size_t count = tokenise(text, tokens);
        if (count == 0) {
            return {};
        }
        const char first = tokens[0].front();
        // The first character alone decides the kind of line. "inf 0 0" therefore counts as a
        // keyword line, while "-inf 0 0" is a row.
        if (digit(first) || first == '+' || first == '-' || first == '.') {
            return row(std::span<const std::string_view>(tokens.data(), std::min<std::size_t>(count, 4)),
                       count);
        }
        return keyword(
            text, std::span<const std::string_view>(tokens.data(), std::min<std::size_t>(count, 4)), count);
    }
};

}  // namespace

std::expected<CubeLut, LutError> parse_cube_lut(std::span<const std::uint8_t> bytes) {
    if (bytes.size() > kCubeFileByteLimit) {
        return std::unexpected(LutError::too_large(kCubeFileByteLimit));
    }
    std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    const auto fail = [](std::string_view message) {
        return std::unexpected(LutError::unreadable(std::string(message)));
    };
    // Has to come before any line is read, since decode_at relies on it.
    if (!valid_utf8(text)) {
        return fail(kNotText);
    }
    if (text.starts_with("\xEF\xBB\xBF")) {
        text.remove_prefix(3);
    }

    Reader reader;
    reader.text_size = text.size();
    std::size_t start = 0;
    // Uses <= so that an empty text, or the empty piece after a final newline, still gets one pass
    // and leaves through the last flag.
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        const bool last = end == std::string_view::npos;
        if (last) {
            end = text.size();
        }
        std::string_view line = text.substr(start, end - start);
        if (!last && line.ends_with('\r')) {
            line.remove_suffix(1);
        }
        if (const Result<void> r = reader.line(line); !r) {
            return fail(r.error());
        }
        if (last) {
            break;
        }
        start = end + 1;
    }

    // Needs its own check: with no size both counts below are zero and would match.
    if (!reader.shaper_size && !reader.cube_size) {
        return fail(kNoSize);
    }
    // row() already refuses surplus rows, so a difference here can only mean too few.
    if (reader.rows.size() != reader.expected_rows()) {
        return fail(kFewerValues);
    }

    auto data = std::make_shared<CubeLutData>();
    data->title = std::move(reader.title);
    const std::size_t shaper_rows = static_cast<std::size_t>(reader.shaper_size.value_or(0));
    if (reader.shaper_size) {
        data->shaper.emplace(reader.rows.begin(),
                             reader.rows.begin() + static_cast<std::ptrdiff_t>(shaper_rows));
        data->shaper_size = *reader.shaper_size;
    }
    if (reader.cube_size) {
        if (shaper_rows == 0) {
            // Without a shaper the whole list is the cube and can be moved instead of copied; rows
            // is not used after this.
            data->cube.emplace(std::move(reader.rows));
        } else {
            data->cube.emplace(reader.rows.begin() + static_cast<std::ptrdiff_t>(shaper_rows),
                               reader.rows.end());
        }
        data->cube_size = *reader.cube_size;
    }

    const auto whole = [](const std::array<float, 2>& r) {
        return std::array<Rgb, 2>{Rgb{r[0], r[0], r[0]}, Rgb{r[1], r[1], r[1]}};
    };
    std::array<Rgb, 2> domain = {Rgb{0.0f, 0.0f, 0.0f}, Rgb{1.0f, 1.0f, 1.0f}};
    // With a shaper, the 1D range wins over DOMAIN lines for the table's input, and the 3D range
    // applies to the cube behind the shaper.
    if (reader.shaper_size) {
        if (reader.range_1d) {
            domain = whole(*reader.range_1d);
        } else if (reader.domain) {
            domain = *reader.domain;
        }
        if (reader.range_3d) {
            data->cube_input_range = *reader.range_3d;
        }
    } else if (reader.range_3d) {
        // With no shaper the cube takes the input directly, so its range becomes the domain and
        // cube_input_range keeps its default. DOMAIN lines come next, then a 1D range.
        domain = whole(*reader.range_3d);
    } else if (reader.domain) {
        domain = *reader.domain;
    } else if (reader.range_1d) {
        domain = whole(*reader.range_1d);
    }
    data->domain_min = domain[0];
    data->domain_max = domain[1];
    for (std::size_t c = 0; c < 3; ++c) {
        // Each channel must have min strictly below max, so equal ends are refused as well as
        // reversed ones.
        if (!(data->domain_min[c] < data->domain_max[c])) {
            return fail(kEmptyRange);
        }
    }
    if (!(data->cube_input_range[0] < data->cube_input_range[1])) {
        return fail(kEmptyRange);
    }

    // Copies the caller's bytes, so the result does not depend on their lifetime. The copy and its
    // hash include the byte order mark and line endings that parsing skips, and the hash is taken
    // before source is moved away.
    auto source = std::make_shared<const std::vector<std::uint8_t>>(bytes.begin(), bytes.end());
    const hash::Digest id = hash::blake3(std::span<const std::uint8_t>(*source));
    return CubeLut(std::move(data), std::move(source), id);
}

std::expected<CubeLut, LutError> parse_cube_lut(std::string_view text) {
    return parse_cube_lut(
        std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

}  // namespace color_core::lut
