#pragma once

#include <cstdint>
#include <string>
#include <type_traits>

#include "l10n/catalogue.h"
#include "l10n/language.h"
#include "l10n/placeholders.h"

namespace l10n {

// The form a count takes in the language: 0 one, 1 few, 2 other.
uint8_t plural_form(Language language, uint64_t n);

// The plural message of any catalogue whose first id is `one` (the few and other forms follow
// it), in the form the current language gives n, with {n} filled in.
template <typename Text>
std::string plural_text(Text one, uint64_t n) {
    const auto id = static_cast<Text>(static_cast<std::underlying_type_t<Text>>(one) + plural_form(current_language(), n));
    return fill_placeholders(text(id), {{"n", std::to_string(n)}});
}

}  // namespace l10n
