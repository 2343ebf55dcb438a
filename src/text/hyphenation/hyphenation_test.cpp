/*
 * Checks word division against two sources: a Python script run over the same dictionary files,
 * and positions written out by hand. The script-backed tests store each word with our points in
 * `ours` while writing the same words to an input file, run the script once over that file, and
 * pair its output with `ours` by line index. That pairing holds only while both are filled in the
 * same order. The remaining tests call the library directly for Romanian rules, exceptions,
 * language codes, Hungarian digraphs and odd input.
 */
#include <algorithm>
#include <fstream>
#include <random>
#include <map>
#include <sstream>

#include <gtest/gtest.h>

#include "platform/test_tools/tool_run.h"
#include "text/fonts/test_fonts.h"
#include "text/hyphenation/hyphenation.h"
#include "text/unicode/unicode.h"

namespace text::hyphenation {
namespace {

using platform::test_tools::shell_quote;

// Turns UTF-8 into one element per character, so indices into the result are the positions the
// library reports. The loop has no step of its own and relies on decode to move i forward.
std::vector<char32_t> chars(std::string_view s) {
    std::vector<char32_t> out;
    for (size_t i = 0; i < s.size();)
        out.push_back(unicode::decode(s, i, &i));
    return out;
}

// Gives the text form used for comparison: {2, 4} becomes "2,4" and an empty list becomes "".
std::string join(const std::vector<uint32_t>& v) {
    std::string s;
    for (size_t i = 0; i < v.size(); ++i)
        s += (i ? "," : "") + std::to_string(v[i]);
    return s;
}

// `code` picks the pattern set on our side and `dictionary` the file given to the script. Both
// must lead to the same file, or the comparison is between different patterns.
struct Language {
    const char* code;
    const char* dictionary;
    std::vector<const char*> words;
};

// Where pyphen parts ways with us on the same file: it also reports the non-standard
// (replacement) points of the Hungarian and German dictionaries (asz-szony as sz=, ny=ny), which
// change the letters and are not ours. Both read every level of a dictionary as one set.
const std::map<std::string, std::string> kKnownDifferences = {{"asszonnyal", ""}, {"hossz\xc3\xba", ""}};

TEST(Hyphenation, PatternPointsAgreeWithPyphen) {
    // Some literals are split right after a hex escape because the escape takes in every hex digit
    // that follows: without the split, the "e" of the German street word would become part of
    // \x9f. Capitalised words also exercise the lower-casing before lookup.
    const Language languages[] = {
        {"cs",
         "hyph_cs_CZ.dic",
         {"nejneobhospoda\xc5\x99ov\xc3\xa1vateln\xc4\x9bj\xc5\xa1\xc3\xadmi", "Republika",
          "u\xc4\x8ditelka"}},
        {"nl", "hyph_nl_NL.dic", {"ziekenhuis", "Amsterdam", "ontwikkeling", "Belangrijk"}},
        {"en", "hyph_en_US.dic", {"hyphenation", "Computer", "information", "Extraordinary", "table"}},
        {"fr", "hyph_fr.dic", {"anticonstitutionnellement", "Biblioth\xc3\xa8que", "d\xc3\xa9veloppement"}},
        {"de",
         "hyph_de_DE.dic",
         {"Silbentrennung", "Donaudampfschifffahrt",
          "Stra\xc3\x9f"
          "e",
          "\xc3\x96sterreich"}},
        {"hu",
         "hyph_hu_HU.dic",
         {"megszents\xc3\xa9gtelen\xc3\xadthetetlens\xc3\xa9g", "Magyarorsz\xc3\xa1g",
          "k\xc3\xbcl\xc3\xb6nleges", "asszonnyal", "hossz\xc3\xba"}},
        {"it", "hyph_it_IT.dic", {"precipitevolissimevolmente", "Universit\xc3\xa0", "bellezza"}},
        {"pl",
         "hyph_pl_PL.dic",
         {"konstantynopolita\xc5\x84"
          "czykowianeczka",
          "Warszawa",
          "\xc5\xba"
          "d\xc5\xba"
          "b\xc5\x82o"}},
        {"sk",
         "hyph_sk_SK.dic",
         {"najneobhospodarov\xc3\xa1vate\xc4\xbenej\xc5\xa1\xc3\xadmi", "Bratislava", "\xc4\x8dlovek"}},
        {"es", "hyph_es_ES.dic", {"electroencefalografista", "Barcelona", "murci\xc3\xa9lago"}},
    };
    std::string input;
    std::vector<std::pair<std::string, std::string>> ours;
    for (const auto& l : languages) {
        auto set = pattern_language(l.code);
        ASSERT_TRUE(set) << l.code;
        for (const char* word : l.words) {
            // Calls the patterns directly, not hyphenation_points, so the exception table plays no
            // part.
            auto points = pattern_points(*set, chars(word));
            ASSERT_TRUE(points) << "dictionary " << l.dictionary << " missing (package hyphen-" << l.code
                                << ")";
            // One input line per word: dictionary path, tab, word. The entry in `ours` is added in
            // the same step to keep the indices matched.
            input += std::string("/usr/share/hyphen/") + l.dictionary + "\t" + word + "\n";
            ours.emplace_back(word, join(*points));
        }
    }
    // Asking for the folder also builds the whole font fixture on first use, so this test needs
    // the system fonts as well.
    std::string script = fonts::testing::test_font_folder(ZVP_TEST_OUTPUT) + "/../pyphen-input.txt";
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before the command reads it.
    std::ofstream(script) << input;
    std::istringstream theirs(
        fonts::testing::run_command("/usr/bin/python3 " + shell_quote(ZVP_TESTDATA "/pyphen_points.py") + " < " +
                                    shell_quote(script)));
    size_t i = 0;
    for (std::string line; std::getline(theirs, line); ++i) {
        // Guards the indexing below if the script prints more lines than there are words; the
        // count after the loop catches fewer.
        ASSERT_LT(i, ours.size());
        auto tab = line.find('\t');
        std::string word = line.substr(0, tab), points = line.substr(tab + 1);
        // Cuts off a third field if there is one: "2,4" followed by a tab and more text leaves
        // "2,4". Without a second tab, find gives npos and the text stays whole.
        points = points.substr(0, points.find('\t'));
        EXPECT_EQ(word, ours[i].first);
        // For a listed word the script's answer is ignored and ours must equal the table's value,
        // so a change on our side still shows.
        auto known = kKnownDifferences.find(word);
        if (known != kKnownDifferences.end())
            EXPECT_EQ(ours[i].second, known->second) << word;
        else
            EXPECT_EQ(ours[i].second, points) << word;
    }
    EXPECT_EQ(i, ours.size());
}

// A few hundred words a language from the word lists the setup installs, drawn with a fixed seed,
// agree with pyphen on the same dictionaries; words where pyphen offers a point that changes the
// letters are left out, since those points are not ours.
TEST(Hyphenation, WordListsAgreeWithPyphen) {
    const struct {
        const char* code;
        const char* dictionary;
        const char* list;
        const char* package;
    } languages[] = {
        {"en", "hyph_en_US.dic", "american-english", "wamerican"},
        {"de", "hyph_de_DE.dic", "ngerman", "wngerman"},
        {"fr", "hyph_fr.dic", "french", "wfrench"},
        {"es", "hyph_es_ES.dic", "spanish", "wspanish"},
        {"it", "hyph_it_IT.dic", "italian", "witalian"},
        {"pl", "hyph_pl_PL.dic", "polish", "wpolish"},
        {"nl", "hyph_nl_NL.dic", "dutch", "wdutch"},
    };
    constexpr size_t kWords = 300;
    // One generator serves all languages in turn, so a new language or a changed word list may
    // alter the sample of those after it. The engine's numbers are fixed by the standard but the
    // distribution's are not, so another standard library may draw other words.
    std::mt19937 draw(20261228);
    std::string input;
    std::vector<std::pair<std::string, std::string>> ours;
    for (const auto& l : languages) {
        std::ifstream list(std::string("/usr/share/dict/") + l.list);
        ASSERT_TRUE(list) << "/usr/share/dict/" << l.list << " is missing (package " << l.package
                          << "): run scripts/install-deps";
        std::stringstream whole;
        whole << list.rdbuf();
        const std::string text = whole.str();
        std::vector<size_t> starts{0};
        for (size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', at + 1))
            starts.push_back(at + 1);
        auto set = pattern_language(l.code);
        ASSERT_TRUE(set) << l.code;
        size_t taken = 0;
        // At most 30000 draws per language, so a list with few usable lines ends the loop and
        // fails the count check below. A word may be drawn twice, which does no harm because
        // results are matched by index.
        for (size_t tries = 0; taken < kWords && tries < 100 * kWords; ++tries) {
            const size_t line = std::uniform_int_distribution<size_t>(0, starts.size() - 2)(draw);
            const std::string word = text.substr(starts[line], starts[line + 1] - 1 - starts[line]);
            // Whole words of letters only: no apostrophes, hyphens or digits.
            const auto cs = chars(word);
            if (cs.size() < 4 || !std::all_of(cs.begin(), cs.end(), [](char32_t c) { return unicode::is_alphabetic(c); }))
                continue;
            ++taken;
            auto points = pattern_points(*set, cs);
            ASSERT_TRUE(points) << "dictionary " << l.dictionary << " missing";
            input += std::string("/usr/share/hyphen/") + l.dictionary + "\t" + word + "\n";
            ours.emplace_back(word, join(*points));
        }
        ASSERT_EQ(taken, kWords) << l.list;
    }
    const std::string file = fonts::testing::test_font_folder(ZVP_TEST_OUTPUT) + "/../pyphen-lists.txt";
    std::ofstream(file) << input;
    std::istringstream theirs(
        fonts::testing::run_command("/usr/bin/python3 " + shell_quote(ZVP_TESTDATA "/pyphen_points.py") + " < " +
                                    shell_quote(file)));
    size_t i = 0, compared = 0;
    for (std::string line; std::getline(theirs, line); ++i) {
        ASSERT_LT(i, ours.size());
        const auto tab = line.find('\t');
        const std::string rest = line.substr(tab + 1);
        const auto second = rest.find('\t');
        EXPECT_EQ(line.substr(0, tab), ours[i].first);
        // The word and its order have already been checked, and i still advances, so skipping here
        // does not shift the pairing.
        if (second != std::string::npos)
            continue;  // a point that changes the letters
        EXPECT_EQ(ours[i].second, rest) << ours[i].first;
        ++compared;
    }
    EXPECT_EQ(i, ours.size());
    // Keeps the test from passing when nearly everything was skipped: of 7 * 300 = 2100 words, at
    // least 1890 must really be compared.
    EXPECT_GE(compared, ours.size() * 9 / 10);
}

// Positions count characters, so {2, 4} reads ca-ra-mel, and {3} in the word ending in a two-byte
// letter reads ast-m\xc4\x83. Words with nothing to divide must give an empty list, not none,
// which would mean an unsupported language.
TEST(Hyphenation, RomanianRules) {
    struct Case {
        const char* word;
        std::vector<uint32_t> points;
    } cases[] = {
        {"caramel", {2, 4}}, {"fabrica", {2, 5}}, {"carte", {3}},  {"sculptor", {5}},   {"astm\xc4\x83", {3}},
        {"monstru", {3}},    {"chemare", {3, 5}}, {"poezie", {3}}, {"CARAMEL", {2, 4}}, {"", {}},
        {"str", {}},         {"a", {}},
    };
    model::HyphenationContext context;
    for (const auto& c : cases)
        EXPECT_EQ(*hyphenation_points(chars(c.word), "ro", context), c.points) << c.word;
}

TEST(Hyphenation, LanguagesAndExceptions) {
    model::HyphenationContext context;
    // Codes match exactly: a three-letter code gives none even when it begins with a supported
    // one.
    EXPECT_FALSE(hyphenation_points(chars("table"), "eng", context));
    EXPECT_FALSE(hyphenation_points(chars("table"), "e", context));
    EXPECT_FALSE(hyphenation_points(chars("caramel"), "ron", context));
    EXPECT_TRUE(hyphenation_points(chars("table"), "en", context));
    // Because codes match exactly, a tag like this reaches the Romanian rules only once it is
    // reduced to its lower-case language part.
    EXPECT_EQ(model::language_subtag("RO-md"), "ro");
    // Keys hold the lower-case word, and the lookup lower-cases its input, so "Table" finds this
    // entry. Exceptions are consulted before the patterns, so the stored list comes back
    // unchanged.
    context.exceptions[{"en", "table"}] = {1};
    EXPECT_EQ(*hyphenation_points(chars("Table"), "en", context), std::vector<uint32_t>{1});
}

// Hungarian long digraphs divide with a change of spelling (asz-szony); a plain break inside the
// doubled letters would misspell the word, so no point is offered there.
TEST(Hyphenation, HungarianLongDigraphsAreNotSplitPlainly) {
    model::HyphenationContext context;
    struct Case {
        const char* word;
        uint32_t first_s;  // index of the doubled s
    } cases[] = {{"asszony", 1}, {"hossz\xc3\xba", 2}, {"vissza", 2}, {"\xc3\xb6sszek\xc3\xb6ttet\xc3\xa9s", 1}};
    for (const auto& c : cases) {
        auto points = hyphenation_points(chars(c.word), "hu", context);
        ASSERT_TRUE(points) << c.word;
        // For asszony first_s is 1, so 2 (as-szony) and 3 (ass-zony) are refused. Points before or
        // after the letter group are not restricted.
        for (uint32_t p : *points)
            EXPECT_TRUE(p != c.first_s + 1 && p != c.first_s + 2) << c.word << " at " << p;
    }
}

TEST(Hyphenation, HostileWordsGetNoPoints) {
    // Far above the 256-character limit, so the word is turned away before any pattern lookup,
    // with an empty list as the result.
    std::vector<char32_t> long_word(5000, U'a');
    EXPECT_TRUE(pattern_points(PatternSet::English, long_word)->empty());
    // Characters outside ISO 8859-1 cannot be looked up in the German dictionary.
    EXPECT_TRUE(pattern_points(PatternSet::German, chars("Stra\xc5\x9f"
                                                         "e"))
                    ->empty());
    EXPECT_TRUE(pattern_points(PatternSet::English, chars(""))->empty());
    // The explicit length keeps the zero byte, where a plain literal would end at it. Three
    // characters have only the inner positions 1 and 2, hence at most two points.
    EXPECT_TRUE(pattern_points(PatternSet::English, chars(std::string("a\0b", 3)))->size() <= 2);
}

}  // namespace
}  // namespace text::hyphenation
