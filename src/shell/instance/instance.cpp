/*
 * Lets one process per data folder be the editor and passes the paths of a later start to it
 * through JSON files in an inbox folder. check_single_instance returns the lock if it is free;
 * otherwise it writes the paths as one file and waits for that file to vanish, which is the only
 * acknowledgement. watch_inbox, run with that lock, polls the inbox, deletes each file and sends
 * its list on the channel.
 */
#include "shell/instance/instance.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <thread>

#include "common/utf8.h"
#include "json/parse.h"
#include "json/write.h"
#include "logging/log.h"
#include "platform/files/write_file_atomically.h"
#include "shell/app/folders.h"
#include "shell/app/random_name.h"

namespace shell::instance {
namespace {

constexpr std::string_view kTarget = "shell::instance";

// The error_code overload reports a failure instead of throwing, and the path then goes out
// unchanged. One that stays relative or empty is dropped by watch_inbox.
std::string absolute_or_given(const std::string& path) {
    if (path.empty())
        return path;
    std::error_code error;
    auto absolute = std::filesystem::absolute(path, error);
    return error ? path : absolute.string();
}

// A hand-off file is read only when it is a regular file of ours, not a link, and small; the
// open never blocks, whatever stands under the name.
std::optional<std::string> read_hand_off(const std::filesystem::path& path) {
    // O_NOFOLLOW makes the open fail on a link, and O_NONBLOCK lets it return at once on a FIFO
    // without a writer.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        return std::nullopt;
    struct stat info {};
    std::optional<std::string> content;
    // Checked on the open descriptor rather than the name, so the answers hold for the very file
    // that is read below.
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == ::getuid() &&
        static_cast<std::uint64_t>(info.st_size) <= kMaxHandOffBytes) {
        std::string text;
        char buffer[65536];
        ssize_t got;
        // The file may grow after fstat, so the limit is checked again. Exactly 1048576 bytes, 16
        // full buffers, still pass: the next read returns 0 and ends the loop. One byte more is
        // appended, then refused after the loop.
        while ((got = ::read(fd, buffer, sizeof buffer)) > 0 && text.size() <= kMaxHandOffBytes)
            text.append(buffer, static_cast<std::size_t>(got));
        if (got == 0 && text.size() <= kMaxHandOffBytes)
            content = std::move(text);
    }
    ::close(fd);
    return content;
}

struct Entry {
    std::filesystem::file_time_type written;
    std::filesystem::path path;
};

std::vector<Entry> finished_hand_offs(const std::filesystem::path& inbox) {
    std::vector<Entry> entries;
    std::error_code error;
    std::filesystem::directory_iterator it(inbox, error);
    if (error)
        return entries;
    for (const auto& item : it) {
        const std::string name = item.path().filename().string();
        const auto dot = name.rfind('.');
        if (dot == std::string::npos || dot == 0 || name.substr(dot + 1) != "json")
            continue;
        // A link whose target is gone has no readable time; it sorts as if written in 1970.
        std::error_code time_error;
        auto written = std::filesystem::last_write_time(item.path(), time_error);
        if (time_error)
            written = std::filesystem::file_time_type::clock::from_sys(std::chrono::system_clock::time_point{});
        entries.push_back({written, item.path()});
    }
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        if (a.written != b.written)
            return a.written < b.written;
        return a.path.native() < b.path.native();
    });
    return entries;
}

}  // namespace

std::string encode_paths(const Paths& paths) {
    std::string out = "[";
    for (std::size_t i = 0; i < paths.size(); ++i) {
        if (i)
            out += ',';
        json::write_string(paths[i], out);
    }
    out += ']';
    return out;
}

// One element that is not a string rejects the whole list. An empty array is a valid, empty list
// and differs from none.
std::optional<Paths> decode_paths(std::string_view text) {
    auto parsed = json::parse(text);
    if (!parsed || !parsed->is_array())
        return std::nullopt;
    Paths paths;
    for (const auto& element : parsed->as_array()) {
        if (!element.is_string())
            return std::nullopt;
        paths.emplace_back(element.as_string());
    }
    return paths;
}

