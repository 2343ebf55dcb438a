#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shell/ai/approval/decision.h"
#include "shell/ai/endpoint.h"
#include "tavel_app/ai/tool_call.h"
#include "tavel_app/ai/tool_table.h"

// The app's one assistant session: on only between a turn-on and the next turn-off, it keeps who
// is connected, queues the calls of every assistant and runs them one at a time, asking the user
// before a change. Lives on the UI thread; the window gives it the platform's pieces.
namespace shell::ai::session {

using approval::ApprovalDecision;
using tavel_app::ai::ToolError;
using tavel_app::ai::ToolErrorCode;
using tavel_app::ai::ToolKind;

inline constexpr std::chrono::seconds kApprovalTime{120};

// An open question as the session keeps it.
struct AskedQuestion {
    // Delivers the decision unless one was made, and closes the question; true when delivered.
    std::function<bool(ApprovalDecision)> resolve;
};

struct SessionServices {
    // Starts listening with a fresh secret; the sender carries the endpoint's events. The answer
    // stops it again.
    std::function<std::expected<std::function<void()>, std::string>(EventSender events)> start_endpoint;
    // Starts forwarding the queue's events through `deliver` until the queue is closed and empty.
    // Forwarding runs on a thread of its own unless a test says otherwise.
    std::function<void(EventSender queue, std::function<void(EndpointEvent)> deliver)> pump;
    // Runs a task later on the UI thread; any thread may call it.
    std::function<void(std::function<void()>)> post;
    // A one-shot timer on the UI thread; calling the answer stops it.
    std::function<std::function<void()>(std::chrono::milliseconds, std::function<void()>)> start_timer;
    // Opens the question in the main window; the busy refusal when it cannot.
    std::function<std::expected<AskedQuestion, ToolError>(const tavel_app::ai::ChangePreview&, std::string_view client,
                                                          ToolKind, approval::DecisionSender)>
        ask;
    // True while the main window shows a dialog of its own kit, open and not closing.
    std::function<bool()> dialog_open;
    // After every change of what the indicator, the menus and the settings page show.
    std::function<void()> redraw;
    // The monotonic clock; the system's unless a test says otherwise.
    std::function<std::chrono::steady_clock::time_point()> now;
    // Whether an assistant's process still runs; the system's unless a test says otherwise.
    std::function<bool(const PeerProcess&)> running;
};

struct ConnectedAssistant {
    std::uint64_t id = 0;
    std::string name;
    std::optional<PeerProcess> process{};
};

// Refused connections are logged one by one only while they are rare: after the first, a minute's
// refusals go into one line.
inline constexpr std::chrono::minutes kRefusalLogPeriod{1};

class Session : public std::enable_shared_from_this<Session> {
  public:
    Session(std::shared_ptr<tavel_app::ai::ToolHost> host, SessionServices services);
    ~Session();

    void turn_on();
    void turn_off();
    bool is_on() const { return stop_endpoint_ != nullptr; }
    void set_on(bool on);
    void toggle() { set_on(!is_on()); }

    const std::vector<ConnectedAssistant>& connected() const { return connected_; }
    // The title of the tool at work, from its checks to its answer.
    std::optional<std::string> activity() const;
    bool start_failed() const { return start_failed_; }
    // Why the last turn-on failed: the endpoint's own text.
    const std::string& start_failure() const { return start_failure_; }
    bool busy() const { return current_ != nullptr; }
    bool asking() const { return pending_.has_value(); }
    size_t queued() const { return queue_.size(); }
    // True when some assistant may change the project without asking.
    bool allowed_for_session() const;
    // "Ask Every Time".
    void ask_every_time();
    // The top bar's chip while the session is on; none while it is off.
    struct Indicator {
        enum class State : uint8_t { On, Connected, Working };
        std::string text;
        State state = State::On;
    };
    std::optional<Indicator> indicator() const;
    std::optional<std::string> indicator_text() const;

    void apply_event(EndpointEvent event, std::uint64_t generation);

  private:
    struct Running;
    void start_next();
    void run_call(std::shared_ptr<Running> running);
    void ask(std::shared_ptr<Running> running, tavel_app::ai::ToolProposal proposal);
    void decided(std::shared_ptr<Running> running, ApprovalDecision decision);
    void make_change(std::shared_ptr<Running> running);
    // An assistant hung up: its queued call is dropped and its open question withdrawn.
    void withdraw_calls_of(std::uint64_t connection);
    void finish(std::shared_ptr<Running> running, tavel_app::ai::ToolResult result);
    std::optional<ToolError> refusal_text() const;
    void redraw();
    void note_refusal(const std::string& reason);
    void start_refusal_period();
    void end_refusal_period();
    // The assistant behind a connection, as its grants know it.
    struct Grant {
        std::optional<PeerProcess> process;
        std::uint64_t connection = 0;  // only when the process is not known
    };
    Grant grant_for(std::uint64_t connection) const;
    bool allowed(std::uint64_t connection) const;
    bool granted_is_live(const Grant& grant) const;

    std::shared_ptr<tavel_app::ai::ToolHost> host_;
    SessionServices services_;
    std::function<void()> stop_endpoint_;
    EventSender events_;
    // Events forwarded under an older generation come from an endpoint that was turned off.
    std::uint64_t generation_ = 0;
    std::vector<ConnectedAssistant> connected_;
    std::deque<std::shared_ptr<tavel_app::ai::ToolCall>> queue_;
    std::optional<AskedQuestion> pending_;
    // The call being handled, from the queue to its answer; the next waits until it is answered.
    std::shared_ptr<Running> current_;
    // The assistants whose changes run without asking: one user's answer covers only the
    // assistant it was given to, by its process, so that a call it withdrew (which ends its
    // connection) does not end it; it ends when that process does.
    std::vector<Grant> allowed_;
    bool start_failed_ = false;
    std::string start_failure_;
    // Refusals since the period began; none while no period runs.
    std::size_t refusals_ = 0;
    bool refusal_logged_ = false;
    std::function<void()> stop_refusal_period_;
};

// "Denied", "Expired", ...: a code's name as the log writes it.
std::string_view capitalised_code(ToolErrorCode code);

}  // namespace shell::ai::session
