#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace common {

// The first n characters (Unicode scalar values) of a UTF-8 text, or the whole text when it has n
// characters or fewer. A character is never cut: a byte that continues a character stays with it.
std::string truncate_chars(std::string_view text, size_t n);

}  // namespace common
