/*
 * Carries an assistant's tool calls to the editor over one connection that is kept between calls.
 * bridge_client_task connects when needed, starting the editor and waiting for it if it can, sends
 * the call and reads until the matching reply comes. connection_mutex lets one call through at a
 * time, while a CallTicket lets another thread withdraw a call that is waiting or running. A
 * connection that fails is dropped, and the call is repeated at most once, when that cannot do
 * harm.
 */
#include "shell/ai/mcp/bridge_task.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fmt/format.h>
#include <thread>

extern char** environ;

namespace shell::ai::mcp {
namespace {

using namespace std::chrono_literals;
using tavel_app::ai::ToolError;
using tavel_app::ai::ToolErrorCode;
using tavel_app::ai::ToolKind;
using tavel_app::ai::ToolResult;

ToolError not_listening(const BridgeState& s) {
    return {ToolErrorCode::Off,
            fmt::format("{0} is not listening. Ask the user to open {0}, turn on VO Duzuduv for this session (VO "
                        "Duzuduv in the app menu, or Settings, VO Duzuduv), and then try again.",
                        s.identity.product_name)};
}

// Tells how far a failed call got, since that decides whether it may be sent again.
enum class Exchange { Ok, FailedUnsent, FailedSent, TooLarge };

}  // namespace

void start_editor_detached() {
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attr;
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_init(&attr);
    // Points standard input, output and error at /dev/null, so the editor does not read from or
    // write into the streams this process was given.
    for (int fd = 0; fd < 3; ++fd)
        posix_spawn_file_actions_addopen(&actions, fd, "/dev/null", fd == 0 ? O_RDONLY : O_WRONLY, 0);
    // A session of its own keeps the editor from getting the signals of our terminal, such as an
    // interrupt.
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSID);
    char arg0[] = "zorvik-video-pro";
    char* argv[] = {arg0, nullptr};
    pid_t pid = 0;
    // Runs this same program again, without arguments. A failure is not reported; the caller
    // notices only that no editor starts to listen.
    if (posix_spawn(&pid, "/proc/self/exe", &actions, &attr, argv, environ) == 0) {
        // The editor outlives us or hands over to a running one; only its exit status is ours.
        // Without a thread to reap it, it stays a zombie until we end, which harms nobody.
        if (auto reaper = start_thread_or_none([pid] { ::waitpid(pid, nullptr, 0); }))
            reaper->detach();
    }
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
}

// A variable that is set but empty counts as missing.
bool can_open_windows(const std::function<const char*(const char*)>& getenv) {
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"})
        if (const char* value = getenv(name); value && *value)
            return true;
    return false;
}

// Turns the exception for a thread that cannot be created into an empty result, so callers can go
// on without one. The body is then lost and does not run.
std::optional<std::thread> start_thread_or_none(std::function<void()> body) {
    try {
        return std::thread(std::move(body));
    } catch (const std::system_error&) {
        return std::nullopt;
    }
}

ToolError withdrawn_call() {
    return {ToolErrorCode::Cancelled, "The request was withdrawn before it was sent."};
}

// Shares its lock with withdraw, so no withdrawal slips between: either withdraw finds the stream
// and shuts it down, or this sees the flag and refuses.
bool CallTicket::attach(std::shared_ptr<Stream> stream) {
    std::lock_guard lock(mutex_);
    if (withdrawn_)
        return false;
    stream_ = std::move(stream);
    return true;
}

void CallTicket::detach() {
    std::lock_guard lock(mutex_);
    stream_.reset();
}

void CallTicket::withdraw() {
    std::lock_guard lock(mutex_);
    withdrawn_ = true;
    // The socket is shut down, not only woken: the editor hears the hang-up and withdraws the
    // question it may be asking the user for this call.
    if (stream_)
        stream_->cancel(true);
}

bool CallTicket::withdrawn() const {
    std::lock_guard lock(mutex_);
    return withdrawn_;
}

// Takes cancel_mutex and not connection_mutex, which a running call holds until it ends; waiting
// for that one would make cancelling pointless.
void cancel_bridge(BridgeState& state) {
    std::lock_guard lock(state.cancel_mutex);
    if (state.cancel_handle)
        state.cancel_handle->cancel(false);
}

