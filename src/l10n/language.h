#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

namespace l10n {

// The interface languages in the column order of every catalogue's record table.
enum class Language : uint8_t {
    English = 0,
    Deutsch = 1,
    Francais = 2,
    Espanol = 3,
    Magyar = 4,
    Slovencina = 5,
    Romana = 6,
};

inline constexpr size_t kLanguageCount = 7;

// The language preference value that stands for "follow the system".
inline constexpr uint8_t kSystemLanguage = 255;

// Maps a language index to the column of a record table. Lookups reduce the language byte modulo
// kLanguageCount before they use it, so no byte can select outside the seven columns.
inline constexpr std::array<uint8_t, kLanguageCount> kColumnMap = {0, 1, 2, 3, 4, 5, 6};

// "en", "de", "fr", "es", "hu", "sk", "ro".
std::string_view language_code(Language language);
// The language's own name: "English", "Deutsch", "Français", "Español", "Magyar", "Slovenčina", "Română".
std::string_view language_name(Language language);

// The column of the current language: the process-wide language byte modulo 7 through kColumnMap.
// Any thread may call it; one lookup reads the byte once.
size_t current_column();
Language current_language();

// A number written with a point ("23.976") as the current language writes it: every language but
// English takes a decimal comma.
std::string with_decimal_separator(std::string number);

// Stores the language byte as given (a value above 6 is reduced when read). Written only on the UI
// thread.
void set_language(Language language);

// The index of the first locale in the list whose primary subtag (cut at '-', '_', '.' or '@',
// lower-cased) is one of the seven codes; English when none is.
Language language_of_locales(std::span<const std::string_view> locales);

// The locale variables that choose the interface language; null for an unset one.
struct LocaleEnvironment {
    const char* language = nullptr;
    const char* lc_all = nullptr;
    const char* lc_messages = nullptr;
    const char* lang = nullptr;
};

// The language the variables ask for: the first set of LC_ALL, LC_MESSAGES and LANG decides; "C",
// "C.UTF-8", "POSIX" or none at all mean English; otherwise the colon-separated LANGUAGE list comes
// first, then that locale, through language_of_locales.
Language language_of_environment(const LocaleEnvironment& env);

// language_of_environment over the process's environment.
Language system_language();

// Applies a language preference: kSystemLanguage follows system_language(), a value above 6 is
// taken as 6. Nothing happens when the preference equals the one this function applied last;
// answers whether it applied the preference. Called on the UI thread.
bool set_language_preference(uint8_t preference);

}  // namespace l10n
