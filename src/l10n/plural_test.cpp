#include "l10n/plural.h"

#include <gtest/gtest.h>

namespace l10n {
namespace {

TEST(Plural, FormsByLanguage) {
    struct Case {
        Language language;
        uint64_t n;
        uint8_t form;
    };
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

TEST(Plural, CountTextFillsTheCount) {
    set_language(Language::English);
    EXPECT_EQ(plural_text(EditorText::FilesImportedOne, 1), "1 file imported");
    EXPECT_EQ(plural_text(EditorText::FilesImportedOne, 2), "2 files imported");
    set_language(Language::Slovencina);
    EXPECT_EQ(plural_text(EditorText::FilesFoundAgainOne, 3), "3 súbory znova nájdené");
    set_language(Language::English);
}

}  // namespace
}  // namespace l10n
