/*
 * Maps a count to the offset plural_text adds to a message's first id, by a rule per language.
 */
#include "l10n/plural.h"

namespace l10n {

uint8_t plural_form(Language language, uint64_t n) {
    switch (language) {
        case Language::Francais: return n <= 1 ? 0 : 2;
        case Language::Slovencina: return n == 1 ? 0 : (n >= 2 && n <= 4) ? 1 : 2;
        case Language::Romana: {
            // Tested first, as 1 would also count as few below.
            if (n == 1) return 0;
            const uint64_t rest = n % 100;
            return (n == 0 || (rest >= 1 && rest <= 19)) ? 1 : 2;
        }
        default: return n == 1 ? 0 : 2;
    }
}

}  // namespace l10n
