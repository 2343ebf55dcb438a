/*
 * Turns JSON text into Value trees, or into the first error met with its byte offset, line and
 * column. Parser is a single-pass recursive descent over raw pointers; parse() runs one from the
 * start of the text and then insists that nothing but whitespace is left. Reader keeps just an
 * offset and a stack of open brackets, and makes a short-lived Parser at that offset for strings,
 * numbers and whole values, taking the position back on success. Its steps must come in order:
 * after begin_object() call next_key() and read one value per key until the key is empty, after
 * begin_array() do the same with next_element() until false, and call finish() last.
 */
#include "json/parse.h"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <cstring>
#include <limits>
#include <memory>
#include <optional>
#include <utility>

#include "common/fatal.h"
#include "common/quote.h"
#include "common/utf8.h"
#include "json/block.h"
#include "json/value_access.h"

namespace json {

namespace {

using EK = ParseError::Kind;

// The switch has no default, so a compiler can warn when a new kind is left out. Record has no
// fixed text because its message comes from whoever calls Reader::error() or error_at().
std::string_view message_of(EK kind) {
    switch (kind) {
        case EK::UnexpectedEnd:
            return "unexpected end of the text";
        case EK::ExpectedValue:
            return "expected a value";
        case EK::InvalidNumber:
            return "invalid number";
        case EK::NumberOutOfRange:
            return "number out of range";
        case EK::ControlCharacter:
            return "control character in a string";
        case EK::InvalidEscape:
            return "invalid escape in a string";
        case EK::InvalidUnicodeEscape:
            return "invalid \\u escape";
        case EK::LoneSurrogate:
            return "lone surrogate in a \\u escape";
        case EK::InvalidUtf8:
            return "invalid UTF-8 in a string";
        case EK::ExpectedColon:
            return "expected ':'";
        case EK::ExpectedCommaOrBracket:
            return "expected ',' or ']'";
        case EK::ExpectedCommaOrBrace:
            return "expected ',' or '}'";
        case EK::ExpectedKey:
            return "expected a string key";
        case EK::TrailingCharacters:
            return "trailing characters after the value";
        case EK::NestingLimit:
            return "nesting limit reached: arrays and objects nest at most 127 levels deep";
        case EK::DuplicateKey:
            return "duplicate key";
        case EK::ExpectedObject:
            return "expected '{'";
        case EK::ExpectedArray:
            return "expected '['";
        case EK::Record:
            return "";
    }
    return "";
}

// Finds the line by scanning the text again from its start, so parsing itself keeps no line count
// and only a failure pays for it.
ParseError make_error(std::string_view text, std::size_t offset, EK kind, std::string message) {
    // Reader::error_at() passes on an offset chosen by its caller; the clamp keeps the scan below
    // inside the text.
    if (offset > text.size())
        offset = text.size();
    ParseError e;
    e.kind = kind;
    e.message = std::move(message);
    e.offset = offset;
    std::size_t line_start = 0;
    std::size_t line = 1;
    for (std::size_t i = 0; i < offset; ++i) {
        if (text[i] == '\n') {
            ++line;
            line_start = i + 1;
        }
    }
    e.line = line;
    e.column = offset - line_start + 1;
    return e;
}

inline bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

// Multiplying kOnes by a byte value repeats it in all eight bytes: kOnes * 0x22 is
// 0x2222222222222222. kHighs picks the top bit of each byte.
constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
constexpr std::uint64_t kHighs = 0x8080808080808080ULL;

// True when any of the eight bytes is '"', '\\', a control character or not ASCII.
inline bool needs_attention(std::uint64_t w) {
    // The XOR turns a matching byte into zero, so both searches become a search for a zero byte.
    std::uint64_t quote = w ^ (kOnes * '"');
    std::uint64_t backslash = w ^ (kOnes * '\\');
    // Subtracting 1 from a zero byte borrows and sets its top bit, while ~quote drops bytes whose
    // top bit was set already. A borrow can also mark the byte above a real match, which does no
    // harm because the result is only tested for being nonzero.
    std::uint64_t zero_q = (quote - kOnes) & ~quote;
    std::uint64_t zero_b = (backslash - kOnes) & ~backslash;
    // The same borrow finds bytes under 0x20: 0x0a - 0x20 leaves 0xea with the top bit set, while
    // 0x20 - 0x20 leaves 0.
    std::uint64_t below_space = (w - kOnes * 0x20) & ~w;
    return ((zero_q | zero_b | below_space) & kHighs) != 0 || (w & kHighs) != 0;
}

// Length of the well-formed UTF-8 sequence at p (lead byte 0x80 or above), or 0.
inline std::size_t utf8_sequence(const char* p, const char* end) {
    const common::Utf8Char c = common::utf8_char_at(std::string_view(p, static_cast<std::size_t>(end - p)), 0);
    return c.valid ? c.length : 0;
}

// Most keys of one object differ in length or first byte; those are told apart without a call.
inline bool same_key(const std::string& a, std::string_view b) {
    // The order matters: with equal sizes and b not empty, a[0] and b[0] both exist. Two empty
    // keys are equal.
    return a.size() == b.size() &&
           (b.empty() || (a[0] == b[0] && std::memcmp(a.data(), b.data(), b.size()) == 0));
}

// Gives -1 for anything but a hex digit; read_hex4() tests for that before it converts to
// unsigned.
inline int hex_value(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Expects a code point up to 0x10ffff that is not a surrogate, which the escape handling ensures
// before calling. 0x20ac takes the three-byte branch and gives e2 82 ac.
void append_utf8(std::string& out, std::uint32_t cp) {
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xc0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3f)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xe0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3f)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3f)));
    } else {
        out.push_back(static_cast<char>(0xf0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3f)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3f)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3f)));
    }
}