InstanceOutcome check_single_instance(const std::optional<std::filesystem::path>& data_folder, const Paths& paths,
                                      HandOffTiming timing) {
    if (!data_folder)
        return WithoutLock{};
    const auto inbox = *data_folder / "inbox";
    if (auto ok = ensure_data_folder(*data_folder); !ok) {
        logging::log(logging::Level::Warn, kTarget, "no single instance: {}", common::to_string(ok.error()));
        return WithoutLock{};
    }
    if (auto ok = ensure_private_folder(inbox); !ok) {
        logging::log(logging::Level::Warn, kTarget, "no single instance: {}", common::to_string(ok.error()));
        return WithoutLock{};
    }
    auto lock = platform::file_lock::try_lock_file(*data_folder / "instance.lock");
    if (lock)
        return HoldsLock{std::move(*lock), inbox};
    // Any failure kind other than Open is taken to mean that another process holds the lock.
    if (lock.error().kind == platform::file_lock::LockFailure::Kind::Open)
        return WithoutLock{};

    // Another editor holds the lock: hand the paths over.
    auto name = random_hex_name();
    if (!name)
        return WithoutLock{};
    Paths absolute;
    for (const auto& p : paths) {
        // JSON text carries only valid UTF-8, so one path outside it keeps the whole list in this
        // process.
        if (!json::is_valid_utf8(p))
            return WithoutLock{};
        absolute.push_back(absolute_or_given(p));
    }
    const auto target = inbox / (*name + ".json");
    const std::string text = encode_paths(absolute);
    // The watcher may list the inbox at any moment and deletes what it cannot decode, so the file
    // must be complete once its .json name appears.
    auto written = platform::files::write_file_atomically(
        target, [&](platform::files::OutputFile& file) -> std::expected<void, common::IoError> {
            return file.write_all(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
        },
        platform::files::WriteOptions::replacing_link());
    if (!written)
        return WithoutLock{};
    // The steady clock keeps a change of the system time from altering the wait. The defaults, 3 s
    // in steps of 40 ms, give up to about 75 looks.
    const auto deadline = std::chrono::steady_clock::now() + timing.wait;
    while (std::chrono::steady_clock::now() < deadline) {
        std::error_code error;
        if (!std::filesystem::exists(target, error) || error)
            return HandedOver{};
        std::this_thread::sleep_for(timing.step);
    }
    // Whoever deletes the file owns the paths: if our deletion fails, the editor took them.
    if (::unlink(target.c_str()) == 0)
        return WithoutLock{};
    return HandedOver{};
}

void watch_inbox(const std::filesystem::path& inbox, platform::file_lock::HeldLock lock,
                 std::shared_ptr<InboxChannel> channel, WatchTiming timing) {
    while (true) {
        std::this_thread::sleep_for(timing.pause);
        // Nobody will read what we take from now on: leave the files for the next editor.
        if (channel->closed()) {
            lock.release();
            return;
        }
        std::vector<Paths> batches;
        for (const auto& entry : finished_hand_offs(inbox)) {
            // What is refused here is deleted undelivered; a folder stays, since unlink does not
            // remove folders.
            auto content = read_hand_off(entry.path);
            if (!content) {
                ::unlink(entry.path.c_str());
                continue;
            }
            // Sender and watcher both try to delete the file and only one can succeed, so the
            // paths are opened there or here, not in both.
            if (::unlink(entry.path.c_str()) != 0)
                continue;  // tried again next round
            auto paths = decode_paths(*content);
            if (!paths || paths->size() > kMaxHandOffPaths)
                continue;
            // A second start sends absolute paths; anything else did not come from one.
            std::erase_if(*paths, [](const std::string& p) { return p.empty() || p.front() != '/'; });
            // An empty list is sent too, so a start without paths still reaches the receiver.
            batches.push_back(std::move(*paths));
        }
        for (auto& batch : batches)
            if (!channel->send(std::move(batch))) {
                lock.release();
                return;
            }
    }
}

Paths paths_from_file_urls(const std::vector<std::string>& urls) {
    Paths paths;
    for (const auto& url : urls) {
        if (!url.starts_with("file://"))
            continue;
        std::string_view rest = std::string_view(url).substr(7);
        // Only this machine's files: an empty host or "localhost". Any other host would turn
        // into a relative path.
        if (rest.starts_with("localhost/"))
            rest.remove_prefix(9);
        else if (!rest.starts_with('/'))
            continue;
        std::string bytes;
        auto hex = [](char c) -> int {
            if (c >= '0' && c <= '9')
                return c - '0';
            if (c >= 'a' && c <= 'f')
                return c - 'a' + 10;
            if (c >= 'A' && c <= 'F')
                return c - 'A' + 10;
            return -1;
        };
        for (std::size_t i = 0; i < rest.size(); ++i) {
            // %2f becomes 2 * 16 + 15 = 47, a slash. An escape with a bad digit or cut off by the
            // end, such as %zz or a final %4, is kept as written.
            if (rest[i] == '%' && i + 2 < rest.size() && hex(rest[i + 1]) >= 0 && hex(rest[i + 2]) >= 0) {
                bytes += static_cast<char>(hex(rest[i + 1]) * 16 + hex(rest[i + 2]));
                i += 2;
            } else {
                bytes += rest[i];
            }
        }
        // Converted only once all bytes are collected, because one character may span several
        // escapes.
        paths.push_back(common::utf8_lossy(bytes));
    }
    return paths;
}

}  // namespace shell::instance
