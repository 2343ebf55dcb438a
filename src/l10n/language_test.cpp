/*
 * Checks how a language is named, stored and chosen. Table-driven cases feed the pure functions,
 * which take locales or variable values as arguments, while a fixture covers the functions that
 * read the real process environment. The current language, the language preference and the
 * environment outlive a single test, so tests that change the language set it back to English and
 * the fixture restores the variables it clears.
 */
#include "l10n/language.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace l10n {
namespace {

TEST(Language, CodesAndNamesFollowTheColumnOrder) {
    // Row i belongs to the language with value i. The loop runs to kLanguageCount and indexes this
    // list unchecked, so a new language needs its row here too.
    const std::vector<std::pair<std::string_view, std::string_view>> expected = {
        {"en", "English"}, {"de", "Deutsch"},    {"fr", "Français"}, {"es", "Español"},
        {"hu", "Magyar"},  {"sk", "Slovenčina"}, {"ro", "Română"}};
    for (size_t i = 0; i < kLanguageCount; ++i) {
        EXPECT_EQ(language_code(static_cast<Language>(i)), expected[i].first);
        EXPECT_EQ(language_name(static_cast<Language>(i)), expected[i].second);
    }
}

TEST(Language, AByteOutsideTheSevenIsReducedModuloSeven) {
    // 254 is 36 * 7 + 2, which gives column 2, French; 255 gives column 3, Spanish. 6 and 7 sit on
    // either side of the wrap.
    const std::vector<std::pair<uint8_t, Language>> cases = {
        {0, Language::English}, {6, Language::Romana},     {7, Language::English},
        {13, Language::Romana}, {254, Language::Francais}, {255, Language::Espanol}};
    for (auto [byte, language] : cases) {
        set_language(static_cast<Language>(byte));
        EXPECT_EQ(current_language(), language) << int(byte);
        EXPECT_LT(current_column(), kLanguageCount);
    }
    set_language(Language::English);
}

TEST(Language, TheFirstLocaleWithAKnownPrimarySubtagWins) {
    struct Case {
        std::vector<std::string_view> locales;
        Language expected;
    };
    // The primary subtag ends at '_', '-', '.' or '@' and is compared without regard to case.
    // Unknown entries are skipped: "pt_BR" matches nothing, so "es-MX" decides before "de" is
    // reached. "C" is skipped as well, and "-de" has an empty subtag. With no match the result is
    // English.
    const std::vector<Case> cases = {
        {{}, Language::English},
        {{"de_DE.UTF-8"}, Language::Deutsch},
        {{"C", "fr"}, Language::Francais},
        {{"pt_BR", "es-MX", "de"}, Language::Espanol},
        {{"HU_hu"}, Language::Magyar},
        {{"sk@euro"}, Language::Slovencina},
        {{"ro.UTF-8"}, Language::Romana},
        {{"nl", "ja_JP"}, Language::English},
        {{"english", "deu"}, Language::English},  // the whole subtag must match
        {{"", "-de"}, Language::English},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(language_of_locales(c.locales), c.expected) << (c.locales.empty() ? "" : c.locales[0]);
    }
}

// Clears the four variables for each test and puts them back afterwards. saved_ is filled in
// kNames order, so saved_[i] belongs to kNames[i].
class LocaleEnvironment : public testing::Test {
  protected:
    static constexpr const char* kNames[] = {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"};

    void SetUp() override {
        for (const char* name : kNames) {
            const char* value = std::getenv(name);
            // The value is copied because the pointer from getenv may not survive the unsetenv
            // below. nullopt keeps "not set" apart from "set to empty", so both can be restored
            // exactly.
            saved_.push_back(value ? std::optional<std::string>(value) : std::nullopt);
            unsetenv(name);
        }
    }
    void TearDown() override {
        for (size_t i = 0; i < saved_.size(); ++i) {
            if (saved_[i]) {
                setenv(kNames[i], saved_[i]->c_str(), 1);
            } else {
                unsetenv(kNames[i]);
            }
        }
        set_language(Language::English);
    }

    std::vector<std::optional<std::string>> saved_;
};

TEST(SystemLanguage, TheFirstSetLocaleVariableDecidesAndCMeansEnglish) {
    struct Case {
        const char* language;
        const char* lc_all;
        const char* lc_messages;
        const char* lang;
        Language expected;
    };
    // LC_ALL, LC_MESSAGES and LANG are tried in that order, and the first non-empty one is the
    // locale. If it is C or POSIX, or none is set, the result is English. Otherwise the LANGUAGE
    // list goes first: in "nl::sk:de", nl is unknown and the empty item is skipped, so sk wins
    // over hu_HU.
    const Case cases[] = {
        {nullptr, nullptr, nullptr, nullptr, Language::English},
        {nullptr, nullptr, nullptr, "ro_RO.UTF-8", Language::Romana},
        {nullptr, "C", nullptr, "de_DE.UTF-8", Language::English},
        {nullptr, "C.UTF-8", nullptr, "de_DE.UTF-8", Language::English},
        {nullptr, "POSIX", "hu_HU", "de_DE.UTF-8", Language::English},
        {nullptr, nullptr, "C", "de_DE.UTF-8", Language::English},
        {nullptr, "", "hu_HU", "ro_RO", Language::Magyar},  // empty counts as unset
        {nullptr, "fr_FR.UTF-8", "hu_HU", "de_DE", Language::Francais},
        {"nl::sk:de", nullptr, "hu_HU", nullptr, Language::Slovencina},
        {"nl", nullptr, "hu_HU", nullptr, Language::Magyar},  // the locale follows the list
        {"de", "C", nullptr, nullptr, Language::English},      // the list only counts beside a real locale
        {"de", nullptr, nullptr, nullptr, Language::English},
        {"", nullptr, nullptr, "es_ES", Language::Espanol},
        {nullptr, nullptr, nullptr, "nl_NL", Language::English},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(language_of_environment({c.language, c.lc_all, c.lc_messages, c.lang}), c.expected)
            << (c.language ? c.language : "-") << " " << (c.lc_all ? c.lc_all : "-") << " "
            << (c.lc_messages ? c.lc_messages : "-") << " " << (c.lang ? c.lang : "-");
    }
}

TEST_F(LocaleEnvironment, SystemLanguageReadsTheProcessEnvironment) {
    setenv("LANG", "de_DE.UTF-8", 1);
    EXPECT_EQ(system_language(), Language::Deutsch);
    // LANG is still German here, so this shows both that LC_ALL outranks it and that the
    // environment is read again on each call.
    setenv("LC_ALL", "C", 1);
    EXPECT_EQ(system_language(), Language::English);
}

TEST_F(LocaleEnvironment, PreferenceChangesApplyAtOnceAndARepeatDoesNothing) {
    setenv("LANG", "de_AT.UTF-8", 1);
    // The return value is ignored because it depends on the preference left by earlier tests.
    // Without this line a preference already at kSystemLanguage would make the first expectation
    // fail.
    set_language_preference(3);  // a known starting point, whatever ran before

    EXPECT_TRUE(set_language_preference(kSystemLanguage));
    EXPECT_EQ(current_language(), Language::Deutsch);
    EXPECT_TRUE(set_language_preference(2));
    EXPECT_EQ(current_language(), Language::Francais);
    EXPECT_TRUE(set_language_preference(kSystemLanguage));
    EXPECT_EQ(current_language(), Language::Deutsch);

    // Setting the preference it already has leaves the language alone, even a language set since.
    set_language(Language::Magyar);
    EXPECT_FALSE(set_language_preference(kSystemLanguage));
    EXPECT_EQ(current_language(), Language::Magyar);

    // Preferences are clamped, unlike the modulo of set_language, where 9 would become 2, French.
    EXPECT_TRUE(set_language_preference(9));  // above 6 and not the system value: taken as 6
    EXPECT_EQ(current_language(), Language::Romana);
    set_language(Language::English);
    // The 9 above counts as a stored 6, so this is a repeat: it returns false and English stays.
    EXPECT_FALSE(set_language_preference(6));
    EXPECT_EQ(current_language(), Language::English);
}

}  // namespace
}  // namespace l10n
