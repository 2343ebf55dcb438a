/*
 * Tests the logger through its public functions: how setting words become levels, the form of a
 * line, the filter, and delivery to a sink. Level and sink are shared by the whole process, so the
 * tests that change them use the LogTest fixture, which puts the level back and removes the sink
 * afterwards. Two small sinks stand in for the log file: one keeps what it receives, the other
 * throws on each write.
 */
#include "logging/log.h"

#include <stdexcept>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace logging {
namespace {

struct Captured {
    Level level;
    std::string target;
    std::string line;
};

// Copies target and line into strings, because the views it is handed point at text that
// log_record owns only during the call. The vector needs no lock of its own: writes come under the
// logger's lock.
class CaptureSink : public RecordSink {
  public:
    void write(Level level, std::string_view target, std::string_view line) override {
        records.push_back({level, std::string(target), std::string(line)});
    }
    std::vector<Captured> records;
};

// Counts before throwing, so a test can tell how often the logger still tried it.
class ThrowingSink : public RecordSink {
  public:
    void write(Level, std::string_view, std::string_view) override {
        ++calls;
        throw std::runtime_error("disk full");
    }
    int calls = 0;
};

// Restores the process's level and sink after each test.
class LogTest : public ::testing::Test {
  protected:
    void SetUp() override { saved_level_ = max_level(); }
    void TearDown() override {
        set_max_level(saved_level_);
        set_record_sink(nullptr);
    }
    Level saved_level_ = Level::Warn;
};

TEST(Levels, SettingWordsIgnoreCaseAndAnythingElseIsWarn) {
    struct Case {
        const char* value;
        Level level;
    };
    // Words must match whole: " info" and "info " differ in length from "info", so they fall back
    // to Warn instead of being trimmed.
    for (const Case& c :
         {Case{"error", Level::Error}, Case{"WARN", Level::Warn}, Case{"Info", Level::Info},
          Case{"Debug", Level::Debug}, Case{"tRaCe", Level::Trace}, Case{"verbose", Level::Warn},
          Case{"off", Level::Warn}, Case{"", Level::Warn}, Case{" info", Level::Warn},
          Case{"info ", Level::Warn}, Case{"\xFF\xFE", Level::Warn}}) {
        EXPECT_EQ(max_level_from_setting(c.value), c.level) << c.value;
    }
    EXPECT_EQ(max_level_from_setting(nullptr), Level::Warn);
    EXPECT_EQ(level_name(Level::Error), "ERROR");
    EXPECT_EQ(level_name(Level::Trace), "TRACE");
}

TEST(Levels, RecordLineForm) {
    EXPECT_EQ(record_line(Level::Warn, "shell::run", "startup failed"), "[WARN shell::run] startup failed");
    // The message is an argument, not a format string, so its braces come out unchanged.
    EXPECT_EQ(record_line(Level::Info, "tavel_app::media", "a {} brace"),
              "[INFO tavel_app::media] a {} brace");
}

TEST_F(LogTest, TheFilterPassesRecordsUpToTheMaximum) {
    auto sink = std::make_shared<CaptureSink>();
    set_record_sink(sink);
    set_max_level(Level::Info);
    EXPECT_TRUE(log_enabled(Level::Info, "tavel_app::media"));
    EXPECT_FALSE(log_enabled(Level::Debug, "tavel_app::media"));
    log(Level::Info, "tavel_app::media", "a video could not be opened: {}", "file error: gone");
    // Debug is 4 and the maximum is Info, 3, so this call is dropped before formatting; two of the
    // three calls reach the sink.
    log(Level::Debug, "tavel_app::media", "dropped {}", 1);
    log_record(Level::Error, "shell::run", "kept");
    ASSERT_EQ(sink->records.size(), 2u);
    EXPECT_EQ(sink->records[0].level, Level::Info);
    EXPECT_EQ(sink->records[0].target, "tavel_app::media");
    EXPECT_EQ(sink->records[0].line, "[INFO tavel_app::media] a video could not be opened: file error: gone");
    EXPECT_EQ(sink->records[1].line, "[ERROR shell::run] kept");
}

TEST_F(LogTest, TheHttpClientIsCappedAtInfo) {
    set_max_level(Level::Trace);
    struct Case {
        const char* target;
        Level level;
        bool passes;
    } cases[] = {
        {"platform::http", Level::Debug, false},     {"platform::http", Level::Info, true},
        {"platform::http::tls", Level::Trace, false}, {"platform::httpish", Level::Debug, true},
        {"tavel_app::editor", Level::Debug, true},   {"platform::http::tls", Level::Warn, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(log_enabled(c.level, c.target), c.passes) << c.target;
}

TEST_F(LogTest, ConcurrentRecordsArriveWhole) {
    auto sink = std::make_shared<CaptureSink>();
    set_record_sink(sink);
    set_max_level(Level::Error);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([t] {
            for (int i = 0; i < 50; ++i) {
                log(Level::Error, "test", "thread {} record {}", t, i);
            }
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    // 4 threads times 50 records; the joins above make reading the vector without the lock sound.
    ASSERT_EQ(sink->records.size(), 200u);
    for (const auto& r : sink->records) {
        EXPECT_TRUE(r.line.starts_with("[ERROR test] thread ")) << r.line;
    }
}

TEST_F(LogTest, AFailingSinkIsDroppedAndLoggingGoesOn) {
    auto failing = std::make_shared<ThrowingSink>();
    set_record_sink(failing);
    set_max_level(Level::Error);
    log_record(Level::Error, "test", "first");
    log_record(Level::Error, "test", "second");
    EXPECT_EQ(failing->calls, 1);
    // The null answer shows that the logger had already let go of the sink after its first throw.
    EXPECT_EQ(set_record_sink(nullptr), nullptr);
    log_flush();
}

}  // namespace
}  // namespace logging
