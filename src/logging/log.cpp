#include "logging/log.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace logging {

namespace {

constexpr std::string_view kWords[] = {"error", "warn", "info", "debug", "trace"};

char ascii_lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// 0 until the maximum level is known.
std::atomic<uint8_t> g_max_level{0};

struct Logger {
    std::mutex mutex;
    std::shared_ptr<RecordSink> sink;
};

Logger& logger() {
    static Logger* instance = new Logger;  // lives until the process ends, also past static destruction
    return *instance;
}

}  // namespace

std::string_view level_name(Level level) {
    switch (level) {
        case Level::Error:
            return "ERROR";
        case Level::Warn:
            return "WARN";
        case Level::Info:
            return "INFO";
        case Level::Debug:
            return "DEBUG";
        case Level::Trace:
            return "TRACE";
    }
    return "TRACE";
}

std::optional<Level> level_from_word(std::string_view word) {
    for (size_t i = 0; i < std::size(kWords); ++i) {
        std::string_view known = kWords[i];
        if (word.size() != known.size()) {
            continue;
        }
        bool same = true;
        for (size_t k = 0; k < word.size() && same; ++k) {
            same = ascii_lower(word[k]) == known[k];
        }
        if (same) {
            return static_cast<Level>(i + 1);
        }
    }
    return std::nullopt;
}

Level max_level_from_setting(const char* value) {
    if (value == nullptr) {
        return Level::Warn;
    }
    return level_from_word(value).value_or(Level::Warn);
}

Level max_level() {
    uint8_t level = g_max_level.load(std::memory_order_acquire);
    if (level == 0) {
        uint8_t read = static_cast<uint8_t>(max_level_from_setting(std::getenv("QUILLET_LOG")));
        // A concurrent set_max_level wins over the environment.
        g_max_level.compare_exchange_strong(level, read, std::memory_order_acq_rel);
        level = g_max_level.load(std::memory_order_acquire);
    }
    return static_cast<Level>(level);
}

void set_max_level(Level level) {
    g_max_level.store(static_cast<uint8_t>(level), std::memory_order_release);
}

std::string record_line(Level level, std::string_view target, std::string_view message) {
    return fmt::format("[{} {}] {}", level_name(level), target, message);
}

std::shared_ptr<RecordSink> set_record_sink(std::shared_ptr<RecordSink> sink) {
    std::lock_guard lock(logger().mutex);
    std::swap(logger().sink, sink);
    return sink;
}

bool log_enabled(Level level, std::string_view target) {
    if (static_cast<uint8_t>(level) > static_cast<uint8_t>(max_level()))
        return false;
    // The HTTP client and its protocol layer talk a lot below INFO; their records stop there.
    constexpr std::string_view kHttp = "platform::http";
    const bool http = target == kHttp || (target.starts_with(kHttp) && target.substr(kHttp.size()).starts_with("::"));
    return !(http && level > Level::Info);
}

void log_record(Level level, std::string_view target, std::string_view message) {
    if (!log_enabled(level, target)) {
        return;
    }
    std::string line = record_line(level, target, message);
    line.push_back('\n');
    // Outside the lock; a process without an error stream loses this copy only.
    std::fwrite(line.data(), 1, line.size(), stderr);
    line.pop_back();
    std::lock_guard lock(logger().mutex);
    if (logger().sink) {
        try {
            logger().sink->write(level, target, line);
        } catch (...) {
            // A sink that failed midway stays off for the rest of the run; the error-stream copy goes on.
            logger().sink.reset();
        }
    }
}

void log_flush() {
    std::lock_guard lock(logger().mutex);
}

}  // namespace logging
