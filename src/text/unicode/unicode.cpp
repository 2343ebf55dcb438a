/*
 * Adapts ICU to UTF-8 text addressed by byte offset. Segmentation clones a shared break iterator,
 * points it at the caller's bytes and collects the offsets where it stops. Property lookups go
 * straight to ICU, case mappings pass through small UTF-16 buffers, and bidi levels are computed
 * on a UTF-16 copy and spread back over the bytes. Loops over characters advance through decode,
 * so malformed bytes still move the offset forward.
 */
#include "text/unicode/unicode.h"

#include <unicode/brkiter.h>
#include <unicode/ubidi.h>
#include <unicode/ubrk.h>
#include <unicode/uchar.h>
#include <unicode/uscript.h>
#include <unicode/ustring.h>
#include <unicode/utext.h>
#include <unicode/utf8.h>

#include <memory>

#include "common/fatal.h"

namespace text::unicode {
namespace {

// A break iterator made once per process and cloned per use: iterators keep their position, so
// one instance cannot serve two callers at a time.
class SharedBreaker {
  public:
    SharedBreaker(UBreakIteratorType type, const char* locale) {
        UErrorCode status = U_ZERO_ERROR;
        prototype_ = ubrk_open(type, locale, nullptr, 0, &status);
        if (U_FAILURE(status))
            common::fatal("the text segmenters could not be created");
    }

    struct Use {
        UBreakIterator* iterator = nullptr;
        UText* text = nullptr;
        // The iterator goes before the text it reads. A copied Use would close both handles twice,
        // so it is handed out through a unique_ptr.
        ~Use() {
            ubrk_close(iterator);
            utext_close(text);
        }
    };

    // The UText refers to the caller's bytes without copying them, so the text must outlive the
    // returned Use. ICU calls do nothing once status holds a failure, so the single check at the
    // end covers all three.
    std::unique_ptr<Use> over(std::string_view text) const {
        auto use = std::make_unique<Use>();
        UErrorCode status = U_ZERO_ERROR;
        use->iterator = ubrk_clone(prototype_, &status);
        use->text = utext_openUTF8(nullptr, text.data(), int64_t(text.size()), &status);
        ubrk_setUText(use->iterator, use->text, &status);
        if (U_FAILURE(status))
            common::fatal("a text segmenter could not be used");
        return use;
    }

