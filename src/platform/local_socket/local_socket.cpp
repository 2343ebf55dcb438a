/*
 * Carries byte streams between local processes over Unix domain sockets, with reads and writes
 * that other threads can cancel. listen_at makes a Listener, whose accept returns a Stream for
 * each connection; connect_to makes the Stream of the connecting side. Each object owns its socket
 * and an eventfd that it polls beside the socket. Cancel and stop write to that eventfd and
 * nothing reads it back, so once signalled it stays so for the object's life. Failures come back
 * as IoError values made from errno.
 */
#include "platform/local_socket/local_socket.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace platform::local_socket {
namespace {

using common::IoError;

std::unexpected<IoError> fail(int code) { return std::unexpected(IoError::from_errno(code)); }

// No deadline gives -1, which poll takes as no limit. Rounding up keeps a remaining 0.3 ms from
// becoming 0, which would make the caller time out early; the cap of 1 << 30 ms keeps the value
// within int.
int poll_timeout(std::optional<Clock::time_point> deadline) {
    if (!deadline)
        return -1;
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(*deadline - Clock::now()).count();
    return left <= 0 ? 0 : static_cast<int>(std::min<long long>(left, 1 << 30));
}

// A path of 107 bytes fits and one of 108 does not, as the zeroed last byte must stay to end it.
// An embedded zero would cut the name short, and a leading one would mean the abstract namespace.
bool fill_address(const std::filesystem::path& path, sockaddr_un& addr) {
    const std::string& text = path.native();
    if (text.empty() || text.size() > kMaxPathBytes || text.find('\0') != std::string::npos)
        return false;
    std::memset(&addr, 0, sizeof addr);
    addr.sun_family = AF_UNIX;
    std::memcpy(addr.sun_path, text.data(), text.size());
    return true;
}

bool signalled(int event_fd) {
    pollfd p{event_fd, POLLIN, 0};
    return ::poll(&p, 1, 0) > 0;
}

}  // namespace

Stream::Stream(int fd) : fd_(fd), cancel_fd_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

Stream::~Stream() {
    ::close(fd_);
    if (cancel_fd_ >= 0)
        ::close(cancel_fd_);
}

void Stream::cancel(bool disconnect) {
    const std::uint64_t one = 1;
    // Signalled before the shutdown, so a read woken in this process finds the event and reports
    // ECANCELED instead of an end of stream.
    if (cancel_fd_ >= 0)
        (void)!::write(cancel_fd_, &one, sizeof one);
    if (disconnect)
        ::shutdown(fd_, SHUT_RDWR);
}

// The timeout is worked out again on each round from the fixed deadline, so signals that interrupt
// poll do not lengthen the wait.
std::expected<void, IoError> Stream::wait_for(short events, std::optional<Clock::time_point> deadline) {
    for (;;) {
        pollfd fds[2] = {{fd_, events, 0}, {cancel_fd_, POLLIN, 0}};
        const int n = ::poll(fds, cancel_fd_ >= 0 ? 2 : 1, poll_timeout(deadline));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return fail(errno);
        }
        // Looked at before success is returned, so a cancel wins even when the socket is ready as
        // well.
        if (cancel_fd_ >= 0 && (fds[1].revents & POLLIN))
            return fail(ECANCELED);
        if (n == 0)
            return fail(ETIMEDOUT);
        return {};
    }
}

std::expected<std::size_t, IoError> Stream::read_some(std::span<char> out, std::optional<Clock::time_point> deadline) {
    for (;;) {
        if (auto ok = wait_for(POLLIN, deadline); !ok)
            return std::unexpected(ok.error());
        // MSG_DONTWAIT because readiness can be gone by now; EAGAIN then leads back to the wait,
        // where cancel and deadline still count. An empty out also gives 0, which looks like the
        // end of the stream.
        const ssize_t n = ::recv(fd_, out.data(), out.size(), MSG_DONTWAIT);
        if (n >= 0)
            return static_cast<std::size_t>(n);
        if (errno == EINTR || errno == EAGAIN)
            continue;
        if (errno == ECONNRESET || errno == EPIPE)
            return 0;  // a peer gone mid-stream reads as the end of it
        return fail(errno);
    }
}

