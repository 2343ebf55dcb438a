#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace compositor::frame {

// Allocations of at least this many bytes are checked against the memory the system can give.
inline constexpr std::uint64_t kCheckedBytes = std::uint64_t{256} << 20;
// What is left to the rest of the program and the system when a large picture is allowed.
inline constexpr std::uint64_t kMemoryReserve = std::uint64_t{512} << 20;

// Whether `bytes` more may be allocated now: always below kCheckedBytes and when the available
// memory cannot be read; otherwise only while the available memory less the reserve covers them.
bool memory_allows(std::uint64_t bytes);

// memory_allows, logging a warning that `what` is left out when it does not.
bool memory_allows_or_log(std::uint64_t bytes, std::string_view what);

// The bytes of a four-channel float picture of width × height, saturating.
std::uint64_t picture_bytes(std::uint64_t width, std::uint64_t height);

// Where memory_allows learns the available memory (the system's by default); gives the previous
// source back. For tests that set the memory a machine has.
using AvailableMemory = std::optional<std::uint64_t> (*)();
AvailableMemory set_available_memory_source(AvailableMemory source);

}  // namespace compositor::frame