// Builds a value in place of a null one (the parser's targets all start null), without the
// temporary and swap of an assignment.
template <class... Args>
inline void place(Value& out, Args&&... args) {
    std::destroy_at(&out);
    std::construct_at(&out, std::forward<Args>(args)...);
}

// The recursive-descent core shared by parse() and Reader. Recursion is bounded by the nesting
// limit. Functions answer false after recording the first error.
class Parser {
  public:
    // begin_ stays at the start of the whole text even when pos is further on, so offsets and line
    // numbers in errors are right for a Reader that starts in the middle.
    Parser(std::string_view text, std::size_t pos, ParseOptions options)
        : begin_(text.data()), p_(text.data() + pos), end_(text.data() + text.size()), options_(options) {}

    std::size_t pos() const { return static_cast<std::size_t>(p_ - begin_); }
    // Moves the error out, so take it once, after a function has answered false.
    ParseError take_error() { return std::move(error_); }
    std::string_view text() const { return {begin_, static_cast<std::size_t>(end_ - begin_)}; }

    void skip_ws() {
        while (p_ != end_ && (*p_ == ' ' || *p_ == '\n' || *p_ == '\r' || *p_ == '\t'))
            ++p_;
    }
    bool at_end() const { return p_ == end_; }
    char peek_char() const { return *p_; }
    void advance() { ++p_; }

    // Answers false in every case, so that a caller can record the error and leave with one return
    // statement.
    bool fail(EK kind, const char* at) { return fail(kind, at, std::string(message_of(kind))); }
    // The pointer must lie in the text or at its end, as the offset is its distance from begin_.
    bool fail(EK kind, const char* at, std::string message) {
        error_ = make_error(text(), static_cast<std::size_t>(at - begin_), kind, std::move(message));
        return false;
    }

    // depth: the number of arrays and objects already open around the value.
    bool parse_value(Value& out, int depth) {
        // Whitespace before a value is skipped here, so callers need not do it. Whitespace after
        // the value is left to them.
        skip_ws();
        if (p_ == end_)
            return fail(EK::UnexpectedEnd, p_);
        switch (*p_) {
            case '{':
                // The new container counts itself, so the outermost one has level 1 and its own
                // values are parsed with depth 1.
                return parse_object(out, depth + 1);
            case '[':
                return parse_array(out, depth + 1);
            case '"': {
                std::string_view s;
                if (!parse_string(s))
                    return false;
                place(out, s);
                return true;
            }
            case 't':
                if (!literal("true"))
                    return false;
                place(out, true);
                return true;
            case 'f':
                if (!literal("false"))
                    return false;
                place(out, false);
                return true;
            case 'n':
                if (!literal("null"))
                    return false;
                place(out);
                return true;
            default:
                if (*p_ == '-' || is_digit(*p_))
                    return parse_number(out);
                return fail(EK::ExpectedValue, p_);
        }
    }

    // Compares byte by byte to tell two errors apart: "tru" reports the end of the text at offset
    // 3, while "trux" reports a missing value at offset 0. What follows the word is not looked at;
    // "truex" passes here and the caller then stops at the x.
    bool literal(std::string_view word) {
        const char* start = p_;
        for (char c : word) {
            if (p_ == end_)
                return fail(EK::UnexpectedEnd, p_);
            if (*p_ != c)
                return fail(EK::ExpectedValue, start);
            ++p_;
        }
        return true;
    }

    // Called with p_ on the opening bracket, which it steps over. The limit is tested before p_
    // moves, so the error points at the bracket that is one level too deep.
    bool open_level(int level) {
        if (level >= kNestingLimit)
            return fail(EK::NestingLimit, p_);
        ++p_;
        return true;
    }

