#include <iconv.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <string>
#include <unordered_map>

#include "text/hyphenation/hyphenation.h"
#include "text/unicode/unicode.h"

namespace text::hyphenation {
namespace {

constexpr const char* kDictionaries[] = {
    "hyph_cs_CZ.dic", "hyph_nl_NL.dic", "hyph_en_US.dic", "hyph_fr.dic",    "hyph_de_DE.dic",
    "hyph_hu_HU.dic", "hyph_it_IT.dic", "hyph_pl_PL.dic", "hyph_sk_SK.dic", "hyph_es_ES.dic",
};

// Words longer than this are never divided by patterns; it bounds the work of a hostile word.
constexpr size_t kMaxWordCharacters = 256;

// The standard patterns of one dictionary: letters (with "." for a word edge) to the values
// between and around them, as Liang's algorithm reads them.
struct Dictionary {
    bool loaded = false;
    std::string charset;  // the first line of the file: "UTF-8", "ISO8859-1", "ISO8859-2"
    struct Hash {
        using is_transparent = void;
        size_t operator()(std::u32string_view s) const { return std::hash<std::u32string_view>{}(s); }
    };
    std::unordered_map<std::u32string, std::vector<uint8_t>, Hash, std::equal_to<>> patterns;
    size_t longest = 0;
};

// `cd` converts from the dictionary's 8-bit set; none for UTF-8.
std::u32string decode_line(const std::string& line, iconv_t cd) {
    std::u32string out;
    if (cd == iconv_t(-1)) {
        for (size_t i = 0; i < line.size();)
            out.push_back(unicode::decode(line, i, &i));
        return out;
    }
    std::string in = line;
    std::vector<char> buf(in.size() * 4 + 4);
    char* ip = in.data();
    char* op = buf.data();
    size_t il = in.size(), ol = buf.size();
    iconv(cd, &ip, &il, &op, &ol);
    for (char* p = buf.data(); p + 4 <= op; p += 4)
        out.push_back(char32_t(uint8_t(p[0]) | uint8_t(p[1]) << 8 | uint8_t(p[2]) << 16 |
                               uint32_t(uint8_t(p[3])) << 24));
    return out;
}

void add_pattern(Dictionary& d, const std::u32string& pattern) {
    std::u32string letters;
    std::vector<uint8_t> values(1, 0);
    for (size_t i = 0; i < pattern.size(); ++i) {
        char32_t c = pattern[i];
        // ^^hh stands for the character with that hexadecimal code.
        if (c == '^' && i + 3 < pattern.size() + 0 && pattern[i + 1] == '^') {
            std::string hex = {char(pattern[i + 2]), char(pattern[i + 3])};
            c = char32_t(std::strtoul(hex.c_str(), nullptr, 16));
            i += 3;
        }
        if (c >= '0' && c <= '9') {
            values.back() = uint8_t(c - '0');
        } else {
            letters.push_back(c);
            values.push_back(0);
        }
    }
    if (letters.empty() || *std::max_element(values.begin(), values.end()) == 0)
        return;
    d.longest = std::max(d.longest, letters.size());
    d.patterns[letters] = std::move(values);
}

// Loaded once per process on first use and only read afterwards. Every level of a dictionary
// with compound levels adds its patterns; replacement patterns ("ff/f=f") are left out, since a
// point that changes the letters has no place in syllables that concatenate to the word.
const Dictionary& dictionary(PatternSet set) {
    static std::array<Dictionary, 10> loaded;
    static std::array<std::once_flag, 10> once;
    size_t i = size_t(set);
    std::call_once(once[i], [&] {
        Dictionary& d = loaded[i];
        std::ifstream in(std::string("/usr/share/hyphen/") + kDictionaries[i]);
        std::string line;
        if (!in || !std::getline(in, line))
            return;
        auto trim = [](std::string& t) {
            while (!t.empty() && (t.back() == '\r' || t.back() == ' ' || t.back() == '\t'))
                t.pop_back();
            size_t lead = t.find_first_not_of(" \t");
            t.erase(0, lead == std::string::npos ? t.size() : lead);
        };
        trim(line);
        d.charset = line;
        iconv_t cd = d.charset == "UTF-8" ? iconv_t(-1) : iconv_open("UTF-32LE", d.charset.c_str());
        if (d.charset != "UTF-8" && cd == iconv_t(-1))
            return;
        while (std::getline(in, line)) {
            trim(line);
            if (line.empty() || line[0] == '%' || line[0] == '#' || line.find('/') != std::string::npos)
                continue;
            bool keyword = false;
            for (const char* k : {"LEFTHYPHENMIN", "RIGHTHYPHENMIN", "COMPOUNDLEFTHYPHENMIN",
                                  "COMPOUNDRIGHTHYPHENMIN", "NEXTLEVEL", "NOHYPHEN"})
                keyword = keyword || line.starts_with(k);
            if (!keyword)
                add_pattern(d, decode_line(line, cd));
        }
        if (cd != iconv_t(-1))
            iconv_close(cd);
        d.loaded = true;
    });
    return loaded[i];
}

// The word in the dictionary's character set with the byte at which each character starts, or
// none when the set cannot hold a character.
std::optional<std::string> encode(const std::string& charset, std::span<const char32_t> word,
                                  std::vector<size_t>& starts) {
    std::string out;
    if (charset == "UTF-8") {
        for (char32_t c : word) {
            starts.push_back(out.size());
            unicode::append_utf8(out, c);
        }
        return out;
    }
    iconv_t cd = iconv_open(charset.c_str(), "UTF-32LE");
    if (cd == iconv_t(-1))
        return std::nullopt;
    bool ok = true;
    for (char32_t c : word) {
        starts.push_back(out.size());
        char in[4] = {char(c & 0xFF), char(c >> 8 & 0xFF), char(c >> 16 & 0xFF), char(c >> 24)};
        char buf[8];
        char* ip = in;
        char* op = buf;
        size_t il = 4, ol = sizeof buf;
        if (iconv(cd, &ip, &il, &op, &ol) == size_t(-1) || op == buf) {
            ok = false;
            break;
        }
        out.append(buf, size_t(op - buf));
    }
    iconv_close(cd);
    if (!ok)
        return std::nullopt;
    return out;
}

}  // namespace

std::optional<PatternSet> pattern_language(std::string_view code) {
    static constexpr std::pair<std::string_view, PatternSet> table[] = {
        {"cs", PatternSet::Czech},   {"nl", PatternSet::Dutch},  {"en", PatternSet::English},
        {"fr", PatternSet::French},  {"de", PatternSet::German}, {"hu", PatternSet::Hungarian},
        {"it", PatternSet::Italian}, {"pl", PatternSet::Polish}, {"sk", PatternSet::Slovak},
        {"es", PatternSet::Spanish},
    };
    if (code.size() != 2)
        return std::nullopt;
    for (auto [name, set] : table)
        if (name == code)
            return set;
    return std::nullopt;
}

std::optional<std::vector<uint32_t>> pattern_points(PatternSet set, std::span<const char32_t> word) {
    const Dictionary& d = dictionary(set);
    if (!d.loaded)
        return std::nullopt;
    std::vector<uint32_t> out;
    if (word.size() < 2 || word.size() > kMaxWordCharacters)
        return out;
    // The dictionaries hold lower-case patterns: capitalised words are looked up in lower case,
    // one character for one so that positions stay character positions.
    std::u32string pointed = U".";
    for (char32_t c : word)
        pointed.push_back(unicode::simple_lower(c));
    pointed.push_back('.');
    std::vector<size_t> starts;
    if (!encode(d.charset, std::span<const char32_t>(pointed).subspan(1, word.size()), starts))
        return out;
    std::vector<uint8_t> values(pointed.size() + 1, 0);
    for (size_t i = 0; i < pointed.size(); ++i)
        for (size_t len = 1; len <= d.longest && i + len <= pointed.size(); ++len) {
            auto it = d.patterns.find(std::u32string_view(pointed).substr(i, len));
            if (it == d.patterns.end())
                continue;
            for (size_t k = 0; k < it->second.size(); ++k)
                values[i + k] = std::max(values[i + k], it->second[k]);
        }
    // Position k of the word sits before pointed character k + 1.
    for (size_t k = 1; k < word.size(); ++k)
        if (values[k + 1] & 1)
            out.push_back(uint32_t(k));
    return out;
}

std::optional<std::vector<uint32_t>> hyphenation_points(std::span<const char32_t> word,
                                                        std::string_view language,
                                                        const model::HyphenationContext& context) {
    if (!context.exceptions.empty()) {
        std::string lower;
        for (char32_t c : word)
            lower += unicode::full_lower(c);
        auto it = context.exceptions.find({std::string(language), lower});
        if (it != context.exceptions.end())
            return it->second;
    }
    if (language == "ro")
        return romanian_syllables(word);
    if (auto set = pattern_language(language))
        return pattern_points(*set, word);
    return std::nullopt;
}

}  // namespace text::hyphenation
