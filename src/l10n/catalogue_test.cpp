/*
 * Tests the text tables in three ways. The fixture tests read the linked records directly and
 * through the lookup functions, switching the current language as they go. The next two tests feed
 * small hand-made tables to the compile-time checks. The last test reads the sources as text,
 * because the order of the ids in the table comments can't be seen from compiled data.
 */
#include "l10n/catalogue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "l10n/catalogue_check.h"
#include "l10n/placeholders.h"

namespace l10n {
namespace {

// The current language outlives a test, so the fixture puts English back after each one. Tests
// that expect English texts before their first set_language call rely on this.
class Catalogue : public testing::Test {
  protected:
    void TearDown() override { set_language(Language::English); }
};

// Well-formed UTF-8: lead bytes with the right number of continuation bytes, no overlong forms
// of the two-byte kind, nothing past U+10FFFF.
bool is_utf8(std::string_view text) {
    // Each round handles one character: the lead byte gives the number of bytes to follow, those
    // are checked, and i moves on to the next lead byte. An empty text passes.
    for (size_t i = 0; i < text.size();) {
        auto c = static_cast<unsigned char>(text[i]);
        // Here 4 stands for "not a lead byte". It catches stray continuation bytes (0x80 to 0xbf),
        // the overlong leads 0xc0 and 0xc1, and everything from 0xf5 up.
        size_t extra = c < 0x80                ? 0
                       : c >= 0xc2 && c < 0xe0 ? 1
                       : c >= 0xe0 && c < 0xf0 ? 2
                       : c >= 0xf0 && c < 0xf5 ? 3
                                               : 4;
        // The length test keeps text[i + k] below inside the view. With a two-byte lead as the
        // last byte, size - i is 1 and extra is 1, so the text is refused as cut off.
        if (extra == 4 || text.size() - i <= extra) {
            return false;
        }
        for (size_t k = 1; k <= extra; ++k) {
            if ((static_cast<unsigned char>(text[i + k]) & 0xc0) != 0x80) {
                return false;
            }
        }
        i += extra + 1;
    }
    return true;
}

// What every text of every language must satisfy beyond what the catalogue sources assert at
// build time.
template <size_t N>
void expect_clean_texts(const char* catalogue, const std::array<std::string_view, N>& english,
                        const std::array<std::string_view, N>& texts, size_t language) {
    for (size_t i = 0; i < N; ++i) {
        std::string_view t = texts[i];
        // The trace adds the catalogue, position, English text and language to each failure below,
        // which would otherwise show only the bare values.
        SCOPED_TRACE(testing::Message() << catalogue << " text " << i << " (\"" << english[i] << "\") in "
                                        << language_name(static_cast<Language>(language)));
        EXPECT_FALSE(t.empty());
        EXPECT_TRUE(is_utf8(t));
        EXPECT_TRUE(check::same_placeholders(english[i], t));
        // Texts are single lines without tabs.
        EXPECT_EQ(t.find_first_of("\n\t\r"), std::string_view::npos);
        // A failed EXPECT doesn't end the function, so an empty text gets this far, and front()
        // and back() are undefined on an empty view.
        if (!t.empty()) {
            EXPECT_NE(t.front(), ' ');
            EXPECT_NE(t.back(), ' ');
        }
    }
}

TEST_F(Catalogue, EveryTextOfEveryLanguageIsPresentAndCarriesTheEnglishPlaceholders) {
    // Column 0 is English, the reference for the others. Comparing it with itself says nothing
    // about placeholders, but the other expectations still apply to it.
    for (size_t l = 0; l < kLanguageCount; ++l) {
        expect_clean_texts("components", kComponentsRecords[0].texts, kComponentsRecords[l].texts, l);
        expect_clean_texts("shell", kShellRecords[0].texts, kShellRecords[l].texts, l);
        expect_clean_texts("editor", kEditorRecords[0].texts, kEditorRecords[l].texts, l);
        expect_clean_texts("assistant", kAssistantRecords[0].texts, kAssistantRecords[l].texts, l);
        expect_clean_texts("models", kModelsRecords[0].texts, kModelsRecords[l].texts, l);
        expect_clean_texts("home", kHomeRecords[0].texts, kHomeRecords[l].texts, l);
        expect_clean_texts("panels", kPanelsRecords[0].texts, kPanelsRecords[l].texts, l);
        expect_clean_texts("guides", kGuidesRecords[0].texts, kGuidesRecords[l].texts, l);
    }
}

// The German texts speak to the user as "du" throughout, as the guides do. Past a sentence's
// start "Sie" and "Ihr..." are only ever the formal address ("they" is written "sie" there).
template <size_t N>
void expect_no_formal_address(const char* catalogue, const std::array<std::string_view, N>& texts) {
    // The character before the space must not end a sentence, be a quotation mark or be a space.
    // "Wenn Sie" is therefore reported, while "Fertig. Sie" and a text that begins with "Sie" are
    // not.
    static const std::regex formal(R"([^.!?„“\s]\s+(Sie|Ihr|Ihre|Ihren|Ihrem|Ihrer|Ihres|Ihnen)\b)");
    for (size_t i = 0; i < N; ++i) {
        const std::string text(texts[i]);
        EXPECT_FALSE(std::regex_search(text, formal)) << catalogue << " text " << i << ": " << text;
    }
}

TEST_F(Catalogue, GermanTextsSayDuThroughout) {
    const auto de = static_cast<size_t>(Language::Deutsch);
    expect_no_formal_address("components", kComponentsRecords[de].texts);
    expect_no_formal_address("shell", kShellRecords[de].texts);
    expect_no_formal_address("editor", kEditorRecords[de].texts);
    expect_no_formal_address("assistant", kAssistantRecords[de].texts);
    expect_no_formal_address("models", kModelsRecords[de].texts);
    expect_no_formal_address("home", kHomeRecords[de].texts);
    expect_no_formal_address("panels", kPanelsRecords[de].texts);
    expect_no_formal_address("guides", kGuidesRecords[de].texts);
}

TEST_F(Catalogue, RecordsAreInLanguageOrder) {
    // Translations the product fixes for every language, so a record in the wrong column shows.
    const std::array<std::string_view, kLanguageCount> untitled = {
        "Untitled", "Unbenannt", "Sans titre", "Sin título", "Névtelen", "Bez názvu", "Fără titlu"};
    // The fixed words show that each column holds the right language. The address comparisons then
    // show that the lookups return the table records themselves, not merely records with equal
    // texts.
    for (size_t l = 0; l < kLanguageCount; ++l) {
        set_language(static_cast<Language>(l));
        EXPECT_EQ(text(EditorText::Untitled), untitled[l]);
        EXPECT_EQ(&editor_messages(), &kEditorRecords[l]);
        EXPECT_EQ(&shell_messages(), &kShellRecords[l]);
        EXPECT_EQ(&components_messages(), &kComponentsRecords[l]);
    }
}

// The links between records are set up apart from the order of the tables, so they are compared by
// address for each language. Then one chain is followed down from the editor record with real
// texts.
TEST_F(Catalogue, TheEditorRecordLeadsToShellAndComponentsOfTheSameLanguage) {
    for (size_t l = 0; l < kLanguageCount; ++l) {
        EXPECT_EQ(kEditorRecords[l].shell, &kShellRecords[l]);
        EXPECT_EQ(kShellRecords[l].components, &kComponentsRecords[l]);
    }
    set_language(Language::Magyar);
    const EditorMessages& editor = editor_messages();
    EXPECT_EQ(editor.text(EditorText::Opened), "Megnyitva");
    EXPECT_EQ(editor.shell->text(ShellText::HideOthers), "Többi elrejtése");
    EXPECT_EQ(editor.shell->components->text(ComponentsText::Cancel), "Mégse");
}

TEST_F(Catalogue, ALanguageByteOfSevenReadsEnglish) {
    // The records have indexes 0 to 6, so 7 is the first value past the end. The lookups must fall
    // back to English instead of using it as an index.
    set_language(static_cast<Language>(7));
    EXPECT_EQ(text(EditorText::NothingToChange), "There is nothing to change.");
    EXPECT_EQ(text(ShellText::QuitApp), "Quit {app}");
    EXPECT_EQ(text(ComponentsText::Ok), "OK");
}

TEST_F(Catalogue, ATextFunctionReadsTheLanguageAtEachCall) {
    // The pointer is taken once, while English is current, and must still give German and Slovak
    // texts later, as a static table holding it would need.
    TextFn opened = text_fn<EditorText::Opened>;
    EXPECT_EQ(opened(), "Opened");
    set_language(Language::Deutsch);
    EXPECT_EQ(opened(), "Geöffnet");
    set_language(Language::Slovencina);
    EXPECT_EQ(opened(), "Otvorené");
}

TEST_F(Catalogue, ShownTextsAreFilledByTheCaller) {
    set_language(Language::Francais);
    // The lookup returns the placeholder as it stands; only fill_placeholders puts a value in.
    EXPECT_EQ(text(EditorText::Recovered), "{name} (récupéré)");
    EXPECT_EQ(fill_placeholders(text(EditorText::Recovered), {{"name", "Vacances"}}), "Vacances (récupéré)");
    set_language(Language::English);
    EXPECT_EQ(fill_placeholders(text(ShellText::QuitApp), {{"app", "Zorvik Video Pro"}}),
              "Quit Zorvik Video Pro");
}

TEST_F(Catalogue, AReaderDuringALanguageChangeGetsOneWholeText) {
    // The set is complete before the reader starts and isn't changed afterwards, so the reader can
    // search it without a lock.
    std::set<std::string_view> allowed;
    for (const EditorMessages& record : kEditorRecords) {
        allowed.insert(record.text(EditorText::TrackLocked));
    }
    std::atomic<bool> stop{false};
    std::atomic<int> bad{0};
    std::thread reader([&] {
        while (!stop.load()) {
            // Views compare by content, so a pointer paired with the length of another language's
            // text would most likely not be found here.
            if (!allowed.contains(text(EditorText::TrackLocked))) {
                bad.fetch_add(1);
            }
        }
    });
    for (int i = 0; i < 20000; ++i) {
        // Modulo 9 also gives 7 and 8, which lie past the last record, so the fallback for such
        // values is exercised during concurrent reads too.
        set_language(static_cast<Language>(i % 9));
    }
    // The reader loops until it sees stop, so this must come before join, or join would not
    // return.
    stop.store(true);
    reader.join();
    EXPECT_EQ(bad.load(), 0);
}

TEST(CatalogueCheck, PlaceholdersAreLowerCaseWordsInBraces) {
    struct Case {
        std::string_view a, b;
        bool same;
    };
    // Counts matter and order doesn't: "{n} and {n}" against "{n}" is 2 to 1 and differs, while
    // swapping {current} and {total} is fine. Braces that are empty, unclosed or hold capitals or
    // a colon count as plain text.
    const std::vector<Case> cases = {
        {"Quit {app}", "{app} beenden", true},
        {"{name} (recovered)", "{nom} (récupéré)", false},
        {"{n} and {n}", "{n}", false},
        {"{current} of {total}", "{total}: {current}", true},
        {"Press {key:secondary-z}", "Drücken", true},  // markup of the learn panel
        {"{Name} {}", "", true},
        {"{step", "", true},
        {"Undo {step}", "Rückgängig", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(check::same_placeholders(c.a, c.b), c.same) << c.a << " / " << c.b;
        // Swapping the arguments must not change the answer: a placeholder found in only one text
        // has to be noticed whichever side it is on.
        EXPECT_EQ(check::same_placeholders(c.b, c.a), c.same) << c.b << " / " << c.a;
    }
}

TEST(CatalogueCheck, TheFirstBadEntryIsFound) {
    using Table = std::array<std::string_view, 3>;
    constexpr Table english = {"a", "{n} b", "c"};
    constexpr Table good = {"x", "y {n}", "z"};
    constexpr Table empty = {"x", "y {n}", ""};
    constexpr Table mismatched = {"x", "y {m}", "z"};
    // These are checked while compiling, so a wrong result stops the build. 20002 is table 2,
    // position 2 (the empty text); 10001 is table 1, position 1, where {m} stands in place of {n}.
    static_assert(check::first_bad_entry(std::array<const Table*, 2>{&english, &good}) == check::kAllGood);
    static_assert(check::first_bad_entry(std::array<const Table*, 3>{&english, &good, &empty}) == 20002);
    static_assert(check::first_bad_entry(std::array<const Table*, 2>{&english, &mismatched}) == 10001);
}

// The catalogue sources keep each text on its own line with its id in a comment; the ids must run
// in the order of the enumeration in every table, so that a text added in the wrong place, or
// left out in one language and made up for at the end, is caught.
std::string read_source(const std::string& name) {
    // L10N_SOURCE_DIR has to come from the build as a string literal. A file that can't be opened
    // fails the expectation and yields an empty string, which the callers then handle.
    std::ifstream in(std::string(L10N_SOURCE_DIR) + "/" + name);
    EXPECT_TRUE(in) << "cannot read " << name;
    std::stringstream buffer;
    buffer << in.rdbuf();
    return buffer.str();
}

std::vector<std::string> enumerators(const std::string& header, const std::string& type) {
    std::string source = read_source(header);
    // The space after the type name keeps a longer name with the same beginning from matching. The
    // slice ends before kCount, so that isn't taken for an id.
    size_t begin = source.find("enum class " + type + " ");
    size_t end = source.find("kCount", begin);
    if (begin == std::string::npos || end == std::string::npos) {
        ADD_FAILURE() << "no enumeration " << type << " in " << header;
        return {};
    }
    std::vector<std::string> names;
    // Takes one name per line, and only if it is indented, starts with a capital and is followed
    // by a comma. Comment lines and blank lines drop out; for "    Title,  // ..." the result is
    // "Title".
    std::regex line(R"(^\s+([A-Z][A-Za-z0-9]*),)");
    std::istringstream body(source.substr(begin, end - begin));
    for (std::string l; std::getline(body, l);) {
        std::smatch m;
        if (std::regex_search(l, m, line)) {
            names.push_back(m[1]);
        }
    }
    return names;
}

std::vector<std::vector<std::string>> table_comment_ids(const std::string& source_name) {
    std::string source = read_source(source_name);
    std::vector<std::vector<std::string>> tables;
    std::regex entry(R"(^\s+".*",\s*// ([A-Za-z0-9]+)\s*$)");
    std::istringstream in(source);
    bool inside = false;
    for (std::string l; std::getline(in, l);) {
        // A table starts at a line with exactly this beginning and ends at a line that is just
        // "};". Lines outside are skipped, so the layout of the catalogue sources is part of what
        // this test depends on.
        if (l.starts_with("constexpr Table k")) {
            tables.emplace_back();
            inside = true;
        } else if (inside && l == "};") {
            inside = false;
        } else if (inside) {
            std::smatch m;
            // Each line inside a table must be a quoted text, a comma and an id comment. One that
            // isn't fails here and adds an empty id, so the comparison with the enumeration fails
            // as well.
            EXPECT_TRUE(std::regex_search(l, m, entry)) << source_name << ": " << l;
            tables.back().push_back(m[1]);
        }
    }
    return tables;
}

TEST(CatalogueSource, EveryTableListsTheIdsInEnumerationOrder) {
    const std::vector<std::array<std::string, 3>> catalogues = {
        {"components_text.h", "ComponentsText", "components_catalogue.cpp"},
        {"shell_text.h", "ShellText", "shell_catalogue.cpp"},
        {"editor_text.h", "EditorText", "editor_catalogue.cpp"},
        {"assistant_text.h", "AssistantText", "assistant_catalogue.cpp"},
        {"models_text.h", "ModelsText", "models_catalogue.cpp"},
        {"home_text.h", "HomeText", "home_catalogue.cpp"},
        {"panels_text.h", "PanelText", "panels_catalogue.cpp"},
        {"guides_text.h", "GuidesText", "guides_catalogue.cpp"},
    };
    for (const auto& [header, type, source] : catalogues) {
        std::vector<std::string> ids = enumerators(header, type);
        // Stops here because ids that could not be read would make the comparisons below
        // meaningless.
        ASSERT_FALSE(ids.empty()) << header;
        std::vector<std::vector<std::string>> tables = table_comment_ids(source);
        // One table per language is needed before l can be used as a Language in the failure
        // message.
        ASSERT_EQ(tables.size(), kLanguageCount) << source;
        for (size_t l = 0; l < tables.size(); ++l) {
            EXPECT_EQ(tables[l], ids) << source << ", table of " << language_name(static_cast<Language>(l));
        }
    }
    // Compares the parsed names with the compiler's own count, so an enumerator that the line
    // pattern skips is noticed.
    EXPECT_EQ(enumerators("editor_text.h", "EditorText").size(), kEditorTextCount);
}

}  // namespace
}  // namespace l10n
