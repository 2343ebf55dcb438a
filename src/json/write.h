#pragma once

#include <concepts>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "json/value.h"

namespace json {

// Compact: no spaces and no line breaks. Pretty: every member and element on a line of its own,
// indented by two spaces per level, ": " between key and value, an empty array or object as []
// or {}, and no line break after the last closing bracket.
enum class Style : std::uint8_t { Compact, Pretty };

// The JSON text of a value; object members in their order. Writing never fails: a double that is
// not finite is written as null. Texts are written byte for byte (values read by parse() are valid
// UTF-8; values built in code must be too). Never recurses, whatever the depth.
std::string to_text(const Value& value, Style style = Style::Compact);
// The same, appended to out.
void write(const Value& value, std::string& out, Style style = Style::Compact);

// A JSON string: '"', '\\' and control characters escaped (\b \t \n \f \r, others as \u00xx with
// lower-case hex), everything else as it is. Appended to out.
void write_string(std::string_view text, std::string& out);

// Shortest decimal text that reads back as the same number. A whole number keeps ".0" (100.0,
// -6.0); plain notation from 1e-5 up to below 1e16, otherwise exponent form without a plus sign
// (1e16, 1.5e-7); null when not finite. Appended to out.
void write_double(double number, std::string& out);
// The same for a 32-bit float: the shortest text that reads back as the same 32-bit float (0.6f
// gives 0.6, 1.0f gives 1.0).
void write_float(float number, std::string& out);
void write_integer(std::uint64_t number, std::string& out);
void write_integer(std::int64_t number, std::string& out);
template <std::integral T>
requires(!std::same_as<T, bool>) void write_integer(T number, std::string& out) {
    if constexpr (std::is_signed_v<T>) {
        write_integer(static_cast<std::int64_t>(number), out);
    } else {
        write_integer(static_cast<std::uint64_t>(number), out);
    }
}

// A writer that appends a JSON text token by token, placing the commas (and, in the pretty
// style, the line breaks and indentation) itself. Calls must nest properly: a key only directly
// inside an object and before each member value, values elsewhere; misuse stops the program.
class Writer {
  public:
    explicit Writer(std::string& out, Style style = Style::Compact);

    void begin_object();
    void end_object();
    void begin_array();
    void end_array();
    void key(std::string_view key);

    void null();
    void boolean(bool b);
    void number(std::uint64_t n);
    void number(std::int64_t n);
    template <std::integral T>
    requires(!std::same_as<T, bool>) void number(T n) {
        if constexpr (std::is_signed_v<T>) {
            number(static_cast<std::int64_t>(n));
        } else {
            number(static_cast<std::uint64_t>(n));
        }
    }
    // Not finite: null.
    void number(double d);
    void number_float(float f);
    void string(std::string_view text);
    void value(const Value& value);

    // True when an element or member has been written in the innermost open array or object.
    bool has_elements() const;
    // True when every opened array and object has been closed.
    bool done() const { return open_.empty(); }

  private:
    void before_value();
    void newline_indent(std::size_t depth);

    std::string& out_;
    Style style_;
    struct Open {
        bool object;
        bool has_elements;
    };
    std::vector<Open> open_;
    bool after_key_ = false;
};

}  // namespace json