// Sends first and waits only when the socket's buffer is full, so a deadline already past fails
// only if the bytes do not fit at once. An error can follow a partial write; wrote_any then tells
// the caller that some bytes have left.
std::expected<void, IoError> Stream::write_all(std::span<const char> bytes, std::optional<Clock::time_point> deadline) {
    wrote_any_ = false;
    std::size_t done = 0;
    while (done < bytes.size()) {
        // Checked on every round, since sends that keep succeeding would never reach the wait that
        // notices a cancel.
        if (signalled(cancel_fd_))
            return fail(ECANCELED);
        const ssize_t n = ::send(fd_, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
            wrote_any_ = true;
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno != EAGAIN)
            return fail(errno);
        if (auto ok = wait_for(POLLOUT, deadline); !ok)
            return std::unexpected(ok.error());
    }
    return {};
}

std::expected<PeerCredentials, IoError> peer_credentials(int fd) {
    ucred cred{};
    socklen_t len = sizeof cred;
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0)
        return fail(errno);
    if (cred.pid <= 0)
        return std::unexpected(IoError::other("the peer has no process"));
    return PeerCredentials{cred.pid, cred.uid};
}

Listener::Listener(int fd, std::filesystem::path path)
    : fd_(fd), cancel_fd_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)), path_(std::move(path)) {}

Listener::~Listener() {
    stop();
    ::close(fd_);
    if (cancel_fd_ >= 0)
        ::close(cancel_fd_);
}

void Listener::stop() {
    const std::uint64_t one = 1;
    // The lasting event makes a second stop do nothing, so the destructor does not remove a socket
    // file that a newer listener has since put at the path.
    if (cancel_fd_ >= 0 && !signalled(cancel_fd_)) {
        (void)!::write(cancel_fd_, &one, sizeof one);
        ::shutdown(fd_, SHUT_RDWR);
        struct stat st {};
        // lstat does not follow a symbolic link, so only a socket of this user at the path itself
        // is removed.
        if (::lstat(path_.c_str(), &st) == 0 && S_ISSOCK(st.st_mode) && st.st_uid == ::geteuid())
            ::unlink(path_.c_str());
    }
}

std::expected<std::shared_ptr<Stream>, IoError> Listener::accept() {
    for (;;) {
        pollfd fds[2] = {{fd_, POLLIN, 0}, {cancel_fd_, POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            return fail(errno);
        }
        if (fds[1].revents & POLLIN)
            return fail(ECANCELED);
        const int c = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (c >= 0)
            return std::make_shared<Stream>(c);
        // ECONNABORTED means that one client gave up before it was accepted; the listener itself
        // still works.
        if (errno == EINTR || errno == EAGAIN || errno == ECONNABORTED)
            continue;
        return fail(errno);
    }
}

std::expected<std::unique_ptr<Listener>, IoError> listen_at(const std::filesystem::path& path) {
    sockaddr_un addr{};
    if (!fill_address(path, addr))
        return fail(ENAMETOOLONG);
    struct stat st {};
    if (::lstat(path.c_str(), &st) == 0) {
        if (!S_ISSOCK(st.st_mode) || st.st_uid != ::geteuid())
            return fail(EEXIST);
        // A socket nobody answers on is a leftover of a run that ended without cleaning up.
        if (auto live = connect_to(path); live)
            return fail(EADDRINUSE);
        ::unlink(path.c_str());
    }
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return fail(errno);
    // The mode is set between bind and listen: until listen succeeds connections are refused, so
    // nobody gets in under the wider mode bind may have left.
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0 || ::chmod(path.c_str(), 0600) != 0 ||
        ::listen(fd, 16) != 0) {
        // Saved first, because close may overwrite errno.
        const int e = errno;
        ::close(fd);
        return fail(e);
    }
    return std::make_unique<Listener>(fd, path);
}

std::expected<std::shared_ptr<Stream>, IoError> connect_to(const std::filesystem::path& path) {
    sockaddr_un addr{};
    if (!fill_address(path, addr))
        return fail(ENAMETOOLONG);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return fail(errno);
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0) {
        const int e = errno;
        ::close(fd);
        return fail(e);
    }
    return std::make_shared<Stream>(fd);
}

}  // namespace platform::local_socket
