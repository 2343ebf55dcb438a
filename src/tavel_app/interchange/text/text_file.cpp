/*
 * Turns the bytes of a text file into UTF-8, or into a MediaError that says why it could not.
 * read_text_file fetches the bytes under the size limit, translates the reader's errors and hands
 * the bytes to decode_text. That function looks for a byte order mark first, then tests for valid
 * UTF-8, and falls back to Windows-1252, which has a character for each byte value and so cannot
 * fail. No state is kept between calls; check_text_size applies the same limit to a size the
 * caller already has.
 */
#include "tavel_app/interchange/text/text_file.h"

#include <sys/stat.h>

#include <array>
#include <cerrno>

#include <fmt/format.h>

#include "json/json.h"
#include "document/project_files.h"
#include "text/unicode/unicode.h"

namespace tavel_app::interchange::text {
namespace {

// Windows-1252 for 0x80..0x9F; the five bytes it leaves undefined become U+FFFD rather than the
// C1 controls that ISO-8859-1 would give.
constexpr std::array<char16_t, 32> kWindows1252High = {
    0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD, 0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178,
};

std::expected<std::string, MediaError> decode_utf16(std::string_view bytes, bool little_endian) {
    std::string out;
    // A 16-bit unit becomes at most three bytes of UTF-8, and a surrogate pair (four bytes)
    // becomes four, so one and a half times the input is enough for any text.
    out.reserve(bytes.size() + bytes.size() / 2);
    const size_t units = bytes.size() / 2;
    auto unit = [&](size_t i) -> char16_t {
        auto b0 = static_cast<uint8_t>(bytes[2 * i]);
        auto b1 = static_cast<uint8_t>(bytes[2 * i + 1]);
        return little_endian ? static_cast<char16_t>(b0 | (b1 << 8)) : static_cast<char16_t>((b0 << 8) | b1);
    };
    for (size_t i = 0; i < units; ++i) {
        char16_t u = unit(i);
        // A high surrogate must be followed by a low one. D83D DE00 gives 0x10000 + (0x3D << 10) +
        // 0x200 = U+1F600.
        if (u >= 0xD800 && u <= 0xDBFF) {
            if (i + 1 >= units)
                return std::unexpected(MediaError::parse("the text is not valid UTF-16"));
            char16_t low = unit(i + 1);
            if (low < 0xDC00 || low > 0xDFFF)
                return std::unexpected(MediaError::parse("the text is not valid UTF-16"));
            ::text::unicode::append_utf8(out, 0x10000 + ((static_cast<char32_t>(u) - 0xD800) << 10) + (low - 0xDC00));
            // The low half is already used; without this step the next round would reject it as a
            // lone surrogate.
            ++i;
        } else if (u >= 0xDC00 && u <= 0xDFFF) {
            return std::unexpected(MediaError::parse("the text is not valid UTF-16"));
        } else {
            ::text::unicode::append_utf8(out, u);
        }
    }
    return out;
}

}  // namespace

std::expected<void, MediaError> check_text_size(const Limits& limits, uint64_t size) {
    if (size > limits.max_file_bytes)
        return std::unexpected(MediaError::limit(fmt::format("{} bytes is more than {}", size, limits.max_file_bytes)));
    return {};
}

std::expected<std::string, MediaError> decode_text(std::string_view bytes) {
    if (bytes.size() >= 3 && bytes.substr(0, 3) == "\xEF\xBB\xBF") {
        std::string_view rest = bytes.substr(3);
        if (!json::is_valid_utf8(rest))
            return std::unexpected(MediaError::parse("the text is not valid UTF-8"));
        return std::string(rest);
    }
    // This must come before the fallback: FF and FE never occur in UTF-8, so a marked file would
    // otherwise be read as Windows-1252.
    if (bytes.size() >= 2 && (bytes.substr(0, 2) == "\xFF\xFE" || bytes.substr(0, 2) == "\xFE\xFF"))
        return decode_utf16(bytes.substr(2), bytes[0] == '\xFF');
    if (json::is_valid_utf8(bytes))
        return std::string(bytes);
    std::string out;
    out.reserve(bytes.size() * 2);
    // Outside 0x80..0x9F the byte value is the code point: E9 is U+00E9, while 80 goes through the
    // table's entry 0 to U+20AC.
    for (char ch : bytes) {
        auto b = static_cast<uint8_t>(ch);
        ::text::unicode::append_utf8(out, b >= 0x80 && b <= 0x9F ? kWindows1252High[b - 0x80] : b);
    }
    return out;
}

std::expected<std::string, MediaError> read_text_file(const Limits& limits, const std::filesystem::path& path) {
    auto bytes = document::read_file_limited(path, limits.max_file_bytes);
    if (!bytes) {
        const document::OpenError& error = bytes.error();
        if (const auto* io = std::get_if<document::OpenError::Io>(&error.value))
            return std::unexpected(MediaError::io(io->error));
        if (const auto* limit = std::get_if<document::OpenError::Limit>(&error.value)) {
            // This limit is about memory, not file size, so its text is passed on without any byte
            // counts.
            if (limit->text == "does not fit in memory")
                return std::unexpected(MediaError::limit(limit->text));
            // The reader stops one byte past the limit; the size the file has now is the better
            // figure when it is known (a file that grew while read may be larger still).
            uint64_t size = limits.max_file_bytes + 1;
            struct stat info {};
            if (::stat(path.c_str(), &info) == 0 && static_cast<uint64_t>(info.st_size) > size)
                size = static_cast<uint64_t>(info.st_size);
            return std::unexpected(
                MediaError::limit(fmt::format("{} bytes is more than {}", size, limits.max_file_bytes)));
        }
        // Errors that are neither Io nor Limit still reach the caller as Io, with the reader's own
        // wording.
        return std::unexpected(MediaError::io(common::IoError::other(document::to_string(error))));
    }
    std::string_view view(reinterpret_cast<const char*>(bytes->data()), bytes->size());
    return decode_text(view);
}

}  // namespace tavel_app::interchange::text
