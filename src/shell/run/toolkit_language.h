#pragma once

#include "l10n/language.h"

namespace shell::run {

// Puts the toolkit's own texts (its dialogs' buttons, the file dialog, the key names such as
// "Strg+K") in the language, from the system's translations of the toolkit, and tells every
// window that the language changed, so that each builds its texts again at once. English, or a
// language whose translation is not installed, leaves the toolkit in English. False when a
// language other than English had no translation to load.
bool use_toolkit_language(l10n::Language language);

}  // namespace shell::run
