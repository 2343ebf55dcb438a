#pragma once

#include <cstdint>
#include <string>

#include "l10n/editor_text.h"
#include "l10n/language.h"

namespace l10n {

// The form a count takes in the language: 0 one, 1 few, 2 other.
uint8_t plural_form(Language language, uint64_t n);

// The plural message whose first id is `one`, in the form the current language gives n, with {n}
// filled in.
std::string plural_text(EditorText one, uint64_t n);

}  // namespace l10n
