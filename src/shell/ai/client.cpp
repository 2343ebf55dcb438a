/*
 * Connects the assistant-side process to the running app over a local socket. The secret and the
 * socket path are read from disk once, then a bounded loop connects, verifies the peer, sends the
 * greeting and reads the answer. Failures come back as one of three kinds, so the caller can tell
 * an absent app from a broken exchange or a refusal. The order matters: the peer is identified
 * before the secret is sent to it.
 */
#include "shell/ai/client.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <fmt/format.h>
#include <thread>

#include "json/parse.h"
#include "shell/ai/endpoint.h"

namespace shell::ai {
namespace {

ConnectError not_running() { return {ConnectError::Kind::NotRunning, {}, {}}; }
ConnectError io(common::IoError e) { return {ConnectError::Kind::Io, std::move(e), {}}; }
ConnectError rejected(std::string text) { return {ConnectError::Kind::Rejected, {}, std::move(text)}; }

// Closed means the other end went away, so it reads as an absent app; kinds without an I/O error
// of their own keep their text inside one.
ConnectError from_frame(const FrameError& e) {
    switch (e.kind) {
        case FrameError::Kind::Closed:
            return not_running();
        case FrameError::Kind::Io:
            return io(e.io);
        default:
            return io(common::IoError::other(to_string(e)));
    }
}

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

}  // namespace

std::optional<std::string> read_secret(const std::filesystem::path& file) {
    // O_NOFOLLOW refuses a symbolic link as the last path component, and O_NONBLOCK keeps the open
    // from hanging on a FIFO that has no writer.
    const int fd = ::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    struct stat st {};
    std::string text(256, '\0');
    std::size_t got = 0;
    // Checked on the open descriptor, so the file examined is the file read. Mode 0600 passes;
    // 0640 fails, since 0640 & 077 leaves 040.
    bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid() && (st.st_mode & 077) == 0;
    while (ok && got < text.size()) {
        const ssize_t n = ::read(fd, text.data() + got, text.size() - got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            ok = false;
        if (n <= 0)
            break;
        got += static_cast<std::size_t>(n);
    }
    ::close(fd);
    // Drops the unread zero bytes, which the trimming below would not remove because NUL is not
    // white space.
    text.resize(got);
    if (!ok || !json::is_valid_utf8(text))
        return std::nullopt;
    std::size_t a = 0, b = text.size();
    while (a < b && is_space(text[a]))
        ++a;
    while (b > a && is_space(text[b - 1]))
        --b;
    if (a == b)
        return std::nullopt;
    return text.substr(a, b - a);
}

std::optional<std::filesystem::path> current_socket(const AiConnectPaths& paths) {
    if (paths.socket_record.empty())
        return paths.socket;
    if (!is_private_folder(paths.ai_folder))
        return std::nullopt;
    // The record goes through the same ownership, mode and trimming rules as the secret.
    const auto folder = read_secret(paths.socket_record);
    if (!folder)
        return std::nullopt;
    const std::filesystem::path named(*folder);
    // A relative name would depend on this process's working directory.
    if (!named.is_absolute() || !is_private_folder(named))
        return std::nullopt;
    return named / paths.socket_name;
}

namespace {

// The endpoint closes a connection unanswered while all its handshake places are taken (by
// clients that have not greeted yet, for instance): that is a busy endpoint, not a missing one.
bool closed_before_welcome(const FrameError& e) {
    return e.kind == FrameError::Kind::Closed ||
           (e.kind == FrameError::Kind::Io && (e.io.code == ECONNRESET || e.io.code == EPIPE));
}

// Attempts 2 s apart: together longer than the endpoint's greeting deadline, after which the
// places that silent clients hold are free again.
constexpr int kAttempts = 4;

}  // namespace

std::expected<std::shared_ptr<Stream>, ConnectError> connect_bridge(const AiConnectPaths& paths,
                                                                    std::string_view client,
                                                                    const AllowedPeer& allowed) {
    auto secret = read_secret(paths.secret_file);
    if (!secret)
        return std::unexpected(not_running());
    const auto socket = current_socket(paths);
    if (!socket)
        return std::unexpected(not_running());
    // Four attempts have three pauses between them, so the waiting adds up to 6 s at most.
    for (int attempt = 1;; ++attempt) {
        const bool last = attempt == kAttempts;
        auto opened = platform::local_socket::connect_to(*socket);
        if (!opened) {
            const int e = opened.error().code;
            // No socket file or no listener: waiting is not expected to help, so these return at
            // once, while EAGAIN is retried.
            if (e == ENOENT || e == ECONNREFUSED)
                return std::unexpected(not_running());
            if (e != EAGAIN)
                return std::unexpected(io(opened.error()));
            if (last)
                return std::unexpected(io(common::IoError{ETIMEDOUT, "the app's endpoint is busy"}));
            std::this_thread::sleep_for(std::chrono::seconds(2));
            continue;
        }
        std::shared_ptr<Stream> stream = std::move(*opened);
        // Must precede the Hello, which carries the secret.
        if (auto peer = identify_peer(stream->fd(), allowed); !peer)
            return std::unexpected(rejected(fmt::format("The app could not be verified: {}", to_string(peer.error()))));
        const auto written =
            write_client_message(*stream, Hello{kProtocolVersion, *secret, sanitize_client_name(client)});
        // Read even when the write failed: a refusal may have been sent before the connection
        // closed, and its text is worth more to the user than a write error.
        auto answer = read_server_message(*stream);
        if (answer)
            if (const auto* r = std::get_if<Refused>(&*answer))
                return std::unexpected(rejected(r->message));
        const bool busy = (!written && closed_before_welcome(written.error())) ||
                          (written && !answer && closed_before_welcome(answer.error()));
        if (busy && !last) {
            std::this_thread::sleep_for(std::chrono::seconds(2));
            continue;
        }
        // A last attempt that is still busy also ends here: Closed becomes NotRunning, ECONNRESET
        // becomes Io.
        if (!written)
            return std::unexpected(from_frame(written.error()));
        if (!answer)
            return std::unexpected(from_frame(answer.error()));
        if (std::holds_alternative<Reply>(*answer))
            return std::unexpected(io(common::IoError::other("unexpected reply")));
        return stream;
    }
}

}  // namespace shell::ai
