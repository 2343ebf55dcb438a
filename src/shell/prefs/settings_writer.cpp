#include "shell/prefs/settings_writer.h"

#include "platform/files/write_file_atomically.h"
#include "shell/app/folders.h"

namespace shell::prefs {

std::expected<void, common::IoError> write_settings_file(const std::filesystem::path& target, std::string_view text,
                                                         const platform::files::WriteOptions& options) {
    if (!target.has_parent_path())
        return std::unexpected(common::IoError::other("no parent directory"));
    if (auto ok = ensure_private_folder(target.parent_path()); !ok)
        return ok;
    return platform::files::write_file_atomically(
        target, [&](platform::files::OutputFile& file) -> std::expected<void, common::IoError> {
            return file.write_all(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
        },
        options);
}

SettingsWriter::SettingsWriter(WriteFn write) : write_(std::move(write)), thread_([this] { run(); }) {}

SettingsWriter::~SettingsWriter() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    thread_.join();
}

void SettingsWriter::submit(std::filesystem::path target, std::string text) {
    {
        std::lock_guard lock(mutex_);
        for (auto& waiting : queue_)
            if (waiting.first == target) {
                // The older text would be overwritten at once; the file's order with other files
                // does not matter, only its own last text.
                waiting.second = std::move(text);
                return;
            }
        queue_.emplace_back(std::move(target), std::move(text));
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
        auto job = std::move(queue_.front());
        queue_.pop_front();
        busy_ = true;
        lock.unlock();
        (void)write_(job.first, job.second);
        lock.lock();
        busy_ = false;
        if (queue_.empty())
            idle_.notify_all();
    }
}

SettingsWriter& settings_writer() {
    static SettingsWriter* writer = new SettingsWriter();  // lives to the end; the last save is joined at quit
    return *writer;
}

}  // namespace shell::prefs
