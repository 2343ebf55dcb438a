#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace shell::ai::approval {

// The text with every character that could disguise what the user approves shown as U+FFFD:
// controls (C0, DEL, C1, so also tabs and line breaks), the line and paragraph separators, and
// the bidi embeddings, overrides and isolates (U+202A-U+202E, U+2066-U+2069). Bytes that are not
// UTF-8 become U+FFFD as well. An assistant writes these texts; the dialog must show what it says.
std::string neutralise_controls(std::string_view text);

inline constexpr std::size_t kShownChars = 200;

// Texts of more than 200 characters (Unicode scalar values) become their first 200 and "…".
std::string shorten_text(std::string_view text);

}  // namespace shell::ai::approval
