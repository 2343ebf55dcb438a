/*
 * Checks plural_form against tables of language, count and expected form, then plural_text through
 * real texts of three catalogues. The first two tests pass the language in, while the last sets
 * the current one, which plural_text reads.
 */
#include "l10n/plural.h"

#include <array>
#include <utility>

#include <gtest/gtest.h>

namespace l10n {
namespace {

TEST(Plural, FormsByLanguage) {
    struct Case {
        Language language;
        uint64_t n;
        uint8_t form;
    };
    // The Romanian rows sit at the edges of its rule: 19 is few, 20 is other, and 101 is few again
    // because 101 % 100 is 1.
    const Case cases[] = {
        {Language::English, 0, 2},    {Language::English, 1, 0},    {Language::English, 2, 2},
        {Language::Francais, 0, 0},   {Language::Francais, 1, 0},   {Language::Francais, 2, 2},
        {Language::Slovencina, 1, 0}, {Language::Slovencina, 4, 1}, {Language::Slovencina, 5, 2},
        {Language::Romana, 0, 1},     {Language::Romana, 1, 0},     {Language::Romana, 19, 1},
        {Language::Romana, 20, 2},    {Language::Romana, 101, 1},   {Language::Magyar, 3, 2},
    };
    for (const Case& c : cases)
        EXPECT_EQ(plural_form(c.language, c.n), c.form) << static_cast<int>(c.language) << " " << c.n;
}

TEST(Plural, FormsFollowEachLanguagesRule) {
    // Forms for 0, 1, 2, 5, 21 and 101: 0 one, 1 few, 2 other.
    const std::pair<Language, std::array<size_t, 6>> cases[] = {
        {Language::English, {2, 0, 2, 2, 2, 2}},    {Language::Deutsch, {2, 0, 2, 2, 2, 2}},
        {Language::Francais, {0, 0, 2, 2, 2, 2}},   {Language::Espanol, {2, 0, 2, 2, 2, 2}},
        {Language::Magyar, {2, 0, 2, 2, 2, 2}},     {Language::Slovencina, {2, 0, 1, 2, 2, 2}},
        {Language::Romana, {1, 0, 1, 1, 2, 1}},
    };
    // In the column order of the forms above, as i indexes both.
    const uint64_t counts[] = {0, 1, 2, 5, 21, 101};
    for (const auto& [language, forms] : cases)
        for (size_t i = 0; i < 6; ++i)
            EXPECT_EQ(plural_form(language, counts[i]), forms[i]) << static_cast<int>(language) << " " << counts[i];
}

TEST(Plural, CountTextFillsTheCount) {
    // set_language outlives the test, so English is set here and again at the end.
    set_language(Language::English);
    EXPECT_EQ(plural_text(EditorText::FilesImportedOne, 1), "1 file imported");
    EXPECT_EQ(plural_text(EditorText::FilesImportedOne, 2), "2 files imported");
    EXPECT_EQ(plural_text(PanelText::FilesMissingOne, 1), "1 file is missing");
    EXPECT_EQ(plural_text(AssistantText::HeadlineCaptionsOne, 2), "Add 2 captions");
    // 3 is few in Slovak, so the id moves one past FilesFoundAgainOne.
    set_language(Language::Slovencina);
    EXPECT_EQ(plural_text(EditorText::FilesFoundAgainOne, 3), "3 súbory znova nájdené");
    set_language(Language::English);
}

}  // namespace
}  // namespace l10n
