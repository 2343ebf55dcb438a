#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <optional>
#include <string>
#include <thread>

#include "shell/ai/client.h"
#include "shell/ai/identity.h"
#include "tavel_app/ai/tool_table.h"

namespace shell::ai::mcp {

// A thread running the body, or none when the system has no thread to give (a process limit).
std::optional<std::thread> start_thread_or_none(std::function<void()> body);

// What the relay reaches outside itself, so tests can stand in for the editor's start, the
// clock and the waits.
struct BridgeEnv {
    std::function<std::expected<std::shared_ptr<Stream>, ConnectError>(const AiConnectPaths&, std::string_view,
                                                                       const AllowedPeer&)>
        connect = connect_bridge;
    // Detached, never waited for; none when the editor cannot be started (no screen in this
    // environment), and then nobody waits for it either.
    std::function<void()> start_editor;
    std::function<Clock::time_point()> now = [] { return Clock::now(); };
    std::function<void(std::chrono::milliseconds)> sleep;
    // Starts one of the server's two threads; none when the system gives no thread.
    std::function<std::optional<std::thread>(std::function<void()>)> start_thread = start_thread_or_none;
};

// Starts this program's own executable with no arguments, in a session of its own, with the
// null device on its standard streams; the child is reaped by a detached thread.
void start_editor_detached();

// Whether a program started from this environment can open a window: DISPLAY or WAYLAND_DISPLAY
// is set and not empty. An assistant's client often starts --mcp with neither, and the editor
// started from there would only fail in the toolkit.
bool can_open_windows(const std::function<const char*(const char*)>& getenv);

// One tool call's place in the line of calls, shared by the relay and the one who waits for it.
// Withdrawing a call that is not on the connection yet keeps it from being sent; withdrawing
// one that is ends that call's exchange and shuts the connection down, which the editor hears.
class CallTicket {
  public:
    // False when the call was withdrawn: it must not be sent.
    bool attach(std::shared_ptr<Stream> stream);
    void detach();
    void withdraw();
    bool withdrawn() const;

  private:
    mutable std::mutex mutex_;
    bool withdrawn_ = false;
    std::shared_ptr<Stream> stream_;
};

// The --mcp process's shared record: identity, paths, the allowed peer, the table and the one
// connection to the editor under its lock.
struct BridgeState {
    AppIdentity identity;
    AiConnectPaths paths;
    AllowedPeer allowed;
    std::span<const tavel_app::ai::ToolSpec> tools;
    BridgeEnv env;

    std::mutex connection_mutex;
    std::shared_ptr<Stream> connection;
    std::uint64_t next_id = 1;
    bool broken = false;
    // Set by a call that started the editor and waited the whole time in vain, so that the calls
    // that queued up meanwhile take the same answer instead of each starting and waiting again.
    bool waited_in_vain = false;

    std::mutex cancel_mutex;
    std::shared_ptr<Stream> cancel_handle;
};

// The answer to a call that was withdrawn before it reached the editor.
tavel_app::ai::ToolError withdrawn_call();

// Carries one call to the editor and returns its answer or an error for the assistant. With
// `answer_by`, the editor is told how long the assistant waits for the user's answer.
tavel_app::ai::ToolResult bridge_client_task(BridgeState& state, const tavel_app::ai::ToolSpec& tool,
                                             std::string client, json::Value args, CallTicket& ticket,
                                             std::optional<Clock::time_point> answer_by = std::nullopt);

// Ends the pending I/O of the connection (client end: nothing is disconnected).
void cancel_bridge(BridgeState& state);

}  // namespace shell::ai::mcp
