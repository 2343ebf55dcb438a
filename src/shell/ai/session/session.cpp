/*
 * Runs the tool calls of connected assistants one at a time and puts their changes before the
 * user. The pump hands endpoint events to `post`, which brings them to apply_event; a call joins
 * the queue there, start_next makes it current, run_call passes it to the host, and finish answers
 * it and starts the next. A proposed change goes through ask and decided first, unless an earlier
 * grant covers it, and then through make_change. The members have no lock, so `post` and the
 * timers must run their functions on the session's own thread. Callbacks hold the session weakly
 * and answer their call themselves when it is gone.
 */
#include "shell/ai/session/session.h"

#include <algorithm>
#include <thread>
#include <utility>

#include "l10n/catalogue.h"
#include "l10n/placeholders.h"
#include "logging/log.h"

namespace shell::ai::session {
namespace {

using tavel_app::ai::ToolCall;
using tavel_app::ai::ToolOutput;
using tavel_app::ai::ToolResult;

constexpr std::string_view kTarget = "shell::ai";

const char* const kOffText = "VO Duzuduv was turned off in the app. Ask the user to turn it on again.";

ToolError error(ToolErrorCode code, std::string message) {
    return ToolError{code, std::move(message)};
}

ToolError off_error() {
    return error(ToolErrorCode::Off, kOffText);
}

ToolError expired_error() {
    return error(ToolErrorCode::Expired, "Nobody answered in the app in time, so nothing was changed.");
}

// Nobody hears it: the assistant hung up. It stands in the log.
ToolError withdrawn_error() {
    return error(ToolErrorCode::Cancelled, "The assistant withdrew the request.");
}

}  // namespace

// The switch has no default, so a compiler that checks enum coverage can point at a newly added
// code. The return after it covers a value outside the enum.
std::string_view capitalised_code(ToolErrorCode code) {
    switch (code) {
        case ToolErrorCode::Denied: return "Denied";
        case ToolErrorCode::Expired: return "Expired";
        case ToolErrorCode::Busy: return "Busy";
        case ToolErrorCode::Off: return "Off";
        case ToolErrorCode::NoDocument: return "NoDocument";
        case ToolErrorCode::Restricted: return "Restricted";
        case ToolErrorCode::InvalidArguments: return "InvalidArguments";
        case ToolErrorCode::UnknownTool: return "UnknownTool";
        case ToolErrorCode::NotFound: return "NotFound";
        case ToolErrorCode::RateLimited: return "RateLimited";
        case ToolErrorCode::TooLarge: return "TooLarge";
        case ToolErrorCode::Cancelled: return "Cancelled";
        case ToolErrorCode::Failed: return "Failed";
    }
    return "Failed";
}

// One call between the queue and its answer.
struct Session::Running {
    std::shared_ptr<ToolCall> call;
    // Null until run_call has looked the tool up, and it stays null for an unknown tool; activity
    // relies on this.
    const tavel_app::ai::ToolSpec* spec = nullptr;
    // Taken from the host's proposal and moved out by make_change just before it runs, so a change
    // is made at most once.
    std::move_only_function<void(std::shared_ptr<ToolCall>)> apply;
    // Its sender goes to the dialog. Since the receiver lives inside Running, its callback must
    // hold Running weakly, or the two would keep each other alive.
    std::optional<approval::DecisionReceiver> receiver;
    std::function<void()> stop_timer;
    bool finished = false;
    // The assistant hung up before the change was made: it is not made.
    bool withdrawn = false;
    // Set just before the apply step starts and not cleared again: from then on a hang-up no
    // longer withdraws the call.
    bool applying = false;
};

// The clock, the process check and the pump get defaults when the caller leaves them empty. `post`
// gets none, although events and calls all travel through it, so the caller must supply it.
Session::Session(std::shared_ptr<tavel_app::ai::ToolHost> host, SessionServices services)
    : host_(std::move(host)), services_(std::move(services)) {
    if (!services_.now)
        services_.now = [] { return std::chrono::steady_clock::now(); };
    if (!services_.running)
        services_.running = still_running;
    if (!services_.pump)
        services_.pump = [](EventSender queue, std::function<void(EndpointEvent)> deliver) {
            // The thread is detached and may outlive the session, so it works on its own copies of
            // the queue handle and of `deliver`. It ends when receive returns nothing, which is
            // why the queue has to be closed when the session is turned off or destroyed.
            std::thread([queue = std::move(queue), deliver = std::move(deliver)] {
                while (auto event = queue->receive())
                    deliver(std::move(*event));
            }).detach();
        };
}

// Functions already posted may still run after this. They find the weak reference expired and
// answer their calls with the off error, so no caller is left waiting for them.
Session::~Session() {
    if (stop_refusal_period_)
        stop_refusal_period_();
    if (events_)
        events_->close();
    if (stop_endpoint_)
        stop_endpoint_();
}

void Session::redraw() {
    if (services_.redraw)
        services_.redraw();
}

// Turning on twice changes nothing, so connections and grants survive it. Turning off runs its
// whole clean-up each time, also when the session is already off.
void Session::set_on(bool on) {
    if (!on)
        turn_off();
    else if (!is_on())
        turn_on();
}

// A missing endpoint service is handled like an endpoint that fails to start: the new queue is
// closed, the reason is kept in start_failure_, and the members of the running state stay as they
// were.
void Session::turn_on() {
    auto events = std::make_shared<EventQueue<EndpointEvent>>();
    auto started = services_.start_endpoint ? services_.start_endpoint(events)
                                            : std::expected<std::function<void()>, std::string>(
                                                  std::unexpected(std::string("no endpoint in this build")));
    if (!started) {
        events->close();
        logging::log(logging::Level::Warn, kTarget, "VO Duzuduv could not start: {}", started.error());
        start_failed_ = true;
        start_failure_ = started.error();
        redraw();
        return;
    }
    if (stop_endpoint_)
        stop_endpoint_();
    if (events_)
        events_->close();
    stop_endpoint_ = std::move(*started);
    events_ = events;
    start_failed_ = false;
    start_failure_.clear();
    // Events carry the generation they were pumped under. Counting from 0, on, off and on again
    // give 1, 2 and 3, so an event pumped under 1 but delivered after the second start does not
    // match 3 and is rejected.
    const std::uint64_t generation = ++generation_;
    std::weak_ptr<Session> weak = weak_from_this();
    // Copied because the closure below runs on the pump's thread, possibly after the session has
    // been destroyed, and so must not reach `post` through the session.
    auto post = services_.post;
    services_.pump(events, [weak, generation, post](EndpointEvent event) {
        post([weak, generation, event = std::move(event)]() mutable {
            if (auto self = weak.lock())
                self->apply_event(std::move(event), generation);
            else if (auto* call = std::get_if<CallEvent>(&event))
                call->call->finish(off_error());
        });
    });
    logging::log(logging::Level::Info, kTarget, "VO Duzuduv: on");
    redraw();
}

// current_ is not reset here. Its call still ends through finish, and after a new turn_on the
// queued calls wait for that.
void Session::turn_off() {
    if (stop_endpoint_) {
        // The member is emptied before the call, so that code reached from stop() and leading back
        // here finds nothing to stop a second time.
        auto stop = std::move(stop_endpoint_);
        stop_endpoint_ = nullptr;
        stop();
        logging::log(logging::Level::Info, kTarget, "VO Duzuduv: off");
    }
    // Events already posted now carry an old number. Those still in the queue are drained below
    // under the new number, so for them the check in apply_event rests on is_on() alone.
    ++generation_;
    if (events_) {
        events_->close();
        while (auto event = events_->try_receive())
            apply_event(std::move(*event), generation_);
        events_.reset();
    }
    connected_.clear();
    allowed_.clear();
    while (!queue_.empty()) {
        auto call = std::move(queue_.front());
        queue_.pop_front();
        call->finish(off_error());
    }
    if (pending_) {
        // Moved out before it is resolved, so that code reached from resolve does not find the
        // question still pending.
        AskedQuestion question = std::move(*pending_);
        pending_.reset();
        question.resolve(ApprovalDecision::Deny);
    }
    redraw();
}

// Later edits are asked about again. A change already past the check in run_call is not affected.
void Session::ask_every_time() {
    allowed_.clear();
    redraw();
}

std::optional<Session::Indicator> Session::indicator() const {
    if (!is_on())
        return std::nullopt;
    const std::string on(l10n::text(l10n::AssistantText::IndicatorOn));
    if (connected_.empty())
        return Indicator{on, Indicator::State::On};
    // The first client in the list speaks for all: later ones of the same name add nothing.
    const std::string& first = connected_.front().name;
    const bool working = activity().has_value();
    const auto state = working ? Indicator::State::Working : Indicator::State::Connected;
    // A client without a name cannot fill the placeholder, so the plain text is shown, while the
    // state still tells working from connected.
    if (first.empty())
        return Indicator{on, state};
    const auto id = working ? l10n::AssistantText::IndicatorWorking : l10n::AssistantText::IndicatorConnected;
    return Indicator{l10n::fill_placeholders(l10n::text(id), {{"client", first}}), state};
}

std::optional<std::string> Session::indicator_text() const {
    if (auto shown = indicator())
        return shown->text;
    return std::nullopt;
}

void Session::apply_event(EndpointEvent event, std::uint64_t generation) {
    // A rejected call must still be answered, because its caller is waiting. The other kinds of
    // event have nobody waiting and are dropped.
    if (!is_on() || generation != generation_) {
        if (auto* call = std::get_if<CallEvent>(&event))
            call->call->finish(off_error());
        return;
    }
    // Only what the user sees asks for a redraw: who is connected. A refusal or a queued call
    // changes nothing on the screen.
    if (auto* c = std::get_if<Connected>(&event)) {
        logging::log(logging::Level::Info, kTarget, "VO Duzuduv: {} connected", c->client);
        connected_.push_back({c->id, c->client, c->process});
        redraw();
    } else if (auto* left = std::get_if<Left>(&event)) {
        std::erase_if(connected_, [&](const ConnectedAssistant& a) { return a.id == left->id; });
        // A grant outlives the connection as long as its assistant's process runs.
        std::erase_if(allowed_, [&](const Grant& g) {
            // Say connection 4 was granted. If its process is known and still runs, the grant
            // stays and also covers a later connection 5 from that process. If the process is
            // unknown, the grant is tied to number 4 and goes with it. The sweep also drops grants
            // of other assistants whose process has ended.
            return (!g.process && g.connection == left->id) || (g.process && !services_.running(*g.process));
        });
        withdraw_calls_of(left->id);
        redraw();
    } else if (auto* refused = std::get_if<RefusedConnection>(&event)) {
        note_refusal(refused->reason);
    } else if (auto* call = std::get_if<CallEvent>(&event)) {
        queue_.push_back(std::move(call->call));
        start_next();
    }
}

// The first refusal after a quiet time is logged at once with its reason; those that follow while
// the period runs are counted for one summary line. Without a timer service no period can end, so
// each refusal is logged on its own.
void Session::note_refusal(const std::string& reason) {
    ++refusals_;
    if (stop_refusal_period_)
        return;
    logging::log(logging::Level::Warn, kTarget, "VO Duzuduv refused a connection: {}", reason);
    refusal_logged_ = true;
    if (!services_.start_timer) {
        refusals_ = 0;
        return;
    }
    start_refusal_period();
}

void Session::start_refusal_period() {
    std::weak_ptr<Session> weak = weak_from_this();
    stop_refusal_period_ = services_.start_timer(kRefusalLogPeriod, [weak] {
        if (auto self = weak.lock())
            self->end_refusal_period();
    });
}

void Session::end_refusal_period() {
    // Emptied first, because note_refusal takes a set value to mean that a period is running.
    stop_refusal_period_ = nullptr;
    // With five refusals in a first period, one was logged at once, so four are unlogged: the line
    // reports all five and a new period starts. With just one refusal, 1 - 1 gives 0, nothing more
    // is written and the counting ends. The flag is set after a refusal was counted, so the
    // subtraction cannot go below zero here.
    const std::size_t unlogged = refusals_ - (refusal_logged_ ? 1 : 0);
    if (unlogged > 0)
        logging::log(logging::Level::Warn, kTarget, "{} {} refused in the last minute", refusals_,
                     refusals_ == 1 ? "connection" : "connections");
    const bool continuing = unlogged > 0;
    refusals_ = 0;
    refusal_logged_ = false;
    // While refusals go on, each minute has its line; a quiet minute ends the counting.
    if (continuing && services_.start_timer)
        start_refusal_period();
}

// A grant names either a process or a connection. With a known process the connection number stays
// 0 and plays no part in the comparison; an unknown connection falls back to its number.
Session::Grant Session::grant_for(std::uint64_t connection) const {
    for (const auto& a : connected_)
        if (a.id == connection && a.process)
            return Grant{a.process, 0};
    return Grant{std::nullopt, connection};
}

// A grant without a process has nothing to check here: it is removed when its connection leaves.
bool Session::granted_is_live(const Grant& grant) const {
    return !grant.process || services_.running(*grant.process);
}

// The two sorts of grant do not match each other: an assistant with a known process needs a grant
// for that same process id and start time, and one without needs a grant for its own connection.
bool Session::allowed(std::uint64_t connection) const {
    const Grant asking = grant_for(connection);
    return std::ranges::any_of(allowed_, [&](const Grant& g) {
        const bool same = asking.process ? g.process == asking.process : (!g.process && g.connection == connection);
        return same && granted_is_live(g);
    });
}

bool Session::allowed_for_session() const {
    return std::ranges::any_of(allowed_, [&](const Grant& g) { return granted_is_live(g); });
}

// A call whose question is still waiting for the user counts as activity too, since it remains the
// current call with its tool set.
std::optional<std::string> Session::activity() const {
    // A call refused before it ran finishes at once, so a current call with its tool is at work.
    if (!current_ || current_->spec == nullptr)
        return std::nullopt;
    return std::string(current_->spec->title);
}

void Session::start_next() {
    if (current_ || queue_.empty())
        return;
    auto running = std::make_shared<Running>();
    running->call = std::move(queue_.front());
    queue_.pop_front();

    // Claimed before posting, so that a call arriving before run_call gets its turn stays in the
    // queue instead of starting alongside this one.
    current_ = running;
    std::weak_ptr<Session> weak = weak_from_this();
    services_.post([weak, running = std::move(running)]() mutable {
        if (auto self = weak.lock())
            self->run_call(std::move(running));
        else
            running->call->finish(off_error());
    });
}

// Asked twice for a change: before the host is called, and again in make_change, because another
// window may have opened while the user was deciding. Read-only calls skip both checks.
std::optional<ToolError> Session::refusal_text() const {
    const bool busy = (services_.dialog_open && services_.dialog_open()) || (host_ && host_->window_busy());
    if (!busy)
        return std::nullopt;
    return error(ToolErrorCode::Busy,
                 "The app is waiting for the user in another window. Ask them to finish or close it, then try again.");
}

void Session::withdraw_calls_of(std::uint64_t connection) {
    // The calls are collected first and answered after erase_if has returned, so that nothing set
    // off by an answer can touch the queue while it is being rearranged.
    std::vector<std::shared_ptr<ToolCall>> dropped;
    std::erase_if(queue_, [&](const std::shared_ptr<ToolCall>& call) {
        if (call->connection() != connection)
            return false;
        dropped.push_back(call);
        return true;
    });
    for (auto& call : dropped) {
        logging::log(logging::Level::Info, kTarget, "VO Duzuduv: {} asked for {}: {}", call->client(), call->tool(),
                     capitalised_code(ToolErrorCode::Cancelled));
        call->finish(withdrawn_error());
    }
    // A change already under way (its apply step running) is left to end as it does.
    if (!current_ || current_->call->connection() != connection || current_->finished || current_->applying)
        return;
    // The call is not finished here. run_call checks the flag if the call has not started yet, and
    // decided checks it before looking at the decision, so it outweighs an approval already on its
    // way.
    current_->withdrawn = true;
    // The question closes; what the user may have answered just before is not acted on.
    if (pending_)
        pending_->resolve(ApprovalDecision::Deny);
}

// The checks run from the cheapest reason to stop to the most specific: off, withdrawn, unknown
// tool, window busy. The host sees the call after all of them have passed.
void Session::run_call(std::shared_ptr<Running> running) {
    // Turned off between the call's turn and its start: it is answered so, and nothing is asked.
    if (!is_on())
        return finish(running, off_error());
    if (running->withdrawn || running->call->abandoned())
        return finish(running, withdrawn_error());
    running->spec = tavel_app::ai::find_tool(host_->tools(), running->call->tool());
    if (running->spec == nullptr)
        return finish(running, tavel_app::ai::unknown_tool_error());
    const ToolKind kind = running->spec->kind;
    if (kind != ToolKind::ReadOnly)
        if (auto refusal = refusal_text())
            return finish(running, *refusal);
    // The tool is set by now, so activity returns its title and the indicator can show the work
    // before the host begins.
    redraw();
    tavel_app::ai::ToolOutcome outcome =
        host_->call(tavel_app::ai::ToolRequest{running->call->args(), running->call->client(), running->spec});
    if (auto* done = std::get_if<tavel_app::ai::ToolOutcomeDone>(&outcome))
        return finish(running, std::move(done->output));
    if (auto* refused = std::get_if<tavel_app::ai::ToolOutcomeRefused>(&outcome))
        return finish(running, std::move(refused->error));
    auto& proposal = std::get<tavel_app::ai::ToolOutcomeProposed>(outcome).proposal;
    // A session grant covers edits alone. A proposal from any other kind of tool goes to the user
    // each time, even for an assistant that holds a grant.
    if (kind == ToolKind::Edit && allowed(running->call->connection())) {
        running->apply = std::move(proposal.apply);
        return make_change(running);
    }
    ask(running, std::move(proposal));
}

void Session::ask(std::shared_ptr<Running> running, tavel_app::ai::ToolProposal proposal) {
    running->apply = std::move(proposal.apply);
    // An assistant that stops waiting sooner than the app asks is told in time that nobody
    // answered, instead of giving up on its own; with no time left it is told so at once.
    std::chrono::milliseconds wait = kApprovalTime;
    if (auto by = running->call->answer_by()) {
        // If kApprovalTime were 60 s and the assistant waited 20 s more, the question would stay
        // open for 20 s. The cast drops fractions, so 0.4 ms left becomes 0 and counts as expired.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(*by - services_.now());
        if (left <= std::chrono::milliseconds::zero())
            return finish(running, expired_error());
        wait = std::min(wait, left);
    }
    std::weak_ptr<Session> weak = weak_from_this();
    std::weak_ptr<Running> weak_running = running;
    running->receiver.emplace([weak, weak_running](ApprovalDecision decision) {
        auto self = weak.lock();
        auto r = weak_running.lock();
        if (!self || !r)
            return;
        // The answer comes from inside the dialog's own handler; the change waits until it closed.
        self->services_.post([weak, r, decision] {
            if (auto s = weak.lock())
                s->decided(r, decision);
            else
                r->call->finish(off_error());
        });
    });
    if (!services_.ask)
        return finish(running, error(ToolErrorCode::Busy, "The app has no window open to ask the user in."));
    auto asked = services_.ask(proposal.preview, running->call->client(), running->spec->kind,
                               running->receiver->sender());
    if (!asked)
        return finish(running, asked.error());
    // Posting the decision matters here as well: an answer given while services_.ask is still
    // running reaches decided after this assignment, and so the reset there clears the right
    // question.
    pending_ = std::move(*asked);
    // Without a timer service the question stays open until it is answered, withdrawn or closed by
    // turning off.
    if (services_.start_timer)
        running->stop_timer = services_.start_timer(wait, [weak] {
            auto self = weak.lock();
            if (self && self->pending_)
                self->pending_->resolve(ApprovalDecision::TimedOut);
        });
}

void Session::decided(std::shared_ptr<Running> running, ApprovalDecision decision) {
    // The timer's callback resolves whichever question is pending at that moment. Left running, it
    // could time out the question of the next call.
    if (running->stop_timer) {
        running->stop_timer();
        running->stop_timer = nullptr;
    }
    pending_.reset();
    // Possible here because decided runs from `post` and not from inside the receiver's own
    // callback.
    running->receiver.reset();
    // The caller hung up: also when the user's answer came before the session heard of it.
    if (running->withdrawn || running->call->abandoned())
        return finish(running, withdrawn_error());
    switch (decision) {
        case ApprovalDecision::AllowForSession:
            // For tools of another kind this answer counts as allowing once: no grant is stored
            // and the change goes ahead. The allowed check keeps a second grant for the same
            // assistant out of the list.
            if (running->spec->kind == ToolKind::Edit) {
                if (!allowed(running->call->connection()))
                    allowed_.push_back(grant_for(running->call->connection()));
                redraw();
            }
            [[fallthrough]];
        case ApprovalDecision::AllowOnce:
            return make_change(running);
        case ApprovalDecision::Deny:
            return finish(running, error(ToolErrorCode::Denied, "The user did not allow this."));
        case ApprovalDecision::TimedOut:
            return finish(running, expired_error());
    }
}

// Reached from run_call under a grant or from decided after an approval. Time may have passed
// since the first checks, so both the switch and the busy windows are looked at again before
// anything changes.
void Session::make_change(std::shared_ptr<Running> running) {
    if (!is_on())
        return finish(running, off_error());
    if (running->spec->kind != ToolKind::ReadOnly)
        if (auto refusal = refusal_text())
            return finish(running, *refusal);
    // The step answers through a call of its own, at once or when its export ends; that answer is
    // brought back here to be logged and passed on.
    auto channel = std::make_shared<tavel_app::ai::OutcomeChannel>();
    // Has the same client, tool, arguments, id and connection as the real call, but answers into
    // the channel, so the step cannot reach the assistant directly and bypass finish.
    auto inner = std::make_shared<ToolCall>(running->call->client(), running->call->tool(), running->call->args(),
                                            running->call->id(), running->call->connection(), channel);
    auto apply = std::move(running->apply);
    running->applying = true;
    apply(std::move(inner));
    std::weak_ptr<Session> weak = weak_from_this();
    auto post = services_.post;
    // An empty result means that the step ended without giving an answer, and it is reported as
    // cancelled. If the session is gone, the real call is answered directly, without the log line.
    auto deliver = [weak, running](std::optional<ToolResult> result) {
        ToolResult outcome = result ? std::move(*result)
                                    : ToolResult(error(ToolErrorCode::Cancelled, "The user closed it without finishing."));
        if (auto self = weak.lock())
            self->finish(running, std::move(outcome));
        else
            running->call->finish(std::move(outcome));
    };
    // With the answer already there, wait returns without blocking and the call ends within this
    // turn. Otherwise a separate thread does the waiting, so that the session's thread stays free,
    // and posts the result back to it.
    if (channel->ready()) {
        deliver(channel->wait());
        return;
    }
    std::thread([channel, post, deliver] {
        auto result = channel->wait();
        post([deliver, result = std::move(result)] { deliver(result); });
    }).detach();
}

// A call that run_call has taken up ends here while the session lives, and the flag makes a second
// ending do nothing. current_ must be cleared before start_next, which returns at once while a
// call is current.
void Session::finish(std::shared_ptr<Running> running, ToolResult result) {
    if (running->finished)
        return;
    running->finished = true;
    const std::string& client = running->call->client();
    const std::string& tool = running->call->tool();
    if (const auto* e = std::get_if<ToolError>(&result))
        logging::log(logging::Level::Info, kTarget, "VO Duzuduv: {} asked for {}: {}", client, tool,
                     capitalised_code(e->code));
    else
        logging::log(logging::Level::Info, kTarget, "VO Duzuduv: {} ran {}", client, tool);
    running->call->finish(std::move(result));
    running->receiver.reset();
    if (current_ == running)
        current_.reset();
    redraw();
    start_next();
}

}  // namespace shell::ai::session
