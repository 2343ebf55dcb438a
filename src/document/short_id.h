#pragma once

#include <expected>
#include <string>
#include <string_view>

#include "document/open_error.h"

namespace document {

// A short identifier such as the kind of a chunk entry: 1 to 16 bytes, each a lower-case ASCII
// letter or a digit. Anything else is Damaged "bad chunk kind {}" with the text quoted.
std::expected<std::string, OpenError> check_short_id(std::string_view text);

}  // namespace document
