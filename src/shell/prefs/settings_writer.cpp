/*
 * Puts settings on disk from a background thread and sees that a damaged file is copied aside
 * before its name gets new content. GuardedSettingsFile::save decides by standing whether to
 * refuse, to ask for a copy or to write through a link, then calls submit; run takes the jobs from
 * the queue and hands them to write_. Queue, busy flag, owed copies and report function are shared
 * under mutex_, which is released while a write or a report runs. load_settings_at_start makes the
 * copy at once, so that a later save finds the file Kept.
 */
#include "shell/prefs/settings_writer.h"

#include "json/parse.h"

#include <algorithm>

#include "logging/log.h"
#include "platform/files/write_file_atomically.h"
#include "shell/app/folders.h"

namespace shell::prefs {
namespace {

constexpr std::string_view kTarget = "shell::prefs";
constexpr int kDamagedCopies = 20;

// NAME.damaged, else NAME.damaged.2, .3, ...: the first name that is free or already holds these
// very bytes, so that every damage found is kept and the same one only once. When all are taken
// the last is replaced.
std::filesystem::path damaged_copy_path(const std::filesystem::path& target, const std::optional<std::string>& bytes) {
    std::filesystem::path copy;
    for (int n = 1; n <= kDamagedCopies; ++n) {
        copy = target;
        copy += n == 1 ? std::string(".damaged") : ".damaged." + std::to_string(n);
        std::error_code error;
        // Looks at the name itself, so a link that leads nowhere still counts as taken.
        if (!std::filesystem::exists(std::filesystem::symlink_status(copy, error)))
            break;
        // A link is not accepted as an earlier copy, even if the file behind it has the same
        // bytes. Without bytes nothing can match, and the search goes on to a free name.
        if (bytes && !std::filesystem::is_symlink(copy, error) && read_settings_file(copy) == bytes)
            break;
    }
    return copy;
}

}  // namespace

std::expected<void, common::IoError> write_settings_file(const std::filesystem::path& target, std::string_view text,
                                                         ThroughLink through, platform::files::WriteOptions options) {
    // Overrides what the caller set in options; through alone decides.
    options.replace_link = through == ThroughLink::No;
    if (!target.has_parent_path())
        return std::unexpected(common::IoError::other("no parent directory"));
    if (auto ok = ensure_data_folder(target.parent_path()); !ok)
        return ok;
    return platform::files::write_file_atomically(
        target, [&](platform::files::OutputFile& file) -> std::expected<void, common::IoError> {
            return file.write_all(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
        },
        options);
}

std::expected<std::string, common::IoError> RecentFiles::checked_json() const {
    for (const auto& p : paths)
        if (!json::is_valid_utf8(p))
            return std::unexpected(common::IoError::other("path contains invalid UTF-8 characters"));
    return to_json();
}

void keep_damaged_preferences(const std::filesystem::path& data_folder, LoadedSettings& loaded) {
    if (loaded.preferences_file != FileStanding::Damaged)
        return;
    const std::filesystem::path target = data_folder / "preferences.json";
    // Set before anything can fail, so each early return below leaves it naming the file itself.
    loaded.preferences_kept_as = target;
    if (std::error_code error; std::filesystem::is_symlink(target, error)) {
        // When the link cannot be resolved, the text stored in the link is reported instead.
        loaded.preferences_link_led_to = std::filesystem::canonical(target, error);
        if (error)
            loaded.preferences_link_led_to = std::filesystem::read_symlink(target, error);
        logging::log(logging::Level::Warn, kTarget,
                     "{} is a link to {}, which is not settings: that file is left alone and the link will be "
                     "replaced by a settings file of its own",
                     target.string(), loaded.preferences_link_led_to->string());
    }
    auto bytes = read_settings_file(target);
    if (!bytes)
        return;
    const std::filesystem::path copy = damaged_copy_path(target, bytes);
    // On failure the standing stays Damaged, and the first GuardedSettingsFile::save tries the
    // copy again.
    if (auto kept = write_settings_file(copy, *bytes); !kept) {
        logging::log(logging::Level::Warn, kTarget, "{} was damaged and could not be copied to {}: {}", target.string(),
                     copy.string(), common::to_string(kept.error()));
        return;
    }
    logging::log(logging::Level::Warn, kTarget, "{} was damaged; its old content is kept as {}", target.string(),
                 copy.string());
    loaded.preferences_kept_as = copy;
    loaded.preferences_file = FileStanding::Kept;
}

LoadedSettings load_settings_at_start(const std::optional<std::filesystem::path>& data_folder) {
    // A folder that ensure_data_folder refuses is treated like none at all: defaults are loaded
    // and nothing is copied.
    const auto usable = data_folder && ensure_data_folder(*data_folder) ? data_folder : std::nullopt;
    LoadedSettings loaded = load_settings(usable);
    if (usable)
        keep_damaged_preferences(*usable, loaded);
    return loaded;
}

// run starts as soon as thread_ is constructed, so the members it uses must be declared ahead of
// thread_.
SettingsWriter::SettingsWriter(WriteFn write) : write_(std::move(write)), thread_([this] { run(); }) {}

// Jobs still queued are written first: run returns only when stopping_ is set and the queue is
// empty.
SettingsWriter::~SettingsWriter() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    thread_.join();
}

void SettingsWriter::submit(std::filesystem::path target, std::string text,
                            std::optional<std::filesystem::path> keep_old_as, ThroughLink through) {
    {
        std::lock_guard lock(mutex_);
        for (auto& waiting : queue_)
            if (waiting.target == target) {
                // The older text would be overwritten at once; the file's order with other files
                // does not matter, only its own last text.
                waiting.text = std::move(text);
                waiting.through = through;
                // A copy asked for by the older job survives a newer one that names none;
                // otherwise merging would lose the damaged content.
                if (keep_old_as)
                    waiting.keep_old_as = std::move(keep_old_as);
                return;
            }
        queue_.push_back({std::move(target), std::move(text), std::move(keep_old_as), through});
    }
    wake_.notify_one();
}

void SettingsWriter::wait_idle() {
    std::unique_lock lock(mutex_);
    idle_.wait(lock, [this] { return queue_.empty() && !busy_; });
}

void SettingsWriter::run() {
    std::unique_lock lock(mutex_);
    while (true) {
        wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
        if (queue_.empty()) {
            if (stopping_)
                return;
            continue;
        }
        Job job = std::move(queue_.front());
        queue_.pop_front();
        // A copy that failed with an earlier write of this target is added to the job, unless the
        // job names its own.
        auto owed = std::find_if(copies_owed_.begin(), copies_owed_.end(),
                                 [&](const auto& entry) { return entry.first == job.target; });
        if (owed != copies_owed_.end()) {
            if (!job.keep_old_as)
                job.keep_old_as = owed->second;
            copies_owed_.erase(owed);
        }
        busy_ = true;
        lock.unlock();
        // Written without the lock, so submit does not wait for the disk. busy_ keeps wait_idle
        // waiting meanwhile.
        const auto result = write_(job.target, job.text, job.keep_old_as, job.through);
        const bool written = result.has_value();
        lock.lock();
        // Calls a copy of the function without the lock, so a report may call submit or
        // set_report. It must not call wait_idle, as busy_ is still set.
        if (ReportFn report = report_) {
            lock.unlock();
            report(job.target, written ? std::nullopt : std::optional<common::IoError>(result.error()));
            lock.lock();
        }
        // The text itself is not queued again; the copy waits for the next submit of this target.
        if (!written && job.keep_old_as)
            copies_owed_.emplace_back(job.target, *job.keep_old_as);
        busy_ = false;
        if (queue_.empty())
            idle_.notify_all();
    }
}

void SettingsWriter::set_report(ReportFn report) {
    std::lock_guard lock(mutex_);
    report_ = std::move(report);
}

SettingsWriter& settings_writer() {
    // Never deleted, so the destructor that drains the queue does not run for this one.
    static SettingsWriter* writer = new SettingsWriter();  // lives to the end; the last save is joined at quit
    return *writer;
}

std::optional<std::string> GuardedSettingsFile::save(SettingsWriter& writer, std::string text) {
    switch (standing_) {
        case FileStanding::Unread:
            if (!warned_)
                logging::log(logging::Level::Warn, kTarget,
                             "{} could not be read at start; changes are kept in memory and not saved over it",
                             target_.string());
            // The log gets one warning per object, while the caller is given the reason each time.
            warned_ = true;
            return "it could not be read when the program started";
        case FileStanding::Damaged: {
            std::filesystem::path copy = damaged_copy_path(target_, read_settings_file(target_));
            logging::log(logging::Level::Warn, kTarget, "{} was damaged; its old content is kept as {}",
                         target_.string(), copy.string());
            writer.submit(target_, std::move(text), std::move(copy));
            // Set once the copy is requested, not once it is made; if the write fails, run
            // remembers the copy.
            standing_ = FileStanding::Kept;
            return std::nullopt;
        }
        case FileStanding::Missing:
        case FileStanding::Kept:
            writer.submit(target_, std::move(text));
            return std::nullopt;
        case FileStanding::Read:
            // The one standing that passes ThroughLink::Yes, since the content behind the link was
            // read as settings.
            writer.submit(target_, std::move(text), std::nullopt, ThroughLink::Yes);
            return std::nullopt;
    }
    return std::nullopt;
}

}  // namespace shell::prefs
