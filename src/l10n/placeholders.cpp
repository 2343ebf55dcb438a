#include "l10n/placeholders.h"

namespace l10n {
namespace {

// Where "{key}" next starts in `text` from `from`, without making the pattern.
size_t find_placeholder(std::string_view text, std::string_view key, size_t from) {
    for (size_t at = text.find('{', from); at != std::string_view::npos; at = text.find('{', at + 1)) {
        const size_t close = at + 1 + key.size();
        if (close < text.size() && text[close] == '}' && text.substr(at + 1, key.size()) == key)
            return at;
    }
    return std::string_view::npos;
}

}  // namespace

std::string fill_placeholders(std::string_view text, std::span<const Placeholder> pairs) {
    // Room for each value once, so that a text with one of each is written without growing.
    size_t room = text.size();
    for (const Placeholder& pair : pairs)
        room += pair.value.size();
    std::string result;
    result.reserve(room);
    result.assign(text);
    for (const Placeholder& pair : pairs) {
        size_t at = find_placeholder(result, pair.key, 0);
        while (at != std::string::npos) {
            result.replace(at, pair.key.size() + 2, pair.value);
            at = find_placeholder(result, pair.key, at + pair.value.size());
        }
    }
    return result;
}

std::string fill_placeholders(std::string_view text, std::initializer_list<Placeholder> pairs) {
    return fill_placeholders(text, std::span<const Placeholder>(pairs.begin(), pairs.size()));
}

}  // namespace l10n
