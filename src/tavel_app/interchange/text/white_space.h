#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tavel_app::interchange::text {

// Unicode White_Space, for texts of other programs whose fields are separated by any of it.
// The text without White_Space at its ends (trim_end: at its end only).
std::string_view trim(std::string_view text);
std::string_view trim_end(std::string_view text);

// The pieces between runs of White_Space, none of them empty.
std::vector<std::string_view> split_white_space(std::string_view text);

// Lower-cases the ASCII letters only.
std::string ascii_lower(std::string_view text);
std::string ascii_upper(std::string_view text);

}  // namespace tavel_app::interchange::text
