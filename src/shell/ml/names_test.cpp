/*
 * Checks the size, title and question texts by setting the interface language and comparing whole
 * strings. The first test walks format_model_size through its rounding limits and the unit change;
 * the second sends exact, nearly matching and translation ids through model_title and
 * model_summary, then looks at the reuse of filled texts and at German names.
 */
#include "shell/ml/names.h"

#include <gtest/gtest.h>

#include "l10n/language.h"

namespace shell::ml {
namespace {

class Names : public ::testing::Test {
  protected:
    // The language outlives a test, and the titles test expects English without setting it first.
    void TearDown() override { l10n::set_language(l10n::Language::English); }
};

TEST_F(Names, SizesInMegabytesAndGigabytes) {
    struct Case {
        uint64_t bytes;
        std::string_view english;
        std::string_view german;
    };
    // The last two rows show the rounding of gigabytes: 1.25 is exact in binary, so the tie goes
    // to the even 1.2, while 1.35 is stored slightly above its decimal value and becomes 1.4.
    const Case cases[] = {
        {0, "1 MB", "1 MB"},
        {499'999, "1 MB", "1 MB"},
        {1'500'000, "2 MB", "2 MB"},
        {2'500'000, "3 MB", "3 MB"},
        {999'999'999, "1000 MB", "1000 MB"},
        {1'000'000'000, "1.0 GB", "1,0 GB"},
        {1'250'000'000, "1.2 GB", "1,2 GB"},
        {1'350'000'000, "1.4 GB", "1,4 GB"},
    };
    for (const Case& c : cases) {
        l10n::set_language(l10n::Language::English);
        EXPECT_EQ(format_model_size(c.bytes), c.english) << c.bytes;
        l10n::set_language(l10n::Language::Deutsch);
        EXPECT_EQ(format_model_size(c.bytes), c.german) << c.bytes;
    }
    l10n::set_language(l10n::Language::Francais);
    EXPECT_EQ(format_model_size(1'500'000'000), "1,5 Go");
}

TEST_F(Names, TitlesByExactIdWithTheRuntimeForTheRest) {
    struct Case {
        std::string_view id;
        std::string_view title;
        std::string_view question;
    };
    // The misses differ in cause: "translate-hu" has no second dash, "translator" lacks the
    // prefix, and "translate-pt-br" is a translation whose two codes are both unknown.
    const Case cases[] = {
        {"speech-base", "Quick speech model", "Download the quick speech model?"},
        {"people", "People finder", "Download the people finder?"},
        {"peoples", "Picture model runtime", "Download the picture model runtime?"},
        {"People", "Picture model runtime", "Download the picture model runtime?"},
        {"translate-hu", "Picture model runtime", "Download the picture model runtime?"},
        {"translator", "Picture model runtime", "Download the picture model runtime?"},
        {"translate-hu-en", "Translation Hungarian → English", "Download the Hungarian → English translation model?"},
        {"translate-pt-br", "Translation English → English", "Download the English → English translation model?"},
        {"translate-de-fr-x", "Translation German → English", "Download the German → English translation model?"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(model_title(c.id).title, c.title) << c.id;
        EXPECT_EQ(model_summary(c.id), c.question) << c.id;
    }
    EXPECT_EQ(model_title("translate-hu-en").description, "Translates documents on this computer.");
    // Equal addresses show that the second call found the stored text instead of adding another
    // copy.
    EXPECT_EQ(model_title("translate-hu-en").title.data(), model_title("translate-hu-en").title.data());
    l10n::set_language(l10n::Language::Deutsch);
    // The filled text differs by language, so this one gets its own stored entry.
    EXPECT_EQ(model_title("translate-hu-en").title, "Übersetzung Ungarisch → Englisch");
    EXPECT_EQ(language_name("fr"), "Französisch");
    EXPECT_EQ(language_name("en"), "Englisch");
}

}  // namespace
}  // namespace shell::ml