    // Elements are gathered on a stack shared by the whole parse and moved into their array once
    // it is complete, so each array is allocated once at its final size.
    bool parse_array(Value& out, int level) {
        if (!open_level(level))
            return false;
        skip_ws();
        if (p_ == end_)
            return fail(EK::UnexpectedEnd, p_);
        // An empty array is settled before the loop. Inside the loop a ']' right after a comma
        // goes to parse_value(), which refuses it, so "[1,]" is an error.
        if (*p_ == ']') {
            ++p_;
            place(out, Array());
            return true;
        }
        // Entries below the mark belong to enclosing arrays that are still open. In [1,[2,3]] the
        // inner array starts with mark 1, takes entries 1 and 2, and cuts the stack back to one
        // entry before the outer array pushes the finished inner one.
        const std::size_t mark = values_.size();
        for (;;) {
            Value element;
            // The element is parsed into a local because nested arrays push onto values_ meanwhile
            // and may reallocate it. A failure leaves entries behind on the stack, which is
            // acceptable because a Parser is dropped after its first error.
            if (!parse_value(element, level))
                return false;
            values_.push_back(std::move(element));
            skip_ws();
            if (p_ == end_)
                return fail(EK::UnexpectedEnd, p_);
            if (*p_ == ',') {
                ++p_;
                continue;
            }
            if (*p_ == ']') {
                ++p_;
                break;
            }
            return fail(EK::ExpectedCommaOrBracket, p_);
        }
        // The pointers are taken only now, when values_ has stopped growing for this array.
        place(out, ValueAccess::array_value(values_.data() + mark, values_.data() + values_.size()));
        // Cutting back to the mark restores the stack as the enclosing array left it; without this
        // the elements would turn up in that array too.
        values_.erase(values_.begin() + static_cast<std::ptrdiff_t>(mark), values_.end());
        return true;
    }

    bool parse_object(Value& out, int level) {
        if (!open_level(level))
            return false;
        skip_ws();
        if (p_ == end_)
            return fail(EK::UnexpectedEnd, p_);
        // The object is put in place before its members are known so they can be built inside it.
        // After a failure out therefore holds a partial object, which callers discard along with
        // the error.
        place(out, Object());
        if (*p_ == '}') {
            ++p_;
            return true;
        }
        // Members are parsed in place: while a member's value is parsed nothing else adds to this
        // object, so the member stays where it is. The object is reserved at the size of the last
        // one of its shape (its depth and first key), as documents repeat their records' shapes.
        Object& object = *ValueAccess::object(out);
        Object::Members& members = ValueAccess::members(object);
        // Set with the first key below. Empty objects have returned by now, so they record no
        // size, and the loop can only end normally after at least one member.
        std::size_t shape = 0;
        for (;;) {
            skip_ws();
            if (p_ == end_)
                return fail(EK::UnexpectedEnd, p_);
            // This also refuses a trailing comma: in {"a":1,} the '}' stands where a key must
            // start.
            if (*p_ != '"')
                return fail(EK::ExpectedKey, p_);
            // Kept for the duplicate-key error, which is found after p_ has moved past the key and
            // the colon.
            const char* key_at = p_;
            std::string_view key;
            if (!parse_string(key))
                return false;
            // True on the first pass only, since the first key always adds a member and none are
            // removed.
            if (members.empty()) {
                shape = shape_of(level, key);
                // Zero means no object of this shape has been finished yet, and room for a single
                // member is not worth reserving.
                if (shape_sizes_[shape] > 1)
                    members.reserve(shape_sizes_[shape]);
            }
            skip_ws();
            if (p_ == end_)
                return fail(EK::UnexpectedEnd, p_);
            if (*p_ != ':')
                return fail(EK::ExpectedColon, p_);
            ++p_;
            std::optional<std::size_t> seen;
            // The scan also covers a size of exactly kLinearLimit, because object_append() is
            // first used for the member added at that size. index_of() is asked only when there
            // are more members than that.
            if (members.size() <= kLinearLimit) {
                for (std::size_t i = 0; i < members.size(); ++i) {
                    if (same_key(members[i].key, key)) {
                        seen = i;
                        break;
                    }
                }
            } else {
                seen = object.index_of(key);
            }
            if (seen) {
                if (options_.duplicate_keys == DuplicateKeys::Refuse) {
                    // The key is quoted into the message at once, while the view is still good;
                    // the error points at the second occurrence.
                    return fail(EK::DuplicateKey, key_at,
                                fmt::format("duplicate key {}", common::quote_debug(key)));
                }
                // With the later value winning, the member keeps its first position:
                // {"a":1,"b":2,"a":3} gives a = 3, then b = 2. The new value is parsed separately
                // and replaces the old one only once it is complete.
                Value later;
                if (!parse_value(later, level))
                    return false;
                members[*seen].value = std::move(later);
            } else if (members.size() < kLinearLimit) {
                // Small objects keep no index, so the member goes straight on the end.
                Object::Member& m = members.emplace_back();
                // The key must be copied before the value is parsed, because it may be a view into
                // scratch_, which an escaped string inside the value overwrites.
                m.key.assign(key.data(), key.size());
                if (!parse_value(m.value, level))
                    return false;
            } else {
                // From here on the object goes through object_append(), again with its own copy of
                // the key made before the value is parsed. The value is then filled in by
                // position.
                const std::size_t at = ValueAccess::object_append(object, std::string(key), Value());
                if (!parse_value(members[at].value, level))
                    return false;
            }
            skip_ws();
            if (p_ == end_)
                return fail(EK::UnexpectedEnd, p_);
            if (*p_ == ',') {
                ++p_;
                continue;
            }
            if (*p_ == '}') {
                ++p_;
                break;
            }
            return fail(EK::ExpectedCommaOrBrace, p_);
        }
        // The cap bounds how much room a later small object can reserve because of one huge object
        // of the same shape.
        shape_sizes_[shape] = static_cast<std::uint32_t>(std::min<std::size_t>(members.size(), kMaxShapeSize));
        // A shape that guessed far too large gives the room back.
        if (members.capacity() > 2 * members.size() + 4)
            members.shrink_to_fit();
        return true;
    }

