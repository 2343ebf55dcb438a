#pragma once

#include <string>
#include <string_view>

namespace common {

// The text between double quotes, with a backslash before '"' and '\', \t \r \n \0 for tab,
// carriage return, line feed and NUL, and \u{hex} for other characters that are not printable.
// Bytes that are not valid UTF-8 are written as \x{hex}. Messages quote user input this way so
// that a file name with a line break cannot forge a second log line.
std::string quote_debug(std::string_view text);

}  // namespace common
