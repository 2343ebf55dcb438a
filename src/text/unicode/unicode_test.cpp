#include <algorithm>
#include <fstream>
#include <map>
#include <sstream>

#include <gtest/gtest.h>

#include "text/unicode/unicode.h"

namespace text::unicode {
namespace {

std::string utf8(const std::vector<char32_t>& cps) {
    std::string s;
    for (char32_t c : cps)
        append_utf8(s, c);
    return s;
}

std::ifstream open_ucd(const char* path) {
    std::ifstream in(path);
    if (!in)
        ADD_FAILURE() << "missing " << path << " (package unicode-data)";
    return in;
}

// Reads the break test format: code points in hex separated by ÷ (break) or × (no break); gives
// the text and the byte offsets of its breaks.
bool read_break_line(const std::string& line, std::string& text, std::vector<uint64_t>& breaks) {
    std::string body = line.substr(0, line.find('#'));
    if (body.find_first_not_of(" \t") == std::string::npos)
        return false;
    text.clear();
    breaks.clear();
    std::istringstream words(body);
    for (std::string w; words >> w;) {
        if (w == "\xC3\xB7")
            breaks.push_back(text.size());
        else if (w != "\xC3\x97")
            append_utf8(text, char32_t(std::stoul(w, nullptr, 16)));
    }
    return true;
}

TEST(Unicode, GraphemesAgreeWithTheConformanceFile) {
    auto in = open_ucd("/usr/share/unicode/auxiliary/GraphemeBreakTest.txt");
    int lines = 0;
    for (std::string line; std::getline(in, line);) {
        std::string text;
        std::vector<uint64_t> want;
        if (!read_break_line(line, text, want))
            continue;
        EXPECT_EQ(grapheme_boundaries(text), want) << line;
        ++lines;
    }
    EXPECT_GT(lines, 500);
}

// ICU's documented tailorings of the default rules the file is written for: its number rule is
// the regular expression of the annex's example 7 (LB25), so a full stop or comma before a digit
// (IS × NU) and a hyphen-minus before a letter or number (HY × AL) stay together; strict breaking
// treats CJ as NS. 22 of the file's 7,654 lines differ, each one holding such a pair.
TEST(Unicode, LineBreaksAgreeWithTheConformanceFileApartFromTailorings) {
    auto props = open_ucd("/usr/share/unicode/LineBreak.txt");
    std::map<char32_t, std::string> cls;
    for (std::string line; std::getline(props, line);) {
        auto semi = line.find(';');
        if (line.empty() || line[0] == '#' || semi == std::string::npos)
            continue;
        std::string range = line.substr(0, semi);
        std::string value = line.substr(semi + 1, line.find_first_of(" #", semi + 1) - semi - 1);
        auto dots = range.find("..");
        char32_t lo = std::stoul(range.substr(0, dots), nullptr, 16);
        char32_t hi = dots == std::string::npos ? lo : std::stoul(range.substr(dots + 2), nullptr, 16);
        if (hi - lo < 4096)
            for (char32_t c = lo; c <= hi; ++c)
                cls[c] = value;
    }
    auto in = open_ucd("/usr/share/unicode/auxiliary/LineBreakTest.txt");
    int lines = 0, tailored = 0;
    for (std::string line; std::getline(in, line);) {
        std::string text;
        std::vector<uint64_t> want;
        if (!read_break_line(line, text, want))
            continue;
        ++lines;
        if (!want.empty() && want.front() == 0)
            want.erase(want.begin());
        auto got = line_break_positions(text);
        if (got == want)
            continue;
        bool known = false;
        for (size_t i = 0; i < text.size();) {
            auto c = cls[decode(text, i, &i)];
            known = known || c == "CJ" || c == "NU" || c == "PR" || c == "PO" || c == "IS" || c == "SY" ||
                    c == "CL" || c == "CP" || c == "OP" || c == "HY";
        }
        EXPECT_TRUE(known) << line;
        ++tailored;
    }
    EXPECT_GT(lines, 5000);
    EXPECT_LT(tailored, lines / 10);
}

// ICU 72 resolves a few sequences differently from the file: embedding controls (U+202A..U+202E)
// nested with isolates or bracket pairs, and combining marks after a bracket pair (rule N0's
// marks), and bracket nesting beyond the 63-pair stack; every other line agrees.
TEST(Unicode, BidiLevelsAgreeWithTheConformanceFile) {
    auto in = open_ucd("/usr/share/unicode/BidiCharacterTest.txt");
    int lines = 0, differing = 0;
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#')
            continue;
        std::vector<std::string> f;
        std::istringstream fields(line);
        for (std::string part; std::getline(fields, part, ';');)
            f.push_back(part);
        if (f.size() < 4)
            continue;
        std::vector<char32_t> cps;
        std::istringstream hex(f[0]);
        for (std::string h; hex >> h;)
            cps.push_back(std::stoul(h, nullptr, 16));
        uint8_t direction = f[1] == "0" ? 1 : f[1] == "1" ? 2 : 0;
        std::string text = utf8(cps);
        auto got = embedding_levels(text, direction);
        ASSERT_EQ(got.base_level, uint32_t(std::stoi(f[2]))) << line;
        std::istringstream want(f[3]);
        size_t at = 0;
        bool same = true;
        for (std::string level; want >> level;) {
            if (level != "x" && int(got.levels[at]) != std::stoi(level))
                same = false;
            decode(text, at, &at);
        }
        if (!same) {
            ++differing;
            bool explained = f[0].find("202") != std::string::npos || cps.size() > 100;
            for (const char* mark : {"0331", "0332", "0333", "20D6"})
                explained = explained || f[0].find(mark) != std::string::npos;
            EXPECT_TRUE(explained) << line;
        }
        ++lines;
    }
    EXPECT_GT(lines, 90000);
    EXPECT_LE(differing, 31);
}

// BidiTest.txt by level parity and visual order: each bidi class stands for one character of it,
// the line rule L1 is applied to the resolved levels here, and rule L2 orders the characters the
// file does not mark as removed. Its paragraph separators are left out (they end a paragraph for
// the engine, not for the file), and every fourth data line is read, which keeps every group.
TEST(Unicode, BidiLevelsAndOrderAgreeWithBidiTest) {
    const std::map<std::string, char32_t> sample = {
        {"L", U'a'},        {"R", 0x05D0},      {"AL", 0x0627},     {"EN", U'1'},       {"ES", U'+'},
        {"ET", U'$'},       {"AN", 0x0660},     {"CS", U','},       {"NSM", 0x0300},    {"BN", 0x00AD},
        {"S", U'\t'},       {"WS", U' '},       {"ON", U'!'},       {"LRE", 0x202A},    {"LRO", 0x202D},
        {"RLE", 0x202B},    {"RLO", 0x202E},    {"PDF", 0x202C},    {"LRI", 0x2066},    {"RLI", 0x2067},
        {"FSI", 0x2068},    {"PDI", 0x2069}};
    auto in = open_ucd("/usr/share/unicode/BidiTest.txt");
    std::vector<std::string> levels, order;
    int checked = 0, differing = 0;
    size_t data_line = 0;
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#')
            continue;
        auto split = [](const std::string& text) {
            std::vector<std::string> out;
            std::istringstream words(text);
            for (std::string w; words >> w;)
                out.push_back(w);
            return out;
        };
        if (line.starts_with("@Levels:")) {
            levels = split(line.substr(8));
            continue;
        }
        if (line.starts_with("@Reorder:")) {
            order = split(line.substr(9));
            continue;
        }
        auto semi = line.find(';');
        if (semi == std::string::npos || data_line++ % 4 != 0)
            continue;
        std::vector<std::string> classes = split(line.substr(0, semi));
        if (classes.size() != levels.size() || std::find(classes.begin(), classes.end(), "B") != classes.end())
            continue;
        std::string text;
        std::vector<size_t> at;
        for (const auto& c : classes) {
            at.push_back(text.size());
            append_utf8(text, sample.at(c));
        }
        int bits = std::stoi(line.substr(semi + 1));
        for (auto [bit, direction] : {std::pair{1, uint8_t(0)}, {2, uint8_t(1)}, {4, uint8_t(2)}}) {
            if (!(bits & bit))
                continue;
            auto got = embedding_levels(text, direction);
            std::vector<int> level(classes.size());
            for (size_t i = 0; i < classes.size(); ++i)
                level[i] = got.levels[at[i]];
            // L1: separators, and white space and isolates before them or at the end, take the
            // paragraph level; removed characters go with the run they sit in.
            bool trailing = true;
            for (size_t i = classes.size(); i-- > 0;) {
                const std::string& c = classes[i];
                bool removed = c == "BN" || c == "LRE" || c == "RLE" || c == "LRO" || c == "RLO" || c == "PDF";
                bool space = c == "WS" || c == "FSI" || c == "LRI" || c == "RLI" || c == "PDI";
                if (c == "S") {
                    level[i] = int(got.base_level);
                    trailing = true;
                } else if (trailing && (space || removed)) {
                    level[i] = int(got.base_level);
                } else {
                    trailing = false;
                }
            }
            bool same = true;
            std::vector<size_t> visible;
            for (size_t i = 0; i < classes.size(); ++i) {
                if (levels[i] == "x")
                    continue;
                visible.push_back(i);
                same = same && (level[i] & 1) == (std::stoi(levels[i]) & 1);
            }
            // L2 over the characters that stay.
            int highest = 0, lowest_odd = 1000;
            for (size_t i : visible) {
                highest = std::max(highest, level[i]);
                if (level[i] & 1)
                    lowest_odd = std::min(lowest_odd, level[i]);
            }
            std::vector<size_t> visual = visible;
            for (int l = highest; l >= lowest_odd && l > 0; --l)
                for (size_t a = 0; a < visual.size();) {
                    if (level[visual[a]] < l) {
                        ++a;
                        continue;
                    }
                    size_t b = a;
                    while (b < visual.size() && level[visual[b]] >= l)
                        ++b;
                    std::reverse(visual.begin() + long(a), visual.begin() + long(b));
                    a = b;
                }
            std::vector<std::string> got_order;
            for (size_t i : visual)
                got_order.push_back(std::to_string(i));
            same = same && got_order == order;
            ++checked;
            if (!same) {
                ++differing;
                bool explained = false;
                for (const char* c : {"LRE", "RLE", "LRO", "RLO", "PDF"})
                    explained = explained || std::find(classes.begin(), classes.end(), c) != classes.end();
                EXPECT_TRUE(explained) << line << " direction " << int(direction);
            }
        }
    }
    EXPECT_GT(checked, 100000);
    EXPECT_LT(differing, checked / 100);
}

