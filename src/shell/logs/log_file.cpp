/*
 * Appends time-stamped records to a log file. open_log_file readies the folders, rotates a large
 * file if asked, then opens the log and checks it before a FileSink takes over the descriptor. It
 * returns null when a needed step fails, and set_up_logging hands that result on unchanged.
 */
#include "shell/logs/log_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <string>

#include "shell/app/folders.h"

namespace shell::logs {
namespace {

// Owns the descriptor and closes it when the last shared owner lets go. Level and target are not
// used; a caller who wants them in the file has them in the line.
class FileSink : public logging::RecordSink {
public:
    explicit FileSink(int fd) : fd_(fd) {}
    ~FileSink() override { ::close(fd_); }
    void write(logging::Level, std::string_view, std::string_view line) override {
        std::string text = local_timestamp();
        text += ' ';
        text += line;
        text += '\n';
        // One write per record on an O_APPEND file: lines of two processes never interleave.
        (void)!::write(fd_, text.data(), text.size());
    }

private:
    int fd_;
};

}  // namespace

std::string local_timestamp() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    ::localtime_r(&now, &local);
    char buffer[32];
    std::strftime(buffer, sizeof buffer, "%Y-%m-%d %H:%M:%S", &local);
    return buffer;
}

std::shared_ptr<logging::RecordSink> open_log_file(const std::optional<std::filesystem::path>& logs_folder, bool rotate) {
    if (!logs_folder)
        return nullptr;
    if (logs_folder->has_parent_path() && !ensure_data_folder(logs_folder->parent_path()))
        return nullptr;
    if (!ensure_private_folder(*logs_folder))
        return nullptr;
    const auto log = *logs_folder / "app.log";
    struct stat info {};
    // A file of exactly 1,048,576 bytes stays and one byte more moves. The rename replaces an
    // earlier app.1.log, so a single old log is kept.
    if (rotate && ::lstat(log.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
        static_cast<std::uint64_t>(info.st_size) > kRotateAbove)
        (void)::rename(log.c_str(), (*logs_folder / "app.1.log").c_str());
    // O_NONBLOCK keeps a FIFO of this name from stalling the start: the open fails, or the fstat
    // check below turns it away.
    int fd = ::open(log.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600);
    if (fd < 0)
        return nullptr;
    // The log may hold paths and names: readable by this user only, also when an older file was
    // made wider.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || ::fchmod(fd, 0600) != 0) {
        ::close(fd);
        return nullptr;
    }
    return std::make_shared<FileSink>(fd);
}

void set_up_logging(const std::optional<std::filesystem::path>& logs_folder, bool rotate) {
    logging::set_max_level(logging::max_level_from_setting(std::getenv("QUILLET_LOG")));
    logging::set_record_sink(open_log_file(logs_folder, rotate));
}

}  // namespace shell::logs