    // Mixes the level, the length of the key and its first four bytes into a table slot. Different
    // shapes may share a slot; that only makes the reserved size a worse guess and never changes
    // the parsed value.
    static std::size_t shape_of(int level, std::string_view first_key) {
        std::size_t h = static_cast<std::size_t>(level) * 0x9e3779b9u + first_key.size() * 131;
        for (std::size_t i = 0; i < first_key.size() && i < 4; ++i)
            h = h * 31 + static_cast<unsigned char>(first_key[i]);
        return h % kShapes;
    }

    // At the opening quote. The text is a view into the input when it holds no escape, else into
    // the scratch buffer; either stays valid until the next string is parsed.
    bool parse_string(std::string_view& out) {
        ++p_;
        const char* start = p_;
        for (;;) {
            // Skips eight plain bytes at a time, and only while eight remain. When a word holds
            // something special, the code below handles one byte or one UTF-8 sequence and the
            // loop tries a whole word again.
            while (end_ - p_ >= 8) {
                std::uint64_t w;
                // memcpy reads the word without requiring p_ to be aligned.
                std::memcpy(&w, p_, 8);
                if (needs_attention(w))
                    break;
                p_ += 8;
            }
            if (p_ == end_)
                return fail(EK::UnexpectedEnd, p_);
            auto c = static_cast<unsigned char>(*p_);
            if (c == '"') {
                out = std::string_view(start, static_cast<std::size_t>(p_ - start));
                ++p_;
                return true;
            }
            if (c == '\\') {
                // Saves the text before the first backslash and leaves p_ on it, so
                // parse_escaped_rest() begins with that escape. This overwrites the previous
                // escaped string.
                scratch_.assign(start, p_);
                return parse_escaped_rest(out);
            }
            if (c < 0x20)
                return fail(EK::ControlCharacter, p_);
            if (c >= 0x80) {
                // The whole sequence is checked and stepped over at once, so its continuation
                // bytes are never looked at as separate characters.
                std::size_t n = utf8_sequence(p_, end_);
                if (n == 0)
                    return fail(EK::InvalidUtf8, p_);
                p_ += n;
                continue;
            }
            ++p_;
        }
    }

    // Reads four hex digits from just after the 'u'. For 20ac the value runs 2, 32, 522, 8364. A
    // bad digit is reported where it stands, not at the backslash.
    bool read_hex4(std::uint32_t& cp) {
        cp = 0;
        for (int i = 0; i < 4; ++i) {
            if (p_ == end_)
                return fail(EK::UnexpectedEnd, p_);
            int h = hex_value(*p_);
            if (h < 0)
                return fail(EK::InvalidUnicodeEscape, p_);
            cp = cp * 16 + static_cast<std::uint32_t>(h);
            ++p_;
        }
        return true;
    }

