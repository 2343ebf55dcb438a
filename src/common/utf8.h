#pragma once

#include <string>
#include <string_view>

namespace common {

// The text with every maximal invalid UTF-8 subsequence replaced by U+FFFD, as UTF-8 decoders
// conventionally do. File names on Linux are bytes; shown names and matched extensions are text.
std::string utf8_lossy(std::string_view bytes);

}  // namespace common