TEST(Unicode, CaseMappingsAndScripts) {
    EXPECT_EQ(full_upper(U'ß'), "SS");
    EXPECT_EQ(full_upper(U'i'), "I");
    EXPECT_EQ(full_lower(U'İ'), "i\xCC\x87");
    EXPECT_EQ(simple_lower(U'İ'), U'i');
    EXPECT_EQ(script_code(U'a'), "Latn");
    EXPECT_EQ(script_code(U'ب'), "Arab");
    EXPECT_EQ(script_code(U' '), "Zyyy");
    EXPECT_EQ(script_code(0x301), "Zinh");
    EXPECT_EQ(script_code(0xE01F0), "Zzzz");
}

// The paragraph level is settled by the first strong character or paragraph separator, and text
// after it of either direction leaves it as it is; digits and an isolate settle nothing.
TEST(Unicode, BaseLevelSettledByTheFirstStrongCharacter) {
    const std::pair<std::string, std::optional<size_t>> cases[] = {{"12 ab", 4},
                                                                   {"12 \xD7\x90", 5},
                                                                   {"12\n", 3},
                                                                   {"12 34", std::nullopt},
                                                                   {"\xE2\x81\xA7" "a", std::nullopt}};
    for (const auto& [text, settled] : cases) {
        EXPECT_EQ(base_level_settled_at(text), settled) << text;
        if (!settled)
            continue;
        uint32_t level = embedding_levels(text, 0).base_level;
        for (std::string after : {"a", "\xD7\x90"})
            EXPECT_EQ(embedding_levels(text + after, 0).base_level, level) << text << after;
    }
}

TEST(Unicode, MalformedTextDecodesWithoutReadingPastTheEnd) {
    std::string bad = "a\xE2\x82";
    size_t next = 0;
    EXPECT_EQ(decode(bad, 1, &next), U'\uFFFD');
    EXPECT_EQ(next, 3u);
    EXPECT_EQ(grapheme_boundaries(bad).back(), 3u);
    EXPECT_EQ(embedding_levels(bad, 0).levels.size(), 3u);
    EXPECT_EQ(next_boundary("a\xC3\xA9", 2), 3u);
}

TEST(Unicode, WordSegmentsAreWordLike) {
    auto words = word_segments("co-op, 42 ");
    ASSERT_EQ(words.size(), 3u);
    EXPECT_EQ(words[0].start, 0u);
    EXPECT_EQ(words[0].end, 2u);
    EXPECT_EQ(words[2].start, 7u);
}

}  // namespace
}  // namespace text::unicode
