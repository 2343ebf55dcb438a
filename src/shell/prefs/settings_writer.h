#pragma once

#include <condition_variable>
#include <deque>
#include <expected>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "common/io_error.h"
#include "platform/files/write_file_atomically.h"
#include "shell/prefs/settings.h"

namespace shell::prefs {

// Whether a write may go through a link standing at the file's name: only for a file that was
// read through that link as the program's own; otherwise the link is replaced, never followed.
enum class ThroughLink : bool { No, Yes };

// Writes a settings file of the data folder: the folder made private (0700) when missing, then
// the whole text through its own exclusive temporary file and a rename.
std::expected<void, common::IoError> write_settings_file(const std::filesystem::path& target, std::string_view text,
                                                         ThroughLink through = ThroughLink::No,
                                                         platform::files::WriteOptions options = {});

// When the loader found preferences.json unreadable as a whole, its bytes are copied at once to
// "preferences.json.damaged" (or .damaged.2, .3, ... when older damage is kept there), so that the user can be told where they
// are before anything is saved; the file is then Kept and may be saved over, a link at its name
// replaced. A failed copy leaves the file Damaged, and the first save tries the copy again.
void keep_damaged_preferences(const std::filesystem::path& data_folder, LoadedSettings& loaded);

// The start's reading: settings come only from a data folder they could be saved to (a refused
// one gives every default; the start tells why), and damage found is kept aside at once.
LoadedSettings load_settings_at_start(const std::optional<std::filesystem::path>& data_folder);

// The one writer of every settings file: one thread off the UI thread, jobs in the order they
// were started, never two at once, so a file always ends with the last text handed in. A newer
// text for a file whose older text is still waiting replaces it in the queue.
class SettingsWriter {
public:
    // Writes the text; when `keep_old_as` is given, the file's old content is first copied there
    // and a failed copy leaves the file alone.
    using WriteFn = std::function<std::expected<void, common::IoError>(
        const std::filesystem::path& target, std::string_view text, const std::optional<std::filesystem::path>& keep_old_as,
        ThroughLink through)>;

    explicit SettingsWriter(WriteFn write = [](const std::filesystem::path& target, std::string_view text,
                                               const std::optional<std::filesystem::path>& keep_old_as,
                                               ThroughLink through) {
        platform::files::WriteOptions options;
        if (keep_old_as)
            options.backup_path = [copy = *keep_old_as](const std::filesystem::path&) { return copy; };
        return write_settings_file(target, text, through, std::move(options));
    });
    ~SettingsWriter();  // finishes what was handed in
    SettingsWriter(const SettingsWriter&) = delete;
    SettingsWriter& operator=(const SettingsWriter&) = delete;

    // Never waits for the disk; failures are dropped, the file keeps its earlier text. With
    // `keep_old_as`, the old content is copied there before the file is replaced; until such a copy
    // succeeds, every later text for the file asks for it again.
    void submit(std::filesystem::path target, std::string text,
                std::optional<std::filesystem::path> keep_old_as = std::nullopt,
                ThroughLink through = ThroughLink::No);
    // Returns once every job handed in so far is done.
    void wait_idle();

    // Told on the writer's thread after each write: the target and the failure, none when the
    // text is on disk. A failed text is not tried again by itself: the next text for the file is.
    using ReportFn = std::function<void(const std::filesystem::path& target, const std::optional<common::IoError>& failure)>;
    void set_report(ReportFn report);

private:
    void run();

    WriteFn write_;
    ReportFn report_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    struct Job {
        std::filesystem::path target;
        std::string text;
        std::optional<std::filesystem::path> keep_old_as;
        ThroughLink through = ThroughLink::No;
    };
    std::deque<Job> queue_;
    std::vector<std::pair<std::filesystem::path, std::filesystem::path>> copies_owed_;
    bool busy_ = false;
    bool stopping_ = false;
    std::thread thread_;
};

// The process's writer.
SettingsWriter& settings_writer();

// How the saves of one settings file treat what was found there at start: a file that was not
// read is never saved over (the change stays in memory, one warning names the file); before the
// first save over a damaged file its bytes are kept as NAME.damaged or a numbered name beside it
// (one warning names both).
// Only a file read as the program's own is written through a link at its name.
class GuardedSettingsFile {
public:
    GuardedSettingsFile(std::filesystem::path target, FileStanding standing)
        : target_(std::move(target)), standing_(standing) {}
    // Hands the text to the writer when the file may be saved over; otherwise the change stays in
    // memory and the answer says why ("it could not be read when the program started").
    std::optional<std::string> save(SettingsWriter& writer, std::string text);

private:
    std::filesystem::path target_;
    FileStanding standing_;
    bool warned_ = false;
};

}  // namespace shell::prefs
