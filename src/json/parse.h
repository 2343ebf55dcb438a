#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "json/value.h"

namespace json {

// Every JSON text the program reads has one nesting limit: arrays and objects may nest 127 levels
// deep; the 128th level is refused with ParseError::Kind::NestingLimit.
inline constexpr int kNestingLimit = 128;

// Why a JSON text did not read, and where: line and column both count from 1, the column in bytes.
// The position is that of the offending byte, or just past the last byte when the text ends early.
struct ParseError {
    enum class Kind : std::uint8_t {
        UnexpectedEnd,           // "unexpected end of the text"
        ExpectedValue,           // "expected a value" (also NaN, Infinity, "+1", ".5")
        InvalidNumber,           // "invalid number" (leading zeros, "1.e5", "-x")
        NumberOutOfRange,        // "number out of range" (a float beyond the 64-bit range)
        ControlCharacter,        // "control character in a string"
        InvalidEscape,           // "invalid escape in a string"
        InvalidUnicodeEscape,    // "invalid \u escape"
        LoneSurrogate,           // "lone surrogate in a \u escape"
        InvalidUtf8,             // "invalid UTF-8 in a string"
        ExpectedColon,           // "expected ':'"
        ExpectedCommaOrBracket,  // "expected ',' or ']'"
        ExpectedCommaOrBrace,    // "expected ',' or '}'"
        ExpectedKey,             // "expected a string key"
        TrailingCharacters,      // "trailing characters after the value"
        NestingLimit,            // "nesting limit reached: arrays and objects nest at most 127 levels deep"
        DuplicateKey,            // "duplicate key \"...\"" (only with DuplicateKeys::Refuse)
        ExpectedObject,          // "expected '{'" (Reader::begin_object)
        ExpectedArray,           // "expected '['" (Reader::begin_array)
        Record,                  // a record reader's own message (Reader::error)
    };

    Kind kind = Kind::Record;
    std::string message;  // without the position
    std::size_t line = 1;
    std::size_t column = 1;
    std::size_t offset = 0;  // byte offset into the text

    bool operator==(const ParseError&) const = default;
};

// "expected ',' or ']' at line 3 column 17": the message, " at line ", the line, " column ", the
// column.
std::string to_string(const ParseError& error);

// What to do with a key met twice in one object.
enum class DuplicateKeys : std::uint8_t {
    LaterWins,  // the insert rule: the later value stands at the first key's position
    Refuse,     // ParseError::Kind::DuplicateKey, at the repeated key
};

// What to do with a \u escape of half a surrogate pair.
enum class LoneSurrogates : std::uint8_t {
    Refuse,   // ParseError::Kind::LoneSurrogate: stored files must say what they mean
    Replace,  // U+FFFD in its place: for messages from peers that cut strings inside a pair
};

struct ParseOptions {
    DuplicateKeys duplicate_keys = DuplicateKeys::LaterWins;
    LoneSurrogates lone_surrogates = LoneSurrogates::Refuse;
};

// Reads one JSON value that fills the whole text (white space around it is allowed; a byte-order
// mark is not). Strings must be valid UTF-8 and \u escapes must pair surrogates (unless the options say otherwise).
std::expected<Value, ParseError> parse(std::string_view text, ParseOptions options = {});

// True when the bytes are well-formed UTF-8 (no overlong forms, no surrogates, nothing past
// U+10FFFF).
bool is_valid_utf8(std::string_view text);

// A pull reader over one JSON text, for record readers that must see every key as written (a
// known key met twice), report their own errors at the reader's position, or read only part of
// a text. Nesting counts towards kNestingLimit as in parse(). The text must outlive the reader.
//
//     Reader r(text);
//     if (auto ok = r.begin_object(); !ok) return ok.error();
//     while (true) {
//         auto key = r.next_key();          // nullopt at the closing brace
//         if (!key) return key.error();
//         if (!*key) break;
//         if (**key == "size") { auto v = r.read_value(); ... } else { auto ok = r.skip_value(); ... }
//     }
//     if (auto ok = r.finish(); !ok) return ok.error();
class Reader {
  public:
    explicit Reader(std::string_view text) noexcept;

    // The kind of the next value after white space, without consuming it (a number is scanned to
    // tell Unsigned, Signed and Double apart). Fails at the end of the text or where no value
    // starts.
    std::expected<Kind, ParseError> peek();

    // Consumes "{"; then next_key answers each key in turn, consuming it and its ":" (the caller
    // then reads or skips the value), and nullopt after consuming the closing "}".
    std::expected<void, ParseError> begin_object();
    std::expected<std::optional<std::string>, ParseError> next_key();

    // Consumes "["; then next_element answers true when another element follows (the caller reads
    // or skips it) and false after consuming the closing "]".
    std::expected<void, ParseError> begin_array();
    std::expected<bool, ParseError> next_element();

    // Reads the next value whole (duplicate keys inside it by the insert rule), or skips it.
    std::expected<Value, ParseError> read_value();
    std::expected<void, ParseError> skip_value();
    // Skips the next value like skip_value, and also passes over well-formed text too deep or with
    // numbers too large to read, for a caller to whom such content is only of no use (a settings
    // file), not an attack to refuse (a peer's message).
    std::expected<void, ParseError> pass_over_value();

    // Only white space may follow.
    std::expected<void, ParseError> finish();

    // Bytes consumed so far.
    std::size_t offset() const noexcept { return pos_; }
    // A record reader's error (Kind::Record) at the last byte consumed (the closing brace after
    // next_key answered nullopt, the last byte of a value just read), or at an offset of its own
    // (for example the offset() noted before reading a value).
    ParseError error(std::string message) const;
    ParseError error_at(std::size_t offset, std::string message) const;

  private:
    std::expected<void, ParseError> open(char bracket, ParseError::Kind kind);

    std::string_view text_;
    std::size_t pos_ = 0;
    // One entry per open container: true for an object; the flag says a member was read.
    struct Open {
        bool object;
        bool started;
    };
    std::vector<Open> open_;
};

}  // namespace json
