#pragma once

#include <filesystem>
#include <memory>
#include <optional>

#include "logging/log.h"

namespace shell::logs {

inline constexpr std::uint64_t kRotateAbove = 1'048'576;

// app.log in the log folder, opened for appending (0600, never through a link). With `rotate`, a
// file larger than 1 MiB first becomes app.1.log: only the instance-lock holder rotates, so a
// second start never moves the running editor's live log.
std::shared_ptr<logging::RecordSink> open_log_file(const std::optional<std::filesystem::path>& logs_folder, bool rotate);

// "%Y-%m-%d %H:%M:%S" in the local time zone.
std::string local_timestamp();

// The editor mode's logging: the level from QUILLET_LOG and the log file as the sink.
void set_up_logging(const std::optional<std::filesystem::path>& logs_folder, bool rotate);

}  // namespace shell::logs
