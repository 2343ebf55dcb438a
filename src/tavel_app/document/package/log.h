#pragma once

#include <functional>
#include <string_view>

namespace tavel_app::document::package {

// The target of this layer's log records.
inline constexpr std::string_view kLogTarget = "tavel_app::document";

enum class LogLevel : unsigned char { Error, Warn, Info, Debug, Trace };

// "ERROR", "WARN", "INFO", "DEBUG", "TRACE".
std::string_view level_name(LogLevel level);

// Where this layer's log records go until the program's logger takes them over. Called from the
// thread that logs (saves and opens run on background tasks), so a sink must be thread-safe.
using LogSink = std::function<void(LogLevel level, std::string_view target, std::string_view message)>;

// Installs the sink for the whole process and answers the one it replaces. The sink in place at the
// start writes records at WARN and above to the error stream as "[{level} {target}] {message}".
LogSink set_log_sink(LogSink sink);

void log(LogLevel level, std::string_view target, std::string_view message);

}  // namespace tavel_app::document::package