  private:
    UBreakIterator* prototype_ = nullptr;
};

const SharedBreaker& graphemes() {
    static const SharedBreaker b(UBRK_CHARACTER, "");
    return b;
}
const SharedBreaker& lines() {
    static const SharedBreaker b(UBRK_LINE, "und@lb=strict");
    return b;
}
const SharedBreaker& words() {
    static const SharedBreaker b(UBRK_WORD, "");
    return b;
}

std::string from_utf16(const UChar* s, int32_t n) {
    std::string out;
    for (int32_t i = 0; i < n;) {
        UChar32 c;
        U16_NEXT(s, i, n, c);
        append_utf8(out, char32_t(c));
    }
    return out;
}

}  // namespace

// at must be below the text size, since U8_NEXT reads the first byte unchecked, and sizes must fit
// an int32_t. It is taken by value, so a loop can pass its own index as both at and next.
char32_t decode(std::string_view text, size_t at, size_t* next) {
    int32_t i = int32_t(at);
    UChar32 c;
    U8_NEXT(reinterpret_cast<const uint8_t*>(text.data()), i, int32_t(text.size()), c);
    if (next)
        *next = size_t(i);
    return c < 0 ? U'\uFFFD' : char32_t(c);
}

void append_utf8(std::string& out, char32_t c) {
    uint8_t buf[4];
    int32_t n = 0;
    UBool error = false;
    U8_APPEND(buf, n, 4, UChar32(c), error);
    if (error) {
        out += "\xEF\xBF\xBD";
        return;
    }
    out.append(reinterpret_cast<char*>(buf), size_t(n));
}

// Continuation bytes have the form 10xxxxxx, which the mask tests: in "a\xC3\xA9" offset 2 holds
// A9, so the result is 3. An offset past the end comes back as the text size.
size_t next_boundary(std::string_view text, size_t at) {
    while (at < text.size() && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80)
        ++at;
    return std::min(at, text.size());
}

size_t character_count(std::string_view text) {
    size_t n = 0;
    for (size_t i = 0; i < text.size(); ++n)
        decode(text, i, &i);
    return n;
}

// Offsets rise strictly: the leading 0 is already there, so the iterator's own first stop is
// dropped. Empty text gives just {0}.
std::vector<uint64_t> grapheme_boundaries(std::string_view text) {
    std::vector<uint64_t> out = {0};
    if (text.empty())
        return out;
    auto use = graphemes().over(text);
    for (int32_t p = ubrk_first(use->iterator); p != UBRK_DONE; p = ubrk_next(use->iterator))
        if (uint64_t(p) > out.back())
            out.push_back(uint64_t(p));
    if (out.back() != text.size())
        out.push_back(text.size());
    return out;
}

std::vector<uint64_t> line_break_positions(std::string_view text) {
    std::vector<uint64_t> out;
    if (text.empty())
        return out;
    auto use = lines().over(text);
    for (int32_t p = ubrk_first(use->iterator); p != UBRK_DONE; p = ubrk_next(use->iterator))
        if (p > 0)
            out.push_back(uint64_t(p));
    return out;
}

std::vector<WordSegment> word_segments(std::string_view text) {
    std::vector<WordSegment> out;
    if (text.empty())
        return out;
    auto use = words().over(text);
    int32_t start = ubrk_first(use->iterator);
    for (int32_t end = ubrk_next(use->iterator); end != UBRK_DONE;
         start = end, end = ubrk_next(use->iterator)) {
        // The rule status belongs to the segment ending at the current boundary, so it is read
        // after ubrk_next. Values below UBRK_WORD_NONE_LIMIT mark spaces and punctuation: "co-op,
        // 42 " keeps 0-2, 3-5 and 7-9.
        int32_t status = ubrk_getRuleStatus(use->iterator);
        if (status >= UBRK_WORD_NONE_LIMIT)
            out.push_back({uint64_t(start), uint64_t(end)});
    }
    return out;
}

std::string script_code(char32_t c) {
    if (c > 0xE01EF)
        return "Zzzz";
    UErrorCode status = U_ZERO_ERROR;
    UScriptCode script = uscript_getScript(UChar32(c), &status);
    const char* name = U_SUCCESS(status) ? uscript_getShortName(script) : nullptr;
    return name ? name : "Zzzz";
}

// "Latn" packs to 0x6E74614C. A shorter code leaves the upper bytes zero, and the unsigned char
// cast keeps bytes above 0x7F from sign-extending into them.
uint32_t script_tag(std::string_view code) {
    uint32_t tag = 0;
    for (size_t i = 0; i < 4 && i < code.size(); ++i)
        tag |= uint32_t(static_cast<unsigned char>(code[i])) << (8 * i);
    return tag;
}

uint8_t combining_class(char32_t c) {
    return u_getCombiningClass(UChar32(c));
}

bool is_white_space(char32_t c) {
    return u_hasBinaryProperty(UChar32(c), UCHAR_WHITE_SPACE);
}
bool is_lowercase(char32_t c) {
    return u_hasBinaryProperty(UChar32(c), UCHAR_LOWERCASE);
}
bool is_uppercase(char32_t c) {
    return u_hasBinaryProperty(UChar32(c), UCHAR_UPPERCASE);
}
bool is_alphabetic(char32_t c) {
    return u_hasBinaryProperty(UChar32(c), UCHAR_ALPHABETIC);
}

namespace {

// One character through an ICU full case mapping of the root locale.
template <typename Map>
std::string map_case(char32_t c, Map map) {
    UChar in[2], out[8];
    int32_t n = 0;
    U16_APPEND_UNSAFE(in, n, UChar32(c));
    UErrorCode status = U_ZERO_ERROR;
    int32_t len = map(out, 8, in, n, "", &status);
    // A buffer overflow counts as a failure too, so out is not read past its eight units; the
    // character then comes back unmapped.
    if (U_FAILURE(status))
        return from_utf16(in, n);
    return from_utf16(out, len);
}

}  // namespace

std::string full_upper(char32_t c) {
    return map_case(c, u_strToUpper);
}
std::string full_lower(char32_t c) {
    return map_case(c, u_strToLower);
}

char32_t simple_lower(char32_t c) {
    return char32_t(u_tolower(UChar32(c)));
}

// decode has already moved i past the character when a case returns, so "12 ab" gives 4. An
// isolate ends the search because the first-strong rule skips to its matching end, which later
// text may still supply.
std::optional<size_t> base_level_settled_at(std::string_view text) {
    for (size_t i = 0; i < text.size();) {
        switch (u_charDirection(UChar32(decode(text, i, &i)))) {
            case U_LEFT_TO_RIGHT:
            case U_RIGHT_TO_LEFT:
            case U_RIGHT_TO_LEFT_ARABIC:
            case U_BLOCK_SEPARATOR:
                return i;
            case U_LEFT_TO_RIGHT_ISOLATE:
            case U_RIGHT_TO_LEFT_ISOLATE:
            case U_FIRST_STRONG_ISOLATE:
                return std::nullopt;
            default:
                break;
        }
    }
    return std::nullopt;
}

BidiLevels embedding_levels(std::string_view text, uint8_t base_direction) {
    BidiLevels out;
    out.levels.assign(text.size(), 0);
    if (text.empty()) {
        out.base_level = base_direction == 2 ? 1 : 0;
        return out;
    }
    std::u16string utf16;
    std::vector<size_t> unit_byte;  // byte offset of each UTF-16 unit's character
    for (size_t i = 0; i < text.size();) {
        size_t start = i;
        char32_t c = decode(text, i, &i);
        UChar units[2];
        int32_t n = 0;
        U16_APPEND_UNSAFE(units, n, UChar32(c));
        for (int32_t k = 0; k < n; ++k) {
            utf16.push_back(units[k]);
            unit_byte.push_back(start);
        }
    }
    UErrorCode status = U_ZERO_ERROR;
    UBiDi* bidi = ubidi_openSized(int32_t(utf16.size()), 0, &status);
    UBiDiLevel para = base_direction == 0 ? UBIDI_DEFAULT_LTR : base_direction == 2 ? 1 : 0;
    // ubidi_setPara keeps a pointer to the text, so utf16 must stay unchanged until ubidi_close.
    ubidi_setPara(bidi, reinterpret_cast<const UChar*>(utf16.data()), int32_t(utf16.size()), para, nullptr,
                  &status);
    const UBiDiLevel* levels = U_SUCCESS(status) ? ubidi_getLevels(bidi, &status) : nullptr;
    if (U_FAILURE(status) || !levels) {
        ubidi_close(bidi);
        out.base_level = base_direction == 2 ? 1 : 0;
        return out;
    }
    UBiDiLevel first_para_level = 0;
    ubidi_getParagraphByIndex(bidi, 0, nullptr, nullptr, &first_para_level, &status);
    if (U_SUCCESS(status))
        out.base_level = first_para_level;
    // Both units of a surrogate pair share one start, so the first fills an empty range and the
    // second fills the character's bytes: U+1F600 alone gives unit_byte {0, 0}, and unit 1 covers
    // bytes 0 to 3.
    for (size_t u = 0; u < utf16.size(); ++u) {
        size_t begin = unit_byte[u];
        size_t end = u + 1 < utf16.size() ? unit_byte[u + 1] : text.size();
        for (size_t b = begin; b < end; ++b)
            out.levels[b] = levels[u];
    }
    // levels points into memory owned by bidi, so closing waits for the copy.
    ubidi_close(bidi);
    return out;
}

}  // namespace text::unicode