    // Alternates between copying a run of plain bytes in one append and handling the byte that
    // stopped the run, until the closing quote. p_ must be inside the string, and scratch_ must
    // already hold the text before it.
    bool parse_escaped_rest(std::string_view& out) {
        for (;;) {
            const char* run = p_;
            while (p_ != end_) {
                auto c = static_cast<unsigned char>(*p_);
                if (c == '"' || c == '\\' || c < 0x20 || c >= 0x80)
                    break;
                ++p_;
            }
            scratch_.append(run, p_);
            if (p_ == end_)
                return fail(EK::UnexpectedEnd, p_);
            auto c = static_cast<unsigned char>(*p_);
            if (c == '"') {
                ++p_;
                out = scratch_;
                return true;
            }
            if (c < 0x20)
                return fail(EK::ControlCharacter, p_);
            if (c >= 0x80) {
                std::size_t n = utf8_sequence(p_, end_);
                if (n == 0)
                    return fail(EK::InvalidUtf8, p_);
                scratch_.append(p_, n);
                p_ += n;
                continue;
            }
            // Remembers the backslash, so that unknown escapes and lone surrogates are reported
            // where the escape begins.
            const char* escape = p_;
            ++p_;
            if (p_ == end_)
                return fail(EK::UnexpectedEnd, p_);
            char e = *p_++;
            switch (e) {
                case '"':
                    scratch_.push_back('"');
                    break;
                case '\\':
                    scratch_.push_back('\\');
                    break;
                case '/':
                    scratch_.push_back('/');
                    break;
                case 'b':
                    scratch_.push_back('\b');
                    break;
                case 'f':
                    scratch_.push_back('\f');
                    break;
                case 'n':
                    scratch_.push_back('\n');
                    break;
                case 'r':
                    scratch_.push_back('\r');
                    break;
                case 't':
                    scratch_.push_back('\t');
                    break;
                case 'u': {
                    std::uint32_t cp;
                    if (!read_hex4(cp))
                        return false;
                    // JavaScript writes a string cut inside a pair as a lone \u escape; a reader
                    // that takes it in reads U+FFFD in its place, as JavaScript's own encoder does.
                    const bool replace = options_.lone_surrogates == LoneSurrogates::Replace;
                    // A low half met here has no high half before it, since a proper pair is
                    // consumed whole in the branch below.
                    if (cp >= 0xdc00 && cp <= 0xdfff) {
                        if (!replace)
                            return fail(EK::LoneSurrogate, escape);
                        cp = 0xfffd;
                    } else if (cp >= 0xd800 && cp <= 0xdbff) {
                        // Marks the place just after the high half, in case the next escape turns
                        // out not to belong to it.
                        const char* after_high = p_;
                        std::uint32_t low = 0;
                        bool paired = end_ - p_ >= 2 && p_[0] == '\\' && p_[1] == 'u';
                        if (paired) {
                            p_ += 2;
                            // A malformed second escape fails as such, even when lone surrogates
                            // are being replaced.
                            if (!read_hex4(low))
                                return false;
                            paired = low >= 0xdc00 && low <= 0xdfff;
                        }
                        if (paired) {
                            // Each half carries ten bits: d83d and de00 give 0x10000 + (0x3d <<
                            // 10) + 0x200 = 0x1f600.
                            cp = 0x10000 + ((cp - 0xd800) << 10) + (low - 0xdc00);
                        } else {
                            if (!replace)
                                return fail(EK::LoneSurrogate, escape);
                            p_ = after_high;  // what follows is read on its own
                            cp = 0xfffd;
                        }
                    }
                    append_utf8(scratch_, cp);
                    break;
                }
                default:
                    return fail(EK::InvalidEscape, escape);
            }
        }
    }

    // Expects p_ on a '-' or a digit. One pass checks the grammar and gathers the digits; the
    // result is then the first that fits of an unsigned integer, a negative signed integer, a
    // double from exact arithmetic, and a double from from_chars.
    bool parse_number(Value& out) {
        const char* start = p_;
        bool negative = false;
        if (*p_ == '-') {
            negative = true;
            ++p_;
        }
        if (p_ == end_)
            return fail(EK::UnexpectedEnd, p_);
        if (!is_digit(*p_))
            return fail(EK::InvalidNumber, start);
        std::uint64_t magnitude = 0;
        bool too_long = false;
        const char* int_start = p_;
        if (*p_ == '0') {
            ++p_;
            // A zero may not be followed by another digit, so "0" and "0.5" pass but "01" is
            // refused.
            if (p_ != end_ && is_digit(*p_))
                return fail(EK::InvalidNumber, start);
        } else {
            while (p_ != end_ && is_digit(*p_)) {
                auto d = static_cast<std::uint64_t>(*p_ - '0');
                // Tests before multiplying whether magnitude * 10 + d would exceed 64 bits.
                // 18446744073709551615 still fits; with a final 6 it sets too_long. The magnitude
                // may then wrap, but it is no longer used.
                if (magnitude > (std::numeric_limits<std::uint64_t>::max() - d) / 10)
                    too_long = true;
                magnitude = magnitude * 10 + d;
                ++p_;
            }
        }
        const char* int_end = p_;
        bool is_float = false;
        // The digits as one integer and the power of ten that scales it, while they fit.
        std::uint64_t digits = magnitude;
        // Any 19 digits fit in 64 bits. The flag has to be kept apart from the value, since digits
        // that have wrapped could look small enough for the exact path.
        bool digits_fit = !too_long && int_end - int_start <= 19;
        long long scale = 0;
        if (p_ != end_ && *p_ == '.') {
            ++p_;
            if (p_ == end_)
                return fail(EK::UnexpectedEnd, p_);
            if (!is_digit(*p_))
                return fail(EK::InvalidNumber, start);
            const char* fraction = p_;
            while (p_ != end_ && is_digit(*p_)) {
                digits = digits * 10 + static_cast<std::uint64_t>(*p_ - '0');
                ++p_;
            }
            // Digits after the point are folded into the integer and undone by the scale: 12.50
            // becomes 1250 with scale -2.
            scale = -(p_ - fraction);
            digits_fit = digits_fit && (int_end - int_start) + (p_ - fraction) <= 19;
            is_float = true;
        }
        if (p_ != end_ && (*p_ == 'e' || *p_ == 'E')) {
            ++p_;
            bool exponent_negative = false;
            if (p_ != end_ && (*p_ == '+' || *p_ == '-'))
                exponent_negative = *p_++ == '-';
            if (p_ == end_)
                return fail(EK::UnexpectedEnd, p_);
            if (!is_digit(*p_))
                return fail(EK::InvalidNumber, start);
            long long exponent = 0;
            while (p_ != end_ && is_digit(*p_)) {
                // Stops growing after six digits so a long exponent cannot overflow. The exact
                // value no longer matters then: the scale is far outside the exact path, and
                // from_chars reads the text itself.
                if (exponent < 100000)
                    exponent = exponent * 10 + (*p_ - '0');
                ++p_;
            }
            scale += exponent_negative ? -exponent : exponent;
            is_float = true;
        }
        if (!is_float && !too_long) {
            if (!negative) {
                place(out, magnitude);
                return true;
            }
            constexpr std::uint64_t kMinMagnitude = std::uint64_t{1} << 63;
            if (magnitude != 0 && magnitude <= kMinMagnitude) {
                // The smallest value is a case of its own because 2^63 does not fit in int64_t and
                // so could not be negated there.
                place(out, magnitude == kMinMagnitude ? std::numeric_limits<std::int64_t>::min()
                                                      : -static_cast<std::int64_t>(magnitude));
                return true;
            }
            // -0 and integers below the signed range are read as floats, as other JSON readers do.
        }
        // Both the digits and the power of ten are exact doubles, so one multiplication or
        // division rounds correctly, as from_chars would.
        constexpr std::uint64_t kExactDigits = std::uint64_t{1} << 53;
        // 1e22 is the largest power of ten a double holds exactly. For -1.25e3 the digits are 125
        // and the scale is -2 + 3 = 1, so 125 * 10 gives 1250 and the sign is applied last.
        if (digits_fit && digits <= kExactDigits && scale >= -22 && scale <= 22) {
            static constexpr double kPowers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                                 1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                                 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
            double d = static_cast<double>(digits);
            // Divides for a negative scale, because 10^-n itself is not an exact double.
            d = scale < 0 ? d / kPowers[-scale] : d * kPowers[scale];
            place(out, negative ? -d : d);
            return true;
        }
        double d = 0;
        auto [end, ec] = std::from_chars(start, p_, d);
        // from_chars gives this code both for values too large and for values too close to zero,
        // and leaves d unset. 1e400 is an error, while 1e-400 is read as zero with its sign kept.
        if (ec == std::errc::result_out_of_range) {
            if (overflows(int_start, int_end))
                return fail(EK::NumberOutOfRange, start);
            d = negative ? -0.0 : 0.0;
        } else if (ec != std::errc() || end != p_) {
            return fail(EK::InvalidNumber, start);
        }
        place(out, d);
        return true;
    }

