#pragma once

#include <condition_variable>
#include <deque>
#include <expected>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

#include "common/io_error.h"
#include "platform/files/write_file_atomically.h"

namespace shell::prefs {

// Writes a settings file of the data folder: the folder made private (0700) when missing, then
// the whole text through its own exclusive temporary file and a rename.
std::expected<void, common::IoError> write_settings_file(const std::filesystem::path& target, std::string_view text,
                                                         const platform::files::WriteOptions& options = {});

// The one writer of every settings file: one thread off the UI thread, jobs in the order they
// were started, never two at once, so a file always ends with the last text handed in. A newer
// text for a file whose older text is still waiting replaces it in the queue.
class SettingsWriter {
public:
    using WriteFn = std::function<std::expected<void, common::IoError>(const std::filesystem::path&, std::string_view)>;

    explicit SettingsWriter(WriteFn write = [](const std::filesystem::path& target, std::string_view text) {
        return write_settings_file(target, text);
    });
    ~SettingsWriter();  // finishes what was handed in
    SettingsWriter(const SettingsWriter&) = delete;
    SettingsWriter& operator=(const SettingsWriter&) = delete;

    // Never waits for the disk; failures are dropped, the file keeps its earlier text.
    void submit(std::filesystem::path target, std::string text);
    // Returns once every job handed in so far is done.
    void wait_idle();

private:
    void run();

    WriteFn write_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    std::deque<std::pair<std::filesystem::path, std::string>> queue_;
    bool busy_ = false;
    bool stopping_ = false;
    std::thread thread_;
};

// The process's writer.
SettingsWriter& settings_writer();

}  // namespace shell::prefs
