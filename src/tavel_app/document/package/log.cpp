#include "tavel_app/document/package/log.h"

#include <fmt/format.h>

#include <cstdio>
#include <mutex>

namespace tavel_app::document::package {
namespace {

void default_sink(LogLevel level, std::string_view target, std::string_view message) {
    if (level > LogLevel::Warn)
        return;
    std::string line = fmt::format("[{} {}] {}\n", level_name(level), target, message);
    std::fwrite(line.data(), 1, line.size(), stderr);
}

std::mutex& sink_mutex() {
    static std::mutex mutex;
    return mutex;
}

LogSink& current_sink() {
    static LogSink sink = default_sink;
    return sink;
}

}  // namespace

std::string_view level_name(LogLevel level) {
    switch (level) {
        case LogLevel::Error:
            return "ERROR";
        case LogLevel::Warn:
            return "WARN";
        case LogLevel::Info:
            return "INFO";
        case LogLevel::Debug:
            return "DEBUG";
        case LogLevel::Trace:
            return "TRACE";
    }
    return "TRACE";
}

LogSink set_log_sink(LogSink sink) {
    std::lock_guard lock(sink_mutex());
    LogSink previous = std::move(current_sink());
    current_sink() = sink ? std::move(sink) : LogSink(default_sink);
    return previous;
}

void log(LogLevel level, std::string_view target, std::string_view message) {
    // Records are rare (refused projects), so holding the lock while the sink runs costs nothing
    // and keeps a sink from being replaced under a running call.
    std::lock_guard lock(sink_mutex());
    current_sink()(level, target, message);
}

}  // namespace tavel_app::document::package
