/*
 * Answers whether a large allocation may go ahead by asking a swappable source for the available
 * memory at each check; a yes reserves nothing.
 */
#include "compositor/frame/memory_guard.h"

#include <atomic>
#include <limits>

#include "logging/log.h"
#include "platform/memory/memory.h"

namespace compositor::frame {
namespace {

std::optional<std::uint64_t> system_memory() {
    return platform::memory::available_memory();
}

// Never null, so memory_allows calls it unchecked; atomic, so it can be swapped while other
// threads check.
std::atomic<AvailableMemory> g_source{&system_memory};

}  // namespace

bool memory_allows(std::uint64_t bytes) {
    if (bytes < kCheckedBytes) {
        return true;
    }
    const std::optional<std::uint64_t> available = g_source.load()();
    if (!available) {
        return true;
    }
    // The first test keeps the unsigned subtraction from wrapping. With 600 MiB available, 88 MiB
    // remain and a 256 MiB request is refused.
    return *available > kMemoryReserve && bytes <= *available - kMemoryReserve;
}

bool memory_allows_or_log(std::uint64_t bytes, std::string_view what) {
    if (memory_allows(bytes)) {
        return true;
    }
    logging::log(logging::Level::Warn, "compositor",
                 "the {} needs {} MiB, more than the memory free: it is left out", what, bytes >> 20);
    return false;
}

std::uint64_t picture_bytes(std::uint64_t width, std::uint64_t height) {
    const unsigned __int128 n = static_cast<unsigned __int128>(width) * height * 4 * sizeof(float);
    // A saturated size is refused by memory_allows whenever the available memory can be read.
    return n > std::numeric_limits<std::uint64_t>::max() ? std::numeric_limits<std::uint64_t>::max()
                                                         : static_cast<std::uint64_t>(n);
}

AvailableMemory set_available_memory_source(AvailableMemory source) {
    // Null puts the system's source back.
    return g_source.exchange(source ? source : &system_memory);
}

}  // namespace compositor::frame
