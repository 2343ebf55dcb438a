#pragma once

#include <cstddef>
#include <string_view>

#include "common/utf8.h"

namespace document {

// The number of Unicode scalar values of a UTF-8 text (bytes that do not continue a character).
using common::count_chars;

// True when the text is empty or holds only Unicode White_Space characters.
bool is_blank(std::string_view text);

}  // namespace document
