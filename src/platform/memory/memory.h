#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace platform::memory {

// The memory the system can give now without swapping (MemAvailable), in bytes; nothing when
// it cannot be read.
std::optional<uint64_t> available_memory();

// MemAvailable out of the text of /proc/meminfo; nothing when the line is missing or damaged.
std::optional<uint64_t> available_memory_in(std::string_view meminfo);

}  // namespace platform::memory
