#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstddef>
#include <expected>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "common/io_error.h"

namespace platform::local_socket {

using Clock = std::chrono::steady_clock;

// The longest socket path the system takes (sun_path less its terminating zero).
inline constexpr std::size_t kMaxPathBytes = 107;

// The shared part of one connected stream socket: its descriptor and an event that, once
// signalled, makes every pending and later read or write fail with ECANCELED. Other threads
// hold it only to cancel.
class Stream {
  public:
    explicit Stream(int fd);
    ~Stream();
    Stream(const Stream&) = delete;
    Stream& operator=(const Stream&) = delete;

    int fd() const { return fd_; }
    // Wakes every waiting read or write; when `disconnect` is set also shuts the socket down so
    // the peer's blocked read ends too.
    void cancel(bool disconnect);

    // Reads up to out.size() bytes; 0 at the end of the stream. Waits at most until the
    // deadline (ETIMEDOUT after it).
    std::expected<std::size_t, common::IoError> read_some(std::span<char> out, std::optional<Clock::time_point> deadline);
    // Writes every byte (MSG_NOSIGNAL: a gone peer is EPIPE, never a signal).
    std::expected<void, common::IoError> write_all(std::span<const char> bytes,
                                                   std::optional<Clock::time_point> deadline);
    // Whether any byte has left by the last write_all (for callers that must know whether a
    // failed message may have reached the peer).
    bool wrote_any() const { return wrote_any_; }

  private:
    std::expected<void, common::IoError> wait_for(short events, std::optional<Clock::time_point> deadline);
    int fd_;
    int cancel_fd_;
    bool wrote_any_ = false;
};

// The other end's credentials as the kernel recorded them at connect time.
struct PeerCredentials {
    pid_t pid = 0;
    uid_t uid = 0;
};
std::expected<PeerCredentials, common::IoError> peer_credentials(int fd);

// A listening socket bound to a path in the file system (never the abstract namespace).
class Listener {
  public:
    Listener(int fd, std::filesystem::path path);
    ~Listener();
    Listener(const Listener&) = delete;
    Listener& operator=(const Listener&) = delete;

    // Waits for the next connection; ECANCELED once `stop` was called.
    std::expected<std::shared_ptr<Stream>, common::IoError> accept();
    // Wakes accept for good and removes the socket file.
    void stop();
    const std::filesystem::path& path() const { return path_; }

  private:
    int fd_;
    int cancel_fd_;
    std::filesystem::path path_;
};

// Binds and listens at the path with mode 0600. A socket file left there by a previous run of
// this user is replaced; anything else at the path is refused (EEXIST).
std::expected<std::unique_ptr<Listener>, common::IoError> listen_at(const std::filesystem::path& path);

// Connects to the socket at the path without blocking on a full backlog: EAGAIN then means busy,
// ENOENT or ECONNREFUSED that nobody listens.
std::expected<std::shared_ptr<Stream>, common::IoError> connect_to(const std::filesystem::path& path);

}  // namespace platform::local_socket