ToolResult bridge_client_task(BridgeState& state, const tavel_app::ai::ToolSpec& tool, std::string client,
                              json::Value args, CallTicket& ticket, std::optional<Clock::time_point> answer_by) {
    std::unique_lock lock(state.connection_mutex);
    state.waited_in_vain = false;
    const ToolError withdrawn = withdrawn_call();
    // The call may have been withdrawn while it waited for the one before it.
    if (ticket.withdrawn())
        return withdrawn;
    if (state.broken)
        return ToolError{ToolErrorCode::Failed, "The bridge is in a bad state; restart the assistant."};
    // Declared after lock and so destroyed before it is released: the ticket lets go of the stream
    // before the next call can use it, and a late withdraw cannot cut off that other call.
    struct Release {
        CallTicket& t;
        ~Release() { t.detach(); }
    } release{ticket};

    const bool safe_to_resend = tool.kind == ToolKind::ReadOnly;
    // Runs at most twice. If a kept connection turns out dead, the second round opens a new one; a
    // failure on a new connection is final.
    for (bool first = true;; first = false) {
        const bool had_connection = state.connection != nullptr;
        if (!had_connection) {
            auto answer = state.env.connect(state.paths, client, state.allowed);
            // Without a way to start the editor (no screen to show it on) there is nothing to
            // wait for: the answer comes at once.
            if (!answer && answer.error().kind == ConnectError::Kind::NotRunning && state.env.start_editor) {
                state.env.start_editor();
                // Tries about every half second for 20 seconds. The time is checked after a try,
                // so the last one falls at or after the deadline. Any answer other than NotRunning
                // ends the wait early.
                const auto deadline = state.env.now() + 20s;
                for (;;) {
                    state.env.sleep(500ms);
                    // An assistant that went away while we wait for the editor takes its call along.
                    if (ticket.withdrawn())
                        return withdrawn;
                    answer = state.env.connect(state.paths, client, state.allowed);
                    if (answer || answer.error().kind != ConnectError::Kind::NotRunning)
                        break;
                    if (state.env.now() >= deadline)
                        break;
                }
                state.waited_in_vain = !answer && answer.error().kind == ConnectError::Kind::NotRunning;
            }
            if (!answer) {
                const ConnectError& e = answer.error();
                if (e.kind == ConnectError::Kind::NotRunning)
                    return not_listening(state);
                if (e.kind == ConnectError::Kind::Rejected)
                    return ToolError{ToolErrorCode::Off, e.text};
                return ToolError{ToolErrorCode::Failed, fmt::format("Could not reach {}: {}", state.identity.product_name,
                                                                    common::to_string(e.io))};
            }
            {
                // cancel_bridge reads the handle from another thread without connection_mutex, so
                // it has its own lock and its own reference.
                std::lock_guard cancel_lock(state.cancel_mutex);
                state.cancel_handle = *answer;
            }
            state.connection = std::move(*answer);
            // Ids need to be unique only within one connection, so each new one starts again at 1.
            state.next_id = 1;
        }
        if (!ticket.attach(state.connection))
            return withdrawn;
        Stream& stream = *state.connection;
        const std::uint64_t id = state.next_id++;
        // Stands unless something better is known: a connection lost while waiting for the reply
        // leaves open whether the editor acted.
        Exchange outcome = Exchange::FailedSent;
        ToolResult result;
        std::optional<std::uint64_t> within;
        if (answer_by) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(*answer_by - Clock::now());
            // A limit already passed becomes 0. Without the clamp, -5 ms would turn into an
            // enormous unsigned number.
            within = static_cast<std::uint64_t>(std::max<std::int64_t>(0, left.count()));
        }
        auto written = write_client_message(stream, Call{id, std::string(tool.name), args, within});
        if (!written) {
            outcome = written.error().kind == FrameError::Kind::TooLarge ? Exchange::TooLarge
                      : stream.wrote_any()                               ? Exchange::FailedSent
                                                                         : Exchange::FailedUnsent;
        } else {
            for (;;) {
                auto m = read_server_message(stream);
                if (!m)
                    break;
                if (auto* r = std::get_if<Reply>(&*m)) {
                    // A reply with another id does not belong to this call and is skipped. Any
                    // message that is not a reply ends the loop as a failure.
                    if (r->id != id)
                        continue;
                    result = std::move(r->result);
                    outcome = Exchange::Ok;
                }
                break;
            }
        }
        if (outcome == Exchange::Ok)
            return result;
        // Nothing was written, so the connection is as good as before.
        if (outcome == Exchange::TooLarge)
            return ToolError{ToolErrorCode::TooLarge, "The arguments are too large."};
        // What is still under way on this connection is unknown, so it is not used again.
        state.connection.reset();
        // A call that may have reached the editor is sent again only when repeating it cannot
        // change anything, and never once the waiter gave up on it.
        const bool may_resend = outcome == Exchange::FailedUnsent || safe_to_resend;
        ticket.detach();
        if (ticket.withdrawn())
            return withdrawn;
        // A read-only call may be repeated even after it was sent; another kind only if none of it
        // went out.
        if (first && had_connection && may_resend)
            continue;
        return not_listening(state);
    }
}

}  // namespace shell::ai::mcp