    // For a float text out of range: true when its magnitude is too large (not too small), told by
    // the decimal exponent of its first significant digit.
    bool overflows(const char* int_start, const char* int_end) const {
        // Counts integer digits from the first nonzero one, or counts down for zeros after the
        // point: 123 gives 3 and 0.001 gives -2.
        long long lead = 0;  // 10^(lead-1) <= |value| < 10^lead, roughly
        const char* q = int_start;
        while (q != int_end && *q == '0')
            ++q;
        if (q != int_end) {
            lead = int_end - q;
        } else {
            q = int_end;
            if (q != p_ && *q == '.') {
                ++q;
                while (q != p_ && *q == '0') {
                    --lead;
                    ++q;
                }
            }
        }
        const char* e = int_end;
        while (e != p_ && *e != 'e' && *e != 'E')
            ++e;
        long long exponent = 0;
        if (e != p_) {
            ++e;
            bool neg = false;
            // The grammar has been checked already, so a sign or a digit is sure to follow the
            // 'e'.
            if (*e == '+' || *e == '-')
                neg = *e++ == '-';
            for (; e != p_; ++e) {
                // The cap keeps the exponent below 10^10, well inside long long.
                if (exponent < 1'000'000'000LL)
                    exponent = exponent * 10 + (*e - '0');
            }
            if (neg)
                exponent = -exponent;
        }
        // The sign is enough, because the value is known to be out of range and so lies hundreds
        // of decimal places from 1. 1e400 gives 1 + 400, too large; 0.001e-400 gives -2 - 400, too
        // small.
        return lead + exponent > 0;
    }

  private:
    // The three pointers refer to the caller's text, which is not owned and must outlive the
    // Parser. p_ moves from begin_ towards end_.
    const char* begin_;
    const char* p_;
    const char* end_;
    ParseOptions options_;
    std::string scratch_;
    std::vector<Value> values_;
    static constexpr std::size_t kShapes = 64;
    static constexpr std::size_t kMaxShapeSize = 1024;
    // Member count of the last finished object in each slot, lost with the Parser; it serves only
    // as a hint for reserving.
    std::uint32_t shape_sizes_[kShapes] = {};
    ParseError error_;
};

}  // namespace

std::string to_string(const ParseError& error) {
    return fmt::format("{} at line {} column {}", error.message, error.line, error.column);
}

std::expected<Value, ParseError> parse(std::string_view text, ParseOptions options) {
    // Created before the parser and the value, so it is still there while both are in use and is
    // destroyed after them.
    detail::ParseArena arena(text.size());
    Parser parser(text, 0, options);
    Value out;
    if (!parser.parse_value(out, 0))
        return std::unexpected(parser.take_error());
    parser.skip_ws();
    if (!parser.at_end()) {
        // Only whitespace may follow the value: "1 2" fails at offset 2.
        parser.fail(EK::TrailingCharacters, text.data() + parser.pos());
        return std::unexpected(parser.take_error());
    }
    return out;
}

