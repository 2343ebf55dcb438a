#pragma once

#include <cstddef>
#include <string_view>

namespace tavel_app::document {

// The number of Unicode scalar values of a UTF-8 text (bytes that do not continue a character).
size_t count_chars(std::string_view text);

// True when the text is empty or holds only Unicode White_Space characters.
bool is_blank(std::string_view text);

}  // namespace tavel_app::document
