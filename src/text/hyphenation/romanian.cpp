/*
 * Finds the places where a Romanian word may be divided, as ascending indexes into the given code
 * points. The word is lowercased one code point for one, cut into units in which "ch" and "gh"
 * count as single consonants, then walked from one vowel group to the next. The number of
 * consonants between two groups, and sometimes which they are, decides where the break falls.
 */
#include <string>

#include "text/hyphenation/hyphenation.h"
#include "text/unicode/unicode.h"

namespace text::hyphenation {
namespace {

struct Unit {
    size_t start = 0;
    size_t length = 1;
    bool vowel = false;
};

// Must return exactly one code point, since break positions found in the lowered copy are used as
// positions in the caller's word. A longer lowercase mapping is therefore ignored.
char32_t romanian_lower(char32_t c) {
    if (c >= 'A' && c <= 'Z')
        return c + 32;
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7)
        return c + 32;
    if (c >= 0x100) {
        std::string lower = unicode::full_lower(c);
        size_t next = 0;
        char32_t single = unicode::decode(lower, 0, &next);
        if (next == lower.size())
            return single;
    }
    return c;
}

bool is_vowel(char32_t c) {
    return c == 'a' || c == 'e' || c == 'i' || c == 'o' || c == 'u' || c == 'y' || c == U'â' || c == U'î' ||
           c == U'ă';
}

bool stays_with_liquid(char32_t c) {
    return c == 'b' || c == 'c' || c == 'd' || c == 'f' || c == 'g' || c == 'h' || c == 'p' || c == 't' ||
           c == 'v';
}

}  // namespace

std::vector<uint32_t> romanian_syllables(std::span<const char32_t> word) {
    std::u32string w;
    for (char32_t c : word)
        w.push_back(romanian_lower(c));
    std::vector<Unit> units;
    for (size_t i = 0; i < w.size();) {
        if ((w[i] == 'c' || w[i] == 'g') && i + 1 < w.size() && w[i + 1] == 'h') {
            units.push_back({i, 2, false});
            i += 2;
        } else {
            units.push_back({i, 1, is_vowel(w[i])});
            i += 1;
        }
    }
    auto text_of = [&](const Unit& u) { return w.substr(u.start, u.length); };
    std::vector<uint32_t> out;
    size_t k = 0;
    while (k < units.size() && !units[k].vowel)
        ++k;
    while (k < units.size()) {
        // Adjacent vowels are never separated, so "aer" gets no break. Stopping on the last vowel
        // also guarantees at least one consonant before the next one, so c[0] exists.
        while (k + 1 < units.size() && units[k + 1].vowel)
            ++k;
        size_t first_consonant = k + 1, next_vowel = k + 1;
        while (next_vowel < units.size() && !units[next_vowel].vowel)
            ++next_vowel;
        if (next_vowel >= units.size())
            break;
        size_t n = next_vowel - first_consonant;
        const Unit* c = &units[first_consonant];
        size_t position;
        if (n == 1) {
            position = c[0].start;
        } else if (n == 2) {
            // "codru" breaks before "dr" at 2, "carte" between "r" and "t" at 3. The length test
            // keeps "ch" and "gh" from passing as plain c or g.
            bool keep = c[0].length == 1 && stays_with_liquid(w[c[0].start]) &&
                        (text_of(c[1]) == U"l" || text_of(c[1]) == U"r");
            position = keep ? c[0].start : c[1].start;
        } else if (n == 3) {
            std::u32string three = text_of(c[0]) + text_of(c[1]) + text_of(c[2]);
            bool after_second = false;
            for (const char32_t* t : {U"lpt", U"mpt", U"nct", U"ndv", U"rct", U"rtf", U"stm", U"mp\u021B",
                                      U"nc\u0219", U"nc\u021B"})
                after_second = after_second || three == t;
            // "sculptor" has "lpt", so it breaks at 5, before the "t".
            position = after_second ? c[2].start : c[1].start;
        } else {
            position = c[1].start;
        }
        out.push_back(uint32_t(position));
        k = next_vowel;
    }
    return out;
}

}  // namespace text::hyphenation
