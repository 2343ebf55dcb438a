#pragma once

#include <optional>
#include <string>

namespace shell {

// 16 lower-case hexadecimal digits from 8 bytes of the system's random source (first byte first):
// the names of hand-off files and recovery sessions. None when the source fails.
std::optional<std::string> random_hex_name();

}  // namespace shell
