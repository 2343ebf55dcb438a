#include "l10n/plural.h"

#include "l10n/catalogue.h"
#include "l10n/placeholders.h"

namespace l10n {

uint8_t plural_form(Language language, uint64_t n) {
    switch (language) {
        case Language::Francais: return n <= 1 ? 0 : 2;
        case Language::Slovencina: return n == 1 ? 0 : (n >= 2 && n <= 4) ? 1 : 2;
        case Language::Romana: {
            if (n == 1) return 0;
            const uint64_t rest = n % 100;
            return (n == 0 || (rest >= 1 && rest <= 19)) ? 1 : 2;
        }
        default: return n == 1 ? 0 : 2;
    }
}

std::string plural_text(EditorText one, uint64_t n) {
    const auto id = static_cast<EditorText>(static_cast<uint16_t>(one) + plural_form(current_language(), n));
    return fill_placeholders(text(id), {{"n", std::to_string(n)}});
}

}  // namespace l10n