bool is_valid_utf8(std::string_view text) {
    return common::is_valid_utf8(text);
}

// ---- Reader ------------------------------------------------------------------------------------

Reader::Reader(std::string_view text) noexcept : text_(text) {}

namespace {

// Skips the same four characters as Parser::skip_ws(), so that stepping and whole-value reading
// agree. Gives text.size() when nothing else is left.
std::size_t skip_ws_at(std::string_view text, std::size_t pos) {
    while (pos < text.size() &&
           (text[pos] == ' ' || text[pos] == '\n' || text[pos] == '\r' || text[pos] == '\t')) {
        ++pos;
    }
    return pos;
}

ParseError standard_error(std::string_view text, std::size_t offset, EK kind) {
    return make_error(text, offset, kind, std::string(message_of(kind)));
}

}  // namespace

// Moves past whitespace but not into the value, so it can be called repeatedly. Words are judged
// by their first letter: "nope" peeks as Null and fails when it is read.
std::expected<Kind, ParseError> Reader::peek() {
    pos_ = skip_ws_at(text_, pos_);
    if (pos_ == text_.size())
        return std::unexpected(standard_error(text_, pos_, EK::UnexpectedEnd));
    switch (text_[pos_]) {
        case '{':
            return Kind::Object;
        case '[':
            return Kind::Array;
        case '"':
            return Kind::String;
        case 'n':
            return Kind::Null;
        case 't':
        case 'f':
            return Kind::Bool;
        default:
            break;
    }
    char c = text_[pos_];
    if (c != '-' && !is_digit(c))
        return std::unexpected(standard_error(text_, pos_, EK::ExpectedValue));
    // A number has to be parsed in full, since its kind depends on its value and form. A malformed
    // or too large number therefore fails here already, and a good one is parsed again when read.
    Parser parser(text_, pos_, {});
    Value number;
    if (!parser.parse_number(number))
        return std::unexpected(parser.take_error());
    return number.kind();
}

// Shared by begin_object() and begin_array(). On failure nothing is pushed and pos_ stays on the
// byte that was refused, so after a wrong bracket the caller can still try the other kind.
std::expected<void, ParseError> Reader::open(char bracket, ParseError::Kind kind) {
    pos_ = skip_ws_at(text_, pos_);
    if (pos_ == text_.size())
        return std::unexpected(standard_error(text_, pos_, EK::UnexpectedEnd));
    if (text_[pos_] != bracket)
        return std::unexpected(standard_error(text_, pos_, kind));
    // Counts the container about to be opened, which gives the same limit as Parser::open_level().
    if (static_cast<int>(open_.size()) + 1 >= kNestingLimit) {
        return std::unexpected(standard_error(text_, pos_, EK::NestingLimit));
    }
    ++pos_;
    // The second field says whether a first key or element has been reached; until then no comma
    // is expected.
    open_.push_back({bracket == '{', false});
    return {};
}

std::expected<void, ParseError> Reader::begin_object() {
    return open('{', EK::ExpectedObject);
}

std::expected<void, ParseError> Reader::begin_array() {
    return open('[', EK::ExpectedArray);
}

// Gives the next key with pos_ just past its colon, or an empty optional after consuming the '}'
// and closing the object. One value must be read before the next call. Calling it outside an
// object is a programming error and fatal, not a ParseError.
std::expected<std::optional<std::string>, ParseError> Reader::next_key() {
    if (open_.empty() || !open_.back().object)
        common::fatal("a JSON reader asks for a key outside an object");
    pos_ = skip_ws_at(text_, pos_);
    if (pos_ == text_.size())
        return std::unexpected(standard_error(text_, pos_, EK::UnexpectedEnd));
    Open& top = open_.back();
    if (text_[pos_] == '}') {
        ++pos_;
        open_.pop_back();
        return std::optional<std::string>();
    }
    // A comma is required before every key but the first. After it the next byte must open a key,
    // so a '}' there is refused.
    if (top.started) {
        if (text_[pos_] != ',')
            return std::unexpected(standard_error(text_, pos_, EK::ExpectedCommaOrBrace));
        pos_ = skip_ws_at(text_, pos_ + 1);
        if (pos_ == text_.size())
            return std::unexpected(standard_error(text_, pos_, EK::UnexpectedEnd));
    }
    if (text_[pos_] != '"')
        return std::unexpected(standard_error(text_, pos_, EK::ExpectedKey));
    top.started = true;
    Parser parser(text_, pos_, {});
    std::string_view key;
    if (!parser.parse_string(key))
        return std::unexpected(parser.take_error());
    // The copy is needed because the view may point into the scratch buffer of this local parser.
    std::string out(key);
    pos_ = skip_ws_at(text_, parser.pos());
    if (pos_ == text_.size())
        return std::unexpected(standard_error(text_, pos_, EK::UnexpectedEnd));
    if (text_[pos_] != ':')
        return std::unexpected(standard_error(text_, pos_, EK::ExpectedColon));
    ++pos_;
    return std::optional<std::string>(std::move(out));
}

