/*
 * Stateless conversions for byte codes, numbers and paths, each working from its argument alone.
 */
#include "tavel_app/media/info/media_text.h"

#include <charconv>

namespace tavel_app::media::info {

std::string fourcc_text(FourCc code) {
    std::string text(4, '?');
    for (size_t i = 0; i < 4; ++i) {
        if (code[i] >= 0x20 && code[i] <= 0x7E)
            text[i] = static_cast<char>(code[i]);
    }
    return text;
}

std::optional<int64_t> parse_i64_text(std::string_view text) {
    size_t digits_from = 0;
    if (!text.empty() && (text[0] == '+' || text[0] == '-'))
        digits_from = 1;
    // Refuses empty text and a lone sign, which also makes text[0] below valid to read.
    if (digits_from == text.size())
        return std::nullopt;
    for (size_t i = digits_from; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9')
            return std::nullopt;
    }
    // from_chars takes a leading '-' (so the smallest value reads) but not a '+'.
    const char* first = text.data() + (text[0] == '+' ? 1 : 0);
    const char* last = text.data() + text.size();
    int64_t value = 0;
    auto [end, ec] = std::from_chars(first, last, value);
    // Only digits follow the sign by now, so what fails here is range: 9223372036854775808 is one
    // too many.
    if (ec != std::errc{} || end != last)
        return std::nullopt;
    return value;
}

std::string media_url(const std::filesystem::path& path) {
    // An empty path stays empty, so it is not turned into a bare "file:".
    if (path.empty())
        return {};
    return "file:" + path.native();
}

}  // namespace tavel_app::media::info
