#pragma once

#include <atomic>
#include <cstdint>
#include <expected>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <variant>

#include "platform/file_lock/file_lock.h"
#include "platform/local_socket/local_socket.h"
#include "shell/ai/event_queue.h"
#include "shell/ai/paths.h"
#include "shell/ai/peer.h"
#include "shell/ai/wire.h"
#include "tavel_app/ai/tool_call.h"
#include "tavel_app/ai/tool_table.h"

namespace shell::ai {

// What the endpoint's threads tell the UI thread.
struct Connected {
    std::uint64_t id;
    std::string client;
    // The assistant's own process, which outlives the connection: its --mcp side reconnects
    // after a call it withdrew.
    std::optional<PeerProcess> process{};
};
struct Left {
    std::uint64_t id;
};
struct RefusedConnection {
    std::string reason;
};
struct CallEvent {
    std::shared_ptr<tavel_app::ai::ToolCall> call;
};
using EndpointEvent = std::variant<Connected, Left, RefusedConnection, CallEvent>;
using EventSender = std::shared_ptr<EventQueue<EndpointEvent>>;

// At most this many assistants are admitted at a time, and at most this many connections may
// be in their handshake (a thread each), so a flood of connects cannot exhaust the process.
inline constexpr std::size_t kMaxAssistants = 4;
inline constexpr std::size_t kMaxHandshakes = 8;
// At most this many refusals drain their connection at a time; one more is closed at once, so
// a flood of refused connects holds a fixed number of threads.
inline constexpr std::size_t kMaxRefusals = 4;

// Why turning on fails while another running copy of the app serves the assistants.
inline constexpr std::string_view kAnotherCopyOn = "another copy of the app already has VO Duzuduv on";

// Control characters dropped, at most 64 characters kept, white space trimmed; "AI" when empty.
std::string sanitize_client_name(std::string_view name);

struct EndpointSettings {
    AiConnectPaths paths;
    AllowedPeer allowed;
    std::string product_name;
    std::string version;
    std::span<const tavel_app::ai::ToolSpec> tools;
    EventSender events;
    std::chrono::milliseconds greeting_time = std::chrono::seconds(5);
    // Once a frame's first byte came, the rest must follow within this: a connection stopped in
    // the middle of a frame gives its place back.
    std::chrono::milliseconds rest_of_frame_time = std::chrono::seconds(5);
    std::chrono::milliseconds refusal_drain = std::chrono::seconds(2);
    std::function<Clock::time_point()> now = [] { return Clock::now(); };
};

// The editor's side of the socket while the assistant connection is on.
class AiEndpoint : public std::enable_shared_from_this<AiEndpoint> {
  public:
    // The endpoint half of turning on: the private ai folder, the lock that makes this the only
    // listening instance, the socket, a fresh secret and the accept thread. A failure leaves
    // no secret of ours behind.
    static std::expected<std::shared_ptr<AiEndpoint>, std::string> turn_on(EndpointSettings settings);

    // Stops everything: the secret goes first, then connections and the accept thread are
    // woken. Returns at once; safe to call again.
    void shutdown();

    // Threads of this endpoint still running (accept, handshakes, connections, refusals).
    int running_threads() const { return threads_.load(); }
    const std::string& secret() const { return secret_; }

    AiEndpoint(EndpointSettings settings, std::unique_ptr<platform::local_socket::Listener> listener,
               platform::file_lock::HeldLock lock, std::string secret);
    ~AiEndpoint();

  private:
    void start_thread(const char* name, std::function<void()> body);
    void accept_loop();
    void serve_connection(std::shared_ptr<Stream> stream, std::uint64_t key);
    void refuse(Stream& stream, std::string_view text);
    // A place among the refusals that drain; false when they are all taken.
    bool take_refusal();
    // Writes the refusal and reads what the client still sends, for a while, then closes.
    void drain_refused(Stream& stream, std::string_view text);
    void end_refusal();
    void serve_requests(Stream& stream, std::uint64_t key, std::uint64_t id, const std::string& client);
    // Marks the connection as answering a call, from its hand-over to its reply (shutdown then
    // leaves its I/O alone, so that the answer the session gives reaches the assistant), or as
    // reading again; false, changing nothing, once the endpoint stops.
    bool set_answering(std::uint64_t key, bool answering);
    void track(std::uint64_t key, std::shared_ptr<Stream> stream);
    void untrack(std::uint64_t key);

    EndpointSettings settings_;
    std::unique_ptr<platform::local_socket::Listener> listener_;
    platform::file_lock::HeldLock lock_;
    std::string secret_;

    std::mutex mutex_;
    struct LiveStream {
        std::shared_ptr<Stream> stream;
        bool answering = false;  // from handing a call over until its reply is written
    };
    std::map<std::uint64_t, LiveStream> live_;  // every open connection, to wake at shutdown
    std::size_t admitted_ = 0;
    std::size_t handshakes_ = 0;
    std::size_t refusals_ = 0;
    std::uint64_t next_key_ = 1;
    std::atomic<std::uint64_t> next_id_{1};
    std::atomic<bool> stop_{false};
    std::atomic<int> threads_{0};
};

}  // namespace shell::ai