// Answers true with pos_ before an element, or false after consuming the ']' and closing the
// array. It does not look past a comma, so in "[1,]" it answers true and reading the element then
// fails.
std::expected<bool, ParseError> Reader::next_element() {
    if (open_.empty() || open_.back().object)
        common::fatal("a JSON reader asks for an element outside an array");
    pos_ = skip_ws_at(text_, pos_);
    if (pos_ == text_.size())
        return std::unexpected(standard_error(text_, pos_, EK::UnexpectedEnd));
    Open& top = open_.back();
    if (text_[pos_] == ']') {
        ++pos_;
        open_.pop_back();
        return false;
    }
    if (top.started) {
        if (text_[pos_] != ',')
            return std::unexpected(standard_error(text_, pos_, EK::ExpectedCommaOrBracket));
        ++pos_;
    }
    top.started = true;
    return true;
}

std::expected<Value, ParseError> Reader::read_value() {
    Parser parser(text_, pos_, {});
    Value out;
    // Passing the number of open containers as the depth makes the nesting limit count those
    // opened step by step as well.
    if (!parser.parse_value(out, static_cast<int>(open_.size())))
        return std::unexpected(parser.take_error());
    // Moved only on success. After a failure pos_ is still where the value began, which
    // pass_over_value() relies on to scan it again.
    pos_ = parser.pos();
    return out;
}

// Reads the value in full and drops it, so it refuses what read_value() refuses.
std::expected<void, ParseError> Reader::skip_value() {
    auto v = read_value();
    if (!v)
        return std::unexpected(std::move(v.error()));
    return {};
}

// Tries an ordinary read first, and on success pos_ is already past the value. The scan below is
// only for the two errors that concern limits rather than grammar.
std::expected<void, ParseError> Reader::pass_over_value() {
    auto v = read_value();
    if (v)
        return {};
    // Well-formed text the reader could not hold (a number beyond range, nesting past the limit)
    // is passed over without recursion.
    if (v.error().kind != EK::NumberOutOfRange && v.error().kind != EK::NestingLimit)
        return std::unexpected(std::move(v.error()));
    // Works on a copy, so that pos_ does not move if the scan fails.
    std::size_t p = pos_;
    // The closing brackets still owed, innermost last. For [[1e999],2] it grows to two, drops to
    // one after the first ']', and is empty after the last, which ends the scan.
    std::vector<char> closers;
    for (;;) {
        p = skip_ws_at(text_, p);
        if (p == text_.size())
            return std::unexpected(standard_error(text_, p, EK::UnexpectedEnd));
        const char c = text_[p];
        if (c == '{' || c == '[') {
            closers.push_back(c == '{' ? '}' : ']');
            ++p;
            continue;
        }
        if (c == '}' || c == ']') {
            if (closers.empty() || closers.back() != c)
                return std::unexpected(standard_error(text_, p, EK::ExpectedValue));
            closers.pop_back();
            ++p;
        } else if (c == ',' || c == ':') {
            if (closers.empty())
                return std::unexpected(standard_error(text_, p, EK::ExpectedValue));
            ++p;
            continue;
        } else if (c == '"') {
            // Strings go through the parser so that brackets and escaped quotes inside them are
            // not taken for structure.
            Parser parser(text_, p, {});
            std::string_view ignored;
            if (!parser.parse_string(ignored))
                return std::unexpected(parser.take_error());
            p = parser.pos();
        } else {
            // A number or a word is taken as one run of the bytes that can occur in true, false,
            // null and numbers. An empty run means the byte cannot start a value.
            const std::size_t start = p;
            while (p < text_.size() && std::string_view("+-.0123456789eEtruefalsn").find(text_[p]) != std::string_view::npos)
                ++p;
            if (p == start)
                return std::unexpected(standard_error(text_, p, EK::ExpectedValue));
        }
        // Reached after a closing bracket, a string, a number or a word; with nothing left open,
        // that was the end of the value.
        if (closers.empty())
            break;
    }
    pos_ = p;
    return {};
}

// To be called after the outermost value. An array or object still open is a programming error and
// fatal; leftover text is an ordinary error.
std::expected<void, ParseError> Reader::finish() {
    if (!open_.empty())
        common::fatal("a JSON reader finishes inside an open array or object");
    pos_ = skip_ws_at(text_, pos_);
    if (pos_ != text_.size())
        return std::unexpected(standard_error(text_, pos_, EK::TrailingCharacters));
    return {};
}

ParseError Reader::error(std::string message) const {
    // Points at the last byte consumed, since pos_ is already past what the caller has just read.
    // At the start it stays 0, because the unsigned subtraction would wrap.
    return make_error(text_, pos_ == 0 ? 0 : pos_ - 1, EK::Record, std::move(message));
}

ParseError Reader::error_at(std::size_t offset, std::string message) const {
    return make_error(text_, offset, EK::Record, std::move(message));
}

}  // namespace json
