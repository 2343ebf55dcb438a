#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include <fmt/format.h>

namespace logging {

// Most severe first; a record passes when its number is at most the process's maximum level.
enum class Level : uint8_t { Error = 1, Warn = 2, Info = 3, Debug = 4, Trace = 5 };

// "ERROR", "WARN", "INFO", "DEBUG", "TRACE".
std::string_view level_name(Level level);

// The level of a configuration word "error", "warn", "info", "debug" or "trace", letter case
// ignored; nothing for any other text.
std::optional<Level> level_from_word(std::string_view word);

// The maximum level that a value of QUILLET_LOG asks for: its configuration word, else WARN (also
// for an unset variable, passed as null).
Level max_level_from_setting(const char* value);

// The process's maximum level: QUILLET_LOG as read on first use, unless set_max_level came first.
Level max_level();
// Called once by the program's logging set-up.
void set_max_level(Level level);

// "[{level} {target}] {message}"
std::string record_line(Level level, std::string_view target, std::string_view message);

// Where records go besides the error stream (the program's log file). Written under the logger's
// lock, so lines of concurrent records never interleave; `line` is the record line without its
// line feed.
class RecordSink {
  public:
    virtual ~RecordSink() = default;
    virtual void write(Level level, std::string_view target, std::string_view line) = 0;
};

// Installs the sink (null: none) and answers the one it replaces.
std::shared_ptr<RecordSink> set_record_sink(std::shared_ptr<RecordSink> sink);

// Whether a record of this level and target would be written: at most the maximum level, and
// at most INFO for platform::http and the modules below it.
bool log_enabled(Level level, std::string_view target);

// Writes one record to the error stream and to the sink, if it passes the filter. Never fails.
void log_record(Level level, std::string_view target, std::string_view message);

// Formats the message only when the record passes.
template <typename... Args>
void log(Level level, std::string_view target, fmt::format_string<Args...> format, Args&&... args) {
    if (log_enabled(level, target)) {
        log_record(level, target, fmt::format(format, std::forward<Args>(args)...));
    }
}

// Takes and releases the logger's lock: records are written unbuffered, so nothing else is pending.
void log_flush();

}  // namespace logging
