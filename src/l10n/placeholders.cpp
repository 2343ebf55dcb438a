#include "l10n/placeholders.h"

namespace l10n {

std::string fill_placeholders(std::string_view text, std::span<const Placeholder> pairs) {
    std::string result(text);
    std::string pattern;
    for (const Placeholder& pair : pairs) {
        pattern.assign("{").append(pair.key).append("}");
        size_t at = result.find(pattern);
        while (at != std::string::npos) {
            result.replace(at, pattern.size(), pair.value);
            at = result.find(pattern, at + pair.value.size());
        }
    }
    return result;
}

std::string fill_placeholders(std::string_view text, std::initializer_list<Placeholder> pairs) {
    return fill_placeholders(text, std::span<const Placeholder>(pairs.begin(), pairs.size()));
}

}  // namespace l10n
