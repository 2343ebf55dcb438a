/*
 * Keeps one process-wide language byte and derives from it the column, code and name that callers
 * use. A preference is either a fixed language or a request to follow the system, which sends the
 * locale variables through language_of_environment and language_of_locales. Both routes end in
 * set_language, and current_column reduces the byte again on reading.
 */
#include "l10n/language.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <string>
#include <vector>

namespace l10n {
namespace {

// Indexed like the Language enum: language_of_locales casts a position in this table straight to a
// Language, so the two orders must match.
constexpr std::array<std::string_view, kLanguageCount> kCodes = {"en", "de", "fr", "es", "hu", "sk", "ro"};
constexpr std::array<std::string_view, kLanguageCount> kNames = {
    "English", "Deutsch", "Français", "Español", "Magyar", "Slovenčina", "Română"};

// Written on the UI thread, read anywhere; one relaxed load per lookup is all a reader needs.
std::atomic<uint8_t> g_language{0};

// The preference applied last; none before the first.
constexpr int kNoPreference = -1;
// An int rather than a uint8_t, so that -1 differs from every possible preference, 255 included.
std::atomic<int> g_preference{kNoPreference};

// A byte of 9, for example, gives 9 % 7 = 2, the French column.
size_t column_of(uint8_t byte) {
    return kColumnMap[byte % kLanguageCount];
}

// Does not depend on the C locale, and bytes outside A-Z pass through unchanged.
char lower_ascii(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

std::string primary_subtag(std::string_view locale) {
    std::string subtag;
    for (char c : locale) {
        if (c == '-' || c == '_' || c == '.' || c == '@') {
            break;
        }
        subtag.push_back(lower_ascii(c));
    }
    return subtag;
}

}  // namespace

std::string_view language_code(Language language) {
    return kCodes[column_of(static_cast<uint8_t>(language))];
}

std::string_view language_name(Language language) {
    return kNames[column_of(static_cast<uint8_t>(language))];
}

size_t current_column() {
    return column_of(g_language.load(std::memory_order_relaxed));
}

// Replaces every point in the text, so pass a bare number without grouping points or a sentence
// around it.
std::string with_decimal_separator(std::string number) {
    if (current_language() != Language::English)
        std::ranges::replace(number, '.', ',');
    return number;
}

Language current_language() {
    return static_cast<Language>(current_column());
}

void set_language(Language language) {
    g_language.store(static_cast<uint8_t>(language), std::memory_order_relaxed);
}

Language language_of_locales(std::span<const std::string_view> locales) {
    // List order outranks table order: for "sv_SE", "de_AT.UTF-8", "en" the first matches no code
    // and the second is cut to "de", so the result is Deutsch.
    for (std::string_view locale : locales) {
        std::string subtag = primary_subtag(locale);
        for (size_t i = 0; i < kLanguageCount; ++i) {
            if (subtag == kCodes[i]) {
                return static_cast<Language>(i);
            }
        }
    }
    return Language::English;
}

Language language_of_environment(const LocaleEnvironment& env) {
    // POSIX: the first of LC_ALL, LC_MESSAGES and LANG that is set decides the messages' locale.
    std::string_view locale;
    for (const char* value : {env.lc_all, env.lc_messages, env.lang}) {
        if (value != nullptr && *value != '\0') {
            locale = value;
            break;
        }
    }
    const std::string base = primary_subtag(locale);
    // Returns before LANGUAGE is looked at, so LANGUAGE=de with LANG=C still gives English.
    if (locale.empty() || base == "c" || base == "posix") {
        return Language::English;
    }
    std::vector<std::string_view> locales;
    if (env.language != nullptr) {
        std::string_view rest = env.language;
        while (!rest.empty()) {
            size_t colon = rest.find(':');
            std::string_view entry = rest.substr(0, colon);
            // Skips the empty entries that doubled or leading colons leave, as in "sv::de".
            if (!entry.empty()) {
                locales.push_back(entry);
            }
            rest = colon == std::string_view::npos ? std::string_view{} : rest.substr(colon + 1);
        }
    }
    locales.push_back(locale);
    return language_of_locales(locales);
}

Language system_language() {
    return language_of_environment({std::getenv("LANGUAGE"), std::getenv("LC_ALL"), std::getenv("LC_MESSAGES"),
                                    std::getenv("LANG")});
}

bool set_language_preference(uint8_t preference) {
    if (preference != kSystemLanguage && preference >= kLanguageCount) {
        preference = kLanguageCount - 1;
    }
    // Compared after the clamp, so 9 following 6 counts as a repeat. A repeated kSystemLanguage
    // does not read the environment again, and a direct set_language call leaves this value
    // unchanged.
    if (g_preference.load(std::memory_order_relaxed) == preference) {
        return false;
    }
    g_preference.store(preference, std::memory_order_relaxed);
    set_language(preference == kSystemLanguage ? system_language() : static_cast<Language>(preference));
    return true;
}

}  // namespace l10n
