#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace shell::update {

inline constexpr std::string_view kStampFileName = "update-check.json";
inline constexpr std::int64_t kCheckEverySeconds = 86'400;

// update-check.json: {"last_check": seconds since 1970}. Read leniently (unknown members are
// ignored, [n] is taken too); anything else counts as a last check at time 0.
std::uint64_t read_stamp(std::string_view bytes);
std::string write_stamp(std::uint64_t last_check);

// Whether an automatic check is due at `now` (seconds since 1970, none before 1970) after the
// last check: a day or more since, and never for a last check in the future.
bool check_due(std::optional<std::uint64_t> now, std::uint64_t last_check);

}  // namespace shell::update
