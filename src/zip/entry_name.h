#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace zip {

// The name of an entry as text: the stored bytes when they are valid UTF-8, else the bytes read
// as code page 437 (what ZIP writers without the UTF-8 flag meant).
std::string decode_entry_name(std::span<const uint8_t> stored);

// False for names that could reach outside the folder an archive is unpacked into, or that a C
// string would cut short: empty, holding a NUL, beginning with "/", "\" or a drive letter and
// ":", or with a ".." component (split at "/" and "\").
bool is_safe_entry_name(std::string_view name);

}  // namespace zip
