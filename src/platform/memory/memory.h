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

// From now on for the whole process, every block of kLargeBlock bytes or more comes from the
// system on its own and goes straight back when freed. By default the heap raises that bound to
// the largest block freed so far (up to 32 MiB), after which pictures freed on one thread stay,
// free but resident, in the heap of the thread that made them: an export's threads held 0.8 GB
// so. Storage worth reusing (frames, pictures) is kept by its owners instead. Returns whether the
// heap took the setting.
inline constexpr uint64_t kLargeBlock = uint64_t{1} << 20;
bool return_large_blocks_at_once();

// Gives the heap's freed pages back to the system, in every thread's heap: a heap keeps what its
// threads freed for their next blocks, and the threads of a finished export make none.
void give_back_freed_memory();

}  // namespace platform::memory
