/*
 * Runs the listening end of the assistants' socket. turn_on prepares the folder, lock, socket and
 * secret, then starts an accept thread, which hands the connections it takes up to detached
 * threads. Such a thread checks the peer process, then the greeting with its secret, and after
 * that answers calls one after another. A call leaves through the event queue and its outcome
 * comes back through a channel made for that call. The threads share the stop flag, the map of
 * live streams and the counters; mutex_ guards the map and the plain counters, and whoever
 * registers under it must look at the flag afterwards.
 */
#include "shell/ai/endpoint.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <sys/random.h>
#include <unistd.h>

#include <cerrno>
#include <fmt/format.h>
#include <thread>

#include "common/utf8.h"
#include "shell/ai/client.h"
#include "shell/app/folders.h"
#include "tavel_app/ai/tool_args.h"

namespace shell::ai {
namespace {

using tavel_app::ai::OutcomeChannel;
using tavel_app::ai::ToolCall;
using tavel_app::ai::ToolError;
using tavel_app::ai::ToolErrorCode;
using tavel_app::ai::ToolResult;

constexpr std::string_view kTooMany = "Too many assistants are connected.";
constexpr std::string_view kNotThisProgram = "This program may not use the app.";
// Sent both for a greeting that cannot be read and for a wrong secret, so the client is not told
// which of the two it was.
constexpr std::string_view kTryAgain = "VO Duzuduv was turned off or restarted. Try again.";
constexpr std::string_view kOtherVersion = "This copy of the app speaks another version; restart the assistant.";
// Bounds what is read from a refused client: a little more than its largest frame, so one whole
// greeting can be swallowed but not an endless stream.
constexpr std::size_t kDrainBytes = kClientFrameLimit + 4;

// Looks at every character even after a mismatch, so the time taken does not tell how many leading
// characters were right. Only a wrong length ends it early, and an empty secret matches nothing.
bool same_secret(std::string_view given, std::string_view secret) {
    if (given.size() != secret.size() || secret.empty())
        return false;
    unsigned char diff = 0;
    for (std::size_t i = 0; i < secret.size(); ++i)
        diff |= static_cast<unsigned char>(given[i] ^ secret[i]);
    return diff == 0;
}

// Returns 64 hex digits made from 32 random bytes. getrandom may be interrupted or give fewer
// bytes than asked, so the loop goes on from where the last call stopped.
std::expected<std::string, std::string> make_secret() {
    unsigned char bytes[32];
    std::size_t got = 0;
    while (got < sizeof bytes) {
        const ssize_t n = ::getrandom(bytes + got, sizeof bytes - got, 0);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return std::unexpected(std::string("unexpected situation"));
        }
        got += static_cast<std::size_t>(n);
    }
    std::string hex;
    // Two digits with a leading zero keep the length fixed: byte 0x0A becomes "0a", not "a".
    for (unsigned char b : bytes)
        hex += fmt::format("{:02x}", b);
    return hex;
}

// Replaces the file with a new one that only its owner can read. It serves for the secret and also
// for the record of the socket folder. On failure a partly written file may remain, so the callers
// unlink it.
std::expected<void, std::string> write_secret(const std::filesystem::path& file, std::string_view secret) {
    ::unlink(file.c_str());
    // O_EXCL makes this fail if something took the name again after the unlink, and the mode
    // applies from creation on, so the text is at no moment readable by other users.
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return std::unexpected(common::to_string(common::IoError::from_errno(errno)));
    std::size_t done = 0;
    while (done < secret.size()) {
        // A write may take only a part: if 40 of 64 bytes went out, the next round sends the
        // remaining 24.
        const ssize_t n = ::write(fd, secret.data() + done, secret.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        // A write of zero bytes counts as a failure too, since trying again could loop forever.
        // The error number is saved before close, which may overwrite errno.
        if (n <= 0) {
            const int e = n < 0 ? errno : 0;
            ::close(fd);
            return std::unexpected(e ? common::to_string(common::IoError::from_errno(e))
                                     : std::string("failed to write whole buffer"));
        }
        done += static_cast<std::size_t>(n);
    }
    // The content must be on disk before success is reported, because socket_folder renames the
    // file into place right afterwards.
    if (::fsync(fd) != 0) {
        const int e = errno;
        ::close(fd);
        return std::unexpected(common::to_string(common::IoError::from_errno(e)));
    }
    ::close(fd);
    return {};
}

// The private folder under /tmp for a socket whose path is too long for the ai folder: the one
// the record names while it is still ours and private, else a new one whose name nobody can guess
// (so nobody can plant it first), recorded in the ai folder for the --mcp side.
std::expected<std::filesystem::path, std::string> socket_folder(const AiConnectPaths& paths) {
    if (auto socket = current_socket(paths))
        return socket->parent_path();
    // mkdtemp replaces the six trailing X of its template with random characters.
    std::string pattern = paths.socket_folder_prefix.native() + "XXXXXX";
    // mkdtemp writes the chosen name back into pattern, so the string must be writable and is the
    // folder's path afterwards. The folder is created with access for its owner only.
    if (!::mkdtemp(pattern.data()))
        return std::unexpected(common::to_string(common::IoError::from_errno(errno)));
    const std::filesystem::path made(pattern);
    const auto temporary = paths.socket_record.native() + ".tmp";
    // The record is written under a temporary name beside the real one and then renamed, so a
    // reader finds either the old record or the complete new one. If either step fails, the new
    // folder is removed again, as no record would lead to it.
    if (auto ok = write_secret(temporary, made.native()); !ok) {
        ::unlink(temporary.c_str());
        ::rmdir(made.c_str());
        return std::unexpected(ok.error());
    }
    if (::rename(temporary.c_str(), paths.socket_record.c_str()) != 0) {
        const int e = errno;
        ::unlink(temporary.c_str());
        ::rmdir(made.c_str());
        return std::unexpected(common::to_string(common::IoError::from_errno(e)));
    }
    return made;
}

// Tests whole code points, so it also finds white space outside ASCII, such as the no-break space
// 0xA0 and the ideographic space 0x3000.
bool is_white(char32_t c) {
    return c == ' ' || (c >= 0x09 && c <= 0x0D) || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

// Encodes code points in one to four bytes. For example 0x20AC takes the three-byte branch: 0xE0 |
// 2 gives E2, 0x80 | 2 gives 82 and 0x80 | 0x2C gives AC. It does not check its input; decode_utf8
// yields no surrogates and nothing above 0x10FFFF.
void append_utf8(std::u32string_view chars, std::string& out) {
    for (char32_t c : chars) {
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
}

// Code points of UTF-8 text; broken sequences become U+FFFD.
std::u32string decode_utf8(std::string_view s) {
    std::u32string out;
    for (std::size_t i = 0; i < s.size();) {
        const auto b = static_cast<unsigned char>(s[i]);
        // The leading bits of the first byte give the length. A stray continuation byte or one
        // from 0xF8 up gives 0, which marks the sequence as broken.
        int len = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
        char32_t c = len == 1 ? b : len == 2 ? (b & 0x1F) : len == 3 ? (b & 0x0F) : (b & 0x07);
        // A sequence cut off by the end of the text is broken; testing this first keeps the loop
        // below from reading past the end.
        bool ok = len > 0 && i + len <= s.size();
        for (int k = 1; ok && k < len; ++k) {
            const auto cb = static_cast<unsigned char>(s[i + k]);
            ok = (cb & 0xC0) == 0x80;
            c = (c << 6) | (cb & 0x3F);
        }
        // Rejects values written with more bytes than they need, surrogates and values above
        // 0x10FFFF. The bytes C0 80, for instance, decode to 0, which is below 0x80 and so not
        // valid in two bytes.
        if (ok && ((len == 2 && c < 0x80) || (len == 3 && (c < 0x800 || (c >= 0xD800 && c <= 0xDFFF))) ||
                   (len == 4 && (c < 0x10000 || c > 0x10FFFF))))
            ok = false;
        // Only one byte is skipped, so a valid character right after a bad byte is still found.
        // Each skipped byte gives its own U+FFFD.
        if (!ok) {
            out += U'\uFFFD';
            ++i;
            continue;
        }
        out += c;
        i += static_cast<std::size_t>(len);
    }
    return out;
}

void name_thread(const char* name) { ::pthread_setname_np(::pthread_self(), name); }

// An event the channel signals when it becomes ready; shared with the channel's notifier, which
// may run after the waiter has gone.
struct ReadyEvent {
    // Becomes -1 when no descriptor is to be had, which the waiter checks before using it.
    int fd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    ~ReadyEvent() {
        if (fd >= 0)
            ::close(fd);
    }
};

// Waits until the channel is ready (true) or the peer hangs up (false, the channel then closed):
// a closed or shut-down stream, or an error on it. Bytes the peer sends meanwhile stay unread.
bool wait_unless_hung_up(Stream& stream, OutcomeChannel& channel) {
    // The notifier holds its own reference, so the descriptor stays open until both sides are
    // done. Otherwise a late notification could write to an unrelated file that was given the same
    // number.
    auto ready = std::make_shared<ReadyEvent>();
    // Without an event there is nothing to poll on, so this waits for the outcome alone and does
    // not notice a hang-up.
    if (ready->fd < 0) {
        (void)channel.wait();
        return true;
    }
    channel.on_ready([ready] {
        const std::uint64_t one = 1;
        (void)!::write(ready->fd, &one, sizeof one);
    });
    for (;;) {
        // The stream is polled for a hang-up but not for input; with POLLIN, a request sent early
        // would wake the loop again and again, as nothing reads it here.
        pollfd fds[2] = {{ready->fd, POLLIN, 0}, {stream.fd(), POLLRDHUP, 0}};
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            (void)channel.wait();
            return true;
        }
        // The outcome is looked at before the hang-up, so an answer that came at the same moment
        // is still passed on.
        if (fds[0].revents & POLLIN)
            return true;
        if (fds[1].revents & (POLLRDHUP | POLLHUP | POLLERR | POLLNVAL)) {
            // The outcome may have arrived after poll returned, so the channel is asked once more
            // before the call is given up.
            if (channel.ready())
                return true;
            // Nobody takes the outcome now; the session sees the call abandoned before it acts.
            channel.close();
            return false;
        }
    }
}

}  // namespace

// Control characters go first, so a tab inside a name joins its neighbours: "A\tB" becomes "AB".
// The limit counts code points before trimming, so 64 leading spaces use it up and the result is
// "AI".
std::string sanitize_client_name(std::string_view name) {
    std::u32string kept;
    for (char32_t c : decode_utf8(name)) {
        if (c < 0x20 || (c >= 0x7F && c <= 0x9F))
            continue;
        kept += c;
        if (kept.size() == 64)
            break;
    }
    std::size_t a = 0, b = kept.size();
    while (a < b && is_white(kept[a]))
        ++a;
    while (b > a && is_white(kept[b - 1]))
        --b;
    if (a == b)
        return "AI";
    std::string out;
    append_utf8(std::u32string_view(kept).substr(a, b - a), out);
    return out;
}

std::expected<std::shared_ptr<AiEndpoint>, std::string> AiEndpoint::turn_on(EndpointSettings settings) {
    // A reference into settings, so the socket path filled in below is visible through paths as
    // well. It must not be used once settings has been moved into the endpoint.
    const AiConnectPaths& paths = settings.paths;
    if (auto ok = shell::ensure_private_folder(paths.ai_folder); !ok)
        return std::unexpected(common::to_string(ok.error()));
    // A socket record is named only when the socket cannot lie in the ai folder; the socket path
    // is then known only after its folder was found or made.
    if (!paths.socket_record.empty()) {
        auto folder = socket_folder(paths);
        if (!folder)
            return std::unexpected(folder.error());
        settings.paths.socket = *folder / paths.socket_name;
    }
    // A socket outside the ai folder lies in the runtime folder or in one of ours under /tmp: its
    // folder must be ours alone before we listen in it.
    if (const auto folder = paths.socket.parent_path(); folder != paths.ai_folder)
        if (auto ok = shell::ensure_private_folder(folder); !ok)
            return std::unexpected(common::to_string(ok.error()));
    // A socket address holds a path of limited length, so a longer one is reported with its text
    // here instead of failing in the listener.
    if (paths.socket.native().size() > platform::local_socket::kMaxPathBytes)
        return std::unexpected(fmt::format("the socket path is longer than {} bytes: {}",
                                           platform::local_socket::kMaxPathBytes, paths.socket.native()));
    // The lock decides which running copy serves: a second one fails here and never touches
    // the first one's socket or secret.
    auto lock = platform::file_lock::try_lock_file(paths.lock_file);
    if (!lock) {
        if (lock.error().kind == platform::file_lock::LockFailure::Kind::Taken)
            return std::unexpected(std::string(kAnotherCopyOn));
        return std::unexpected(common::to_string(lock.error().error));
    }
    // This must come after the lock, as must the new secret; otherwise a second copy could disturb
    // the socket and secret of the one that serves.
    auto listener = platform::local_socket::listen_at(paths.socket);
    if (!listener)
        return std::unexpected(common::to_string(listener.error()));
    auto secret = make_secret();
    if (!secret)
        return std::unexpected(secret.error());
    // The secret file is written before the accept thread starts, so no greeting is judged before
    // clients can read the secret.
    if (auto ok = write_secret(paths.secret_file, *secret); !ok) {
        ::unlink(paths.secret_file.c_str());
        return std::unexpected(ok.error());
    }
    // The object must be owned by a shared_ptr before start_thread runs, because that calls
    // shared_from_this. This is why the constructor does not start the accept thread itself.
    auto endpoint = std::make_shared<AiEndpoint>(std::move(settings), std::move(*listener), std::move(*lock),
                                                 std::move(*secret));
    try {
        endpoint->start_thread("ai-accept", [e = endpoint.get()] { e->accept_loop(); });
    } catch (const std::system_error& error) {
        // The endpoint already owns the listener and the lock, so shutdown gives them up and
        // removes the secret file just written.
        endpoint->shutdown();
        return std::unexpected(std::string(error.what()));
    }
    return endpoint;
}

AiEndpoint::AiEndpoint(EndpointSettings settings, std::unique_ptr<platform::local_socket::Listener> listener,
                       platform::file_lock::HeldLock lock, std::string secret)
    : settings_(std::move(settings)), listener_(std::move(listener)), lock_(std::move(lock)), secret_(std::move(secret)) {}

// Each running thread holds a reference, so this runs only after the last of them let go, possibly
// on that very thread.
AiEndpoint::~AiEndpoint() { shutdown(); }

// Runs body on a detached thread that keeps the endpoint alive, which lets the bodies capture a
// plain this. A failure to create the thread is thrown on to the caller, which must undo what it
// had reserved.
void AiEndpoint::start_thread(const char* name, std::function<void()> body) {
    // Counted before the thread exists, since a short body could otherwise count itself out before
    // it was counted in.
    ++threads_;
    try {
        std::thread([self = shared_from_this(), name, body = std::move(body)] {
            name_thread(name);
            body();
            --self->threads_;
        }).detach();
    } catch (...) {
        --threads_;
        throw;
    }
}

// The exchange lets just one caller do the work. The flag must be set before the lock is taken, as
// set_answering and the accept loop rely on that order.
void AiEndpoint::shutdown() {
    if (stop_.exchange(true))
        return;
    ::unlink(settings_.paths.secret_file.c_str());
    {
        // Only what is reading is cut off; a connection waiting for an outcome gets the one the
        // session gives while turning off ("The user did not allow this." for an open question),
        // then ends.
        std::lock_guard guard(mutex_);
        for (auto& [key, live] : live_)
            if (!live.answering)
                live.stream->cancel(true);
    }
    listener_->stop();
    // Released after the secret file is gone. Were it released earlier, another copy could turn on
    // and write its own secret, which the unlink above would then delete.
    lock_.release();
}

void AiEndpoint::track(std::uint64_t key, std::shared_ptr<Stream> stream) {
    std::lock_guard guard(mutex_);
    live_[key] = LiveStream{std::move(stream)};
}

bool AiEndpoint::set_answering(std::uint64_t key, bool answering) {
    // Under the lock that shutdown takes after setting the stop flag: either shutdown sees the
    // new state, or this sees the flag.
    std::lock_guard guard(mutex_);
    if (stop_)
        return false;
    if (auto it = live_.find(key); it != live_.end())
        it->second.answering = answering;
    return true;
}

// Drops the map's reference to the stream; without this the socket would stay open after its
// thread ended.
void AiEndpoint::untrack(std::uint64_t key) {
    std::lock_guard guard(mutex_);
    live_.erase(key);
}

void AiEndpoint::accept_loop() {
    while (!stop_) {
        auto accepted = listener_->accept();
        if (!accepted) {
            if (stop_ || accepted.error().code == ECANCELED)
                return;
            // An error that lasts, such as having no free descriptors, would otherwise make this
            // loop spin.
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            continue;
        }
        std::shared_ptr<Stream> stream = std::move(*accepted);
        bool too_many = false, too_busy = false;
        std::uint64_t key = 0;
        {
            // Deciding and reserving happen under one lock, because other threads change the same
            // counters. With 4 assistants admitted and 3 refusals running, a new connection takes
            // the fourth refusal place; the next one finds none and is dropped.
            std::lock_guard guard(mutex_);
            too_many = admitted_ >= kMaxAssistants;
            too_busy = too_many ? refusals_ >= kMaxRefusals : handshakes_ >= kMaxHandshakes;
            if (too_many && !too_busy)
                ++refusals_;
            if (!too_busy) {
                key = next_key_++;
                live_[key] = LiveStream{stream};
                if (!too_many)
                    ++handshakes_;
            }
        }
        // Checked after the stream was entered in the map: a shutdown that went through the map
        // too early to see it had already set the flag.
        if (stop_) {
            stream->cancel(true);
            return;
        }
        if (too_busy)
            continue;  // dropped unanswered: the client sees the connection close
        try {
            if (too_many) {
                start_thread("ai-refuse", [this, stream, key] {
                    drain_refused(*stream, kTooMany);
                    end_refusal();
                    untrack(key);
                });
            } else {
                start_thread("ai-client", [this, stream, key] {
                    serve_connection(stream, key);
                    untrack(key);
                });
            }
        } catch (const std::system_error&) {
            // The thread that would have given these back never ran, so the map entry and the
            // reserved place are undone here.
            std::lock_guard guard(mutex_);
            live_.erase(key);
            if (too_many)
                --refusals_;
            else
                --handshakes_;
        }
    }
}

// Each success must be matched by one end_refusal, or the place is lost for as long as the
// endpoint lives.
bool AiEndpoint::take_refusal() {
    std::lock_guard guard(mutex_);
    if (refusals_ >= kMaxRefusals)
        return false;
    ++refusals_;
    return true;
}

void AiEndpoint::end_refusal() {
    std::lock_guard guard(mutex_);
    --refusals_;
}

// For connections turned away on their own thread. The accept loop has already reserved a place
// for its refusals and calls drain_refused directly, which avoids counting them twice.
void AiEndpoint::refuse(Stream& stream, std::string_view text) {
    if (!take_refusal()) {
        stream.cancel(true);  // too many refusals at once: this one is closed unanswered
        return;
    }
    drain_refused(stream, text);
    end_refusal();
}

void AiEndpoint::drain_refused(Stream& stream, std::string_view text) {
    // One deadline covers the write and all the reads, so a slow client cannot stretch the time by
    // sending a byte now and then.
    const auto deadline = Clock::now() + settings_.refusal_drain;
    (void)write_frame(stream, encode(ServerMessage(Refused{std::string(text)})), deadline);
    // Let a client still writing its hello finish and read the refusal instead of a broken pipe.
    std::size_t total = 0;
    char buf[4096];
    while (total < kDrainBytes && Clock::now() < deadline) {
        auto n = stream.read_some(buf, deadline);
        if (!n || *n == 0)
            break;
        total += *n;
    }
    stream.cancel(true);
}

// Takes a connection from handshake to end. It enters holding one handshake place and must give it
// back exactly once on every path, and before a refusal is drained, so that slow refused clients
// do not keep new ones out.
void AiEndpoint::serve_connection(std::shared_ptr<Stream> stream, std::uint64_t key) {
    auto end_handshake = [this] {
        std::lock_guard guard(mutex_);
        --handshakes_;
    };
    auto& events = *settings_.events;
    // The peer's process is checked before anything is read from it.
    if (auto peer = identify_peer(stream->fd(), settings_.allowed); !peer) {
        end_handshake();
        events.send(RefusedConnection{to_string(peer.error())});
        refuse(*stream, kNotThisProgram);
        return;
    }
    auto first = read_client_message(*stream, Clock::now() + settings_.greeting_time);
    if (!first) {
        end_handshake();
        events.send(RefusedConnection{to_string(first.error())});
        refuse(*stream, kTryAgain);
        return;
    }
    const Hello* hello = std::get_if<Hello>(&*first);
    // Tested before the secret, so that a client of another version learns the real reason instead
    // of being told to try again.
    if (hello && hello->version != kProtocolVersion) {
        end_handshake();
        refuse(*stream, kOtherVersion);
        return;
    }
    if (!hello || !same_secret(hello->secret, secret_)) {
        end_handshake();
        events.send(RefusedConnection{"wrong session secret or no greeting"});
        refuse(*stream, kTryAgain);
        return;
    }
    const std::string client = sanitize_client_name(hello->client);
    const std::optional<PeerProcess> process = peer_process(stream->fd());
    // Unlike key, which also numbers refused connections, this number is given only past the
    // handshake and is the one the events carry.
    const std::uint64_t id = next_id_++;
    {
        std::lock_guard guard(mutex_);
        --handshakes_;
        // Leaves before admitted_ is raised, so there is nothing to give back, and as Connected
        // was not sent, no Left is due.
        if (stop_) {
            stream->cancel(true);
            return;
        }
        ++admitted_;
    }
    if (write_server_message(*stream, Welcome{settings_.product_name, settings_.version}) &&
        events.send(Connected{id, client, process}))
        serve_requests(*stream, key, id, client);
    {
        std::lock_guard guard(mutex_);
        --admitted_;
    }
    stream->cancel(true);
    // Also sent when the welcome could not be written, so a receiver may get a Left for an id that
    // no Connected announced.
    events.send(Left{id});
}

// Reads one call, finds its outcome and writes the reply before reading the next, so a connection
// has at most one call open. Returning ends the connection; the caller closes the stream.
void AiEndpoint::serve_requests(Stream& stream, std::uint64_t key, std::uint64_t id, const std::string& client) {
    // A store of 20 calls that refills by 2 a second. A burst of 20 passes and the next call is
    // told to wait; half a second later one more may pass.
    double tokens = 20;
    std::optional<Clock::time_point> previous;
    for (;;) {
        // The wait for a new request has no deadline, so an idle assistant stays connected; only a
        // frame that has begun is timed.
        auto message = read_client_message(stream, std::nullopt, settings_.rest_of_frame_time);
        if (!message) {
            if (message.error().kind != FrameError::Kind::Closed && !stop_)
                settings_.events->send(RefusedConnection{"dropped a connection: " + to_string(message.error())});
            return;
        }
        const Call* call = std::get_if<Call>(&*message);
        if (!call || stop_)
            return;  // a connection greets once
        const auto now = settings_.now();
        // A clock that stands still or goes back adds nothing. From 0 tokens, a gap of 1.5 seconds
        // gives 3.
        if (previous && now > *previous) {
            const double seconds = std::chrono::duration<double>(now - *previous).count();
            tokens = std::min(20.0, tokens + 2 * seconds);
        }
        // The checks below run in order and each is skipped once an outcome is set, so the first
        // failure is the one reported.
        std::optional<ToolResult> outcome;
        const tavel_app::ai::ToolSpec* spec = nullptr;
        if (tokens >= 1) {
            tokens -= 1;
        } else {
            outcome = ToolError{ToolErrorCode::RateLimited,
                                "Too many requests in a short time. Wait a moment and try again."};
        }
        if (!outcome && (call->tool.size() > 64 || !(spec = tavel_app::ai::find_tool(settings_.tools, call->tool))))
            outcome = tavel_app::ai::unknown_tool_error();
        if (!outcome && !call->args.is_object() && !call->args.is_null())
            outcome = ToolError{ToolErrorCode::InvalidArguments, "The arguments must be a JSON object."};
        // spec is not null here, because a failed lookup above has already set an outcome.
        if (!outcome && !tavel_app::ai::compact_size_within(call->args, spec->args_limit))
            outcome = ToolError{ToolErrorCode::TooLarge, "The arguments are too large."};
        // Must come before the call is handed over; otherwise a shutdown in between would cut the
        // stream and the outcome could not be sent.
        if (!set_answering(key, true))
            return;
        if (!outcome) {
            auto channel = std::make_shared<OutcomeChannel>();
            auto handed = std::make_shared<ToolCall>(client, call->tool, call->args, call->id, id, channel);
            // The client's limit is capped at 86,400,000 ms, one day, so a huge number cannot
            // overflow the time sum.
            if (call->answer_within_ms)
                handed->set_answer_by(std::chrono::steady_clock::now() +
                                      std::chrono::milliseconds(std::min<std::uint64_t>(*call->answer_within_ms, 86'400'000)));
            if (!settings_.events->send(CallEvent{std::move(handed)}))
                return;
            // An assistant that hangs up meanwhile takes its call along: the connection ends, and
            // the session withdraws the call when it hears that the assistant left.
            if (!wait_unless_hung_up(stream, *channel))
                return;
            // Empty when the channel was closed without an outcome; the assistant then gets a
            // Cancelled error instead of no reply.
            outcome = channel->wait();
            if (!outcome)
                outcome = ToolError{ToolErrorCode::Cancelled,
                                    "The app stopped this request, for example because VO Duzuduv was turned off."};
        }
        auto written = write_server_message(stream, Reply{call->id, std::move(*outcome)});
        // The short error goes out under the same call id, so the assistant still gets an answer
        // to its request.
        if (!written && written.error().kind == FrameError::Kind::TooLarge)
            written = write_server_message(
                stream, Reply{call->id, ToolError{ToolErrorCode::TooLarge,
                                                  "The answer was too large. Ask for fewer pages at a time."}});
        // A false from set_answering means the endpoint stopped meanwhile; the reply is out, so
        // the connection can end.
        if (!written || !set_answering(key, false))
            return;
        // The time the request came, not the time it was answered, so the tokens also refill while
        // an answer is being made.
        previous = now;
    }
}

}  // namespace shell::ai
