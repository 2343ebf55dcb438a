/*
 * Reads the system's available memory from /proc/meminfo, with the parsing split off to work on
 * any text, and sets how the process's malloc heap returns memory to the system.
 */
#include "platform/memory/memory.h"

#include <malloc.h>

#include <algorithm>
#include <charconv>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>

namespace platform::memory {

std::optional<uint64_t> available_memory() {
    std::ifstream in("/proc/meminfo");
    if (!in)
        return std::nullopt;
    std::string text{std::istreambuf_iterator<char>(in), {}};
    return available_memory_in(text);
}

std::optional<uint64_t> available_memory_in(std::string_view meminfo) {
    constexpr std::string_view key = "MemAvailable:";
    for (size_t at = 0; at < meminfo.size();) {
        size_t end = meminfo.find('\n', at);
        if (end == std::string_view::npos)
            end = meminfo.size();
        std::string_view line = meminfo.substr(at, end - at);
        at = end + 1;
        if (!line.starts_with(key))
            continue;
        line.remove_prefix(key.size());
        // With nothing but spaces left the search gives npos, which remove_prefix must not get;
        // the minimum empties the line instead.
        line.remove_prefix(std::min(line.find_first_not_of(' '), line.size()));
        uint64_t kib = 0;
        auto [rest, error] = std::from_chars(line.data(), line.data() + line.size(), kib);
        // The rest must be exactly " kB", so a missing unit or trailing text is refused, as is a
        // number too big for 64 bits.
        if (error != std::errc{} || rest == line.data() || std::string_view(rest, line.data() + line.size()) != " kB")
            return std::nullopt;
        // The largest figure accepted is 2^54 - 1, since 2^54 × 1024 would wrap to 0.
        if (kib > std::numeric_limits<uint64_t>::max() / 1024)
            return std::nullopt;
        return kib * 1024;
    }
    return std::nullopt;
}

bool return_large_blocks_at_once() {
    return ::mallopt(M_MMAP_THRESHOLD, static_cast<int>(kLargeBlock)) == 1;
}

void give_back_freed_memory() { ::malloc_trim(0); }

}  // namespace platform::memory
