#include "shell/ai/session/session.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <mutex>

#include "logging/log.h"

namespace shell::ai::session {
namespace {

using tavel_app::ai::ChangePreview;
using tavel_app::ai::OutcomeChannel;
using tavel_app::ai::ToolCall;
using tavel_app::ai::ToolOutput;
using tavel_app::ai::ToolResult;

// Read tools answer; edit and export tools propose a change that records what ran.
class FakeHost : public tavel_app::ai::ToolHost {
  public:
    bool busy = false;
    std::vector<std::string> applied;
    bool window_busy() override { return busy; }
    tavel_app::ai::ToolOutcome call(tavel_app::ai::ToolRequest request) override {
        if (request.spec->kind == ToolKind::ReadOnly)
            return tavel_app::ai::ToolOutcomeDone{ToolOutput{"read " + std::string(request.spec->name), {}, {}}};
        tavel_app::ai::ToolProposal p;
        p.preview.headline = "change";
        p.apply = [this, name = std::string(request.spec->name)](std::shared_ptr<ToolCall> call) {
            applied.push_back(name);
            if (name == "export_video")
                return;  // released unanswered, as a closed save dialog does
            call->reply(ToolOutput{"done " + name, {}, {}});
            call->reply(ToolOutput{"second answer", {}, {}});
        };
        return tavel_app::ai::ToolOutcomeProposed{std::move(p)};
    }
};

struct Lines : logging::RecordSink {
    std::mutex mutex;
    std::vector<std::string> lines;
    void write(logging::Level, std::string_view, std::string_view line) override {
        std::lock_guard lock(mutex);
        lines.emplace_back(line);
    }
};

// The UI thread, the clock and the window, all by hand.
struct Rig {
    std::shared_ptr<FakeHost> host = std::make_shared<FakeHost>();
    std::deque<std::function<void()>> ui;
    std::mutex ui_mutex;
    std::chrono::milliseconds now{0};
    std::map<int, std::pair<std::chrono::milliseconds, std::function<void()>>> timers;
    int next_timer = 0;
    int endpoints_started = 0;
    int endpoints_stopped = 0;
    EventSender events;
    std::function<void(EndpointEvent)> deliver;
    struct Question {
        ToolKind kind;
        std::string client;
        std::optional<approval::DecisionSender> answer;
        bool closed = false;
    };
    std::vector<std::shared_ptr<Question>> questions;
    bool dialog_open = false;
    int redraws = 0;
    std::vector<PeerProcess> alive;
    std::shared_ptr<Session> session;

    Rig() {
        SessionServices s;
        s.start_endpoint = [this](EventSender sender) -> std::expected<std::function<void()>, std::string> {
            ++endpoints_started;
            events = sender;
            return [this] { ++endpoints_stopped; };
        };
        s.pump = [this](EventSender, std::function<void(EndpointEvent)> d) { deliver = std::move(d); };
        s.post = [this](std::function<void()> task) {
            std::lock_guard lock(ui_mutex);
            ui.push_back(std::move(task));
        };
        s.start_timer = [this](std::chrono::milliseconds after, std::function<void()> fire) {
            const int id = next_timer++;
            timers[id] = {now + after, std::move(fire)};
            return [this, id] { timers.erase(id); };
        };
        s.ask = [this](const ChangePreview&, std::string_view client, ToolKind kind,
                       approval::DecisionSender answer) -> std::expected<AskedQuestion, ToolError> {
            auto q = std::make_shared<Question>(Question{kind, std::string(client), answer});
            questions.push_back(q);
            dialog_open = true;
            return AskedQuestion{[this, q](ApprovalDecision d) {
                const bool delivered = q->answer->send(d);
                if (delivered)
                    close(*q);
                return delivered;
            }};
        };
        s.dialog_open = [this] { return dialog_open; };
        s.redraw = [this] { ++redraws; };
        s.now = [this] { return clock(); };
        s.running = [this](const PeerProcess& p) { return std::ranges::find(alive, p) != alive.end(); };
        session = std::make_shared<Session>(host, std::move(s));
    }
    std::chrono::steady_clock::time_point clock() const { return std::chrono::steady_clock::time_point(now); }
    void close(Question& q) {
        q.closed = true;
        dialog_open = false;
    }
    // A button of the open question.
    void click(ApprovalDecision d) {
        auto& q = *questions.back();
        if (q.answer->send(d))
            close(q);
        settle();
    }
    void settle() {
        for (int guard = 0; guard < 1000; ++guard) {
            std::function<void()> task;
            {
                std::lock_guard lock(ui_mutex);
                if (ui.empty())
                    return;
                task = std::move(ui.front());
                ui.pop_front();
            }
            task();
        }
    }
    void advance(std::chrono::milliseconds by) {
        now += by;
        std::vector<std::function<void()>> due;
        for (auto it = timers.begin(); it != timers.end();)
            if (it->second.first <= now) {
                due.push_back(std::move(it->second.second));
                it = timers.erase(it);
            } else {
                ++it;
            }
        for (auto& f : due)
            f();
        settle();
    }
    void event(EndpointEvent e) {
        deliver(std::move(e));
        settle();
    }
    struct Sent {
        std::shared_ptr<OutcomeChannel> channel = std::make_shared<OutcomeChannel>();
        // The answer, if one came (a closed channel without one reads cancelled on the wire).
        std::optional<ToolResult> answer() { return channel->ready() ? channel->wait() : std::nullopt; }
        bool pending() { return !channel->ready(); }
    };
    Sent call(std::string tool, std::string client = "Claude", std::uint64_t connection = 1,
              std::optional<std::chrono::steady_clock::time_point> answer_by = std::nullopt) {
        Sent sent;
        static std::uint64_t id = 1;
        auto call = std::make_shared<ToolCall>(client, tool, json::Value(), id++, connection, sent.channel);
        if (answer_by)
            call->set_answer_by(*answer_by);
        event(CallEvent{std::move(call)});
        return sent;
    }
};

std::string said(std::optional<ToolResult> r) {
    if (!r)
        return "(none)";
    if (auto* out = std::get_if<ToolOutput>(&*r))
        return out->text;
    const auto& e = std::get<ToolError>(*r);
    return std::string(capitalised_code(e.code)) + ": " + e.message;
}

TEST(Session, TurnOnOnceAndIndicator) {
    Rig rig;
    EXPECT_EQ(rig.session->indicator_text(), std::nullopt);
    rig.session->set_on(true);
    rig.session->set_on(true);
    EXPECT_EQ(rig.endpoints_started, 1);
    EXPECT_EQ(rig.session->indicator_text(), "VO Duzuduv on");
    rig.event(Connected{7, "Claude"});
    rig.event(Connected{8, "Other"});
    EXPECT_EQ(rig.session->indicator_text(), "Claude connected");
    rig.event(Left{7});
    EXPECT_EQ(rig.session->indicator_text(), "Other connected");
    // From a call's checks to its answer the indicator says so.
    auto asked = rig.call("add_marker", "Other", 8);
    EXPECT_TRUE(rig.session->busy());
    EXPECT_EQ(rig.session->indicator_text(), "Other is working");
    rig.click(ApprovalDecision::Deny);
    EXPECT_FALSE(rig.session->busy());
    EXPECT_EQ(rig.session->indicator_text(), "Other connected");
    rig.session->toggle();
    EXPECT_FALSE(rig.session->is_on());
    EXPECT_EQ(rig.endpoints_stopped, 1);
    EXPECT_TRUE(rig.session->connected().empty());
}

TEST(Session, CallsRunOneAtATimeInArrivalOrder) {
    Rig rig;
    rig.session->turn_on();
    auto a = rig.call("add_marker", "A", 1);
    auto b = rig.call("list_clips", "B", 2);
    auto c = rig.call("split_clip", "C", 3);
    // A's question is open; the others wait behind it, the read tool too.
    ASSERT_EQ(rig.questions.size(), 1u);
    EXPECT_TRUE(b.pending());
    rig.click(ApprovalDecision::AllowOnce);
    EXPECT_EQ(said(a.answer()), "done add_marker");
    EXPECT_EQ(said(b.answer()), "read list_clips");
    ASSERT_EQ(rig.questions.size(), 2u);
    EXPECT_EQ(rig.questions[1]->client, "C");
    rig.click(ApprovalDecision::Deny);
    EXPECT_EQ(said(c.answer()), "Denied: The user did not allow this.");
    EXPECT_EQ(rig.host->applied, std::vector<std::string>{"add_marker"});
    EXPECT_FALSE(rig.session->busy());
}

TEST(Session, TurnOffAnswersQueuedCallsAndDeniesTheOpenQuestion) {
    Rig rig;
    rig.session->turn_on();
    auto asked = rig.call("add_marker");
    auto q1 = rig.call("split_clip");
    auto q2 = rig.call("delete_clips");
    // One still in the channel when the session turns off.
    rig.events->send(CallEvent{std::make_shared<ToolCall>("Claude", "add_marker", json::Value(), 99, 1,
                                                          std::make_shared<OutcomeChannel>())});
    rig.session->turn_off();
    rig.settle();
    const std::string off = "Off: VO Duzuduv was turned off in the app. Ask the user to turn it on again.";
    EXPECT_EQ(said(q1.answer()), off);
    EXPECT_EQ(said(q2.answer()), off);
    EXPECT_EQ(said(asked.answer()), "Denied: The user did not allow this.");
    EXPECT_TRUE(rig.questions[0]->closed);
    EXPECT_TRUE(rig.host->applied.empty());
    // A call that arrives after the turn-off is answered off at once.
    EXPECT_EQ(said(rig.call("list_clips").answer()), off);
}

// The next call's turn comes as the user answers the question before it; a turn-off that runs
// before that call starts answers it off, and no question is opened after the turn-off.
TEST(Session, ACallWhoseTurnCameJustBeforeTheTurnOffIsNotAsked) {
    Rig rig;
    rig.session->turn_on();
    auto first = rig.call("add_marker");
    auto next = rig.call("split_clip");
    ASSERT_EQ(rig.questions.size(), 1u);
    ASSERT_TRUE(rig.questions[0]->answer->send(ApprovalDecision::AllowOnce));
    rig.close(*rig.questions[0]);
    // Only the decision runs: it makes the change and gives the next call its turn.
    std::function<void()> decision;
    {
        std::lock_guard lock(rig.ui_mutex);
        ASSERT_EQ(rig.ui.size(), 1u);
        decision = std::move(rig.ui.front());
        rig.ui.pop_front();
    }
    decision();
    EXPECT_EQ(said(first.answer()), "done add_marker");
    rig.session->turn_off();
    rig.settle();
    EXPECT_EQ(said(next.answer()), "Off: VO Duzuduv was turned off in the app. Ask the user to turn it on again.");
    EXPECT_EQ(rig.questions.size(), 1u);
    EXPECT_EQ(rig.host->applied, std::vector<std::string>{"add_marker"});
}

TEST(Session, BusyWindowRefusesEditsButNotReads) {
    Rig rig;
    rig.session->turn_on();
    rig.host->busy = true;
    EXPECT_EQ(said(rig.call("list_tracks").answer()), "read list_tracks");
    EXPECT_EQ(said(rig.call("add_marker").answer()),
              "Busy: The app is waiting for the user in another window. Ask them to finish or close it, then try "
              "again.");
    EXPECT_TRUE(rig.questions.empty());
    EXPECT_EQ(said(rig.call("no_such_tool").answer()), "UnknownTool: There is no tool of that name.");
}

TEST(Session, QuestionExpiresAfterTwoMinutes) {
    Rig rig;
    rig.session->turn_on();
    auto a = rig.call("add_marker");
    rig.advance(std::chrono::seconds(119));
    EXPECT_TRUE(a.pending());
    rig.advance(std::chrono::seconds(1));
    EXPECT_EQ(said(a.answer()), "Expired: Nobody answered in the app in time, so nothing was changed.");
    EXPECT_TRUE(rig.questions[0]->closed);
    // A click right after changes nothing.
    EXPECT_FALSE(rig.questions[0]->answer->send(ApprovalDecision::AllowOnce));
    rig.settle();
    EXPECT_TRUE(rig.host->applied.empty());
}

TEST(Session, AllowForSessionIsPerConnectionAndNotForExports) {
    Rig rig;
    rig.session->turn_on();
    rig.event(Connected{1, "Claude"});
    rig.event(Connected{2, "Other"});
    auto first = rig.call("add_marker", "Claude", 1);
    rig.click(ApprovalDecision::AllowForSession);
    EXPECT_EQ(said(first.answer()), "done add_marker");
    EXPECT_TRUE(rig.session->allowed_for_session());
    // The same assistant goes on without a question; another one is still asked.
    EXPECT_EQ(said(rig.call("split_clip", "Claude", 1).answer()), "done split_clip");
    EXPECT_EQ(rig.questions.size(), 1u);
    auto other = rig.call("split_clip", "Other", 2);
    EXPECT_EQ(rig.questions.size(), 2u);
    rig.click(ApprovalDecision::Deny);
    // An export is asked every time; released unanswered it reads cancelled.
    auto exported = rig.call("export_video", "Claude", 1);
    ASSERT_EQ(rig.questions.size(), 3u);
    EXPECT_EQ(rig.questions[2]->kind, ToolKind::Export);
    rig.click(ApprovalDecision::AllowOnce);
    EXPECT_EQ(said(exported.answer()), "Cancelled: The user closed it without finishing.");
    // Leaving drops the permission.
    rig.event(Left{1});
    EXPECT_FALSE(rig.session->allowed_for_session());
    rig.call("add_marker", "Claude", 1);
    EXPECT_EQ(rig.questions.size(), 4u);
}

// The grant belongs to the assistant's process: a call it withdrew ends its connection and it
// connects anew, still allowed; a process that ends takes the grant along, and a later process
// that reuses its id is another assistant.
TEST(Session, AllowForSessionOutlivesAWithdrawnCallUntilTheAssistantEnds) {
    Rig rig;
    rig.session->turn_on();
    const PeerProcess claude{4242, 1000};
    rig.alive = {claude};
    rig.event(Connected{1, "Claude", claude});
    auto first = rig.call("add_marker", "Claude", 1);
    rig.click(ApprovalDecision::AllowForSession);
    auto exported = rig.call("export_video", "Claude", 1);
    ASSERT_EQ(rig.questions.size(), 2u);
    rig.event(Left{1});
    EXPECT_EQ(said(exported.answer()), "Cancelled: The assistant withdrew the request.");
    rig.event(Connected{2, "Claude", claude});
    EXPECT_EQ(said(rig.call("split_clip", "Claude", 2).answer()), "done split_clip");
    EXPECT_EQ(rig.questions.size(), 2u);
    EXPECT_TRUE(rig.session->allowed_for_session());
    const PeerProcess reused{4242, 2000};
    rig.alive.push_back(reused);
    rig.event(Connected{3, "Claude", reused});
    rig.call("split_clip", "Claude", 3);
    EXPECT_EQ(rig.questions.size(), 3u);
    rig.click(ApprovalDecision::Deny);
    rig.alive = {reused};
    rig.event(Left{2});
    EXPECT_FALSE(rig.session->allowed_for_session());
}

// An assistant that waits less than the app would ask hears that nobody answered while it still
// listens; one whose time is already up is told so without a question.
TEST(Session, AQuestionEndsWhileTheAssistantStillWaits) {
    Rig rig;
    rig.session->turn_on();
    auto asked = rig.call("add_marker", "Claude", 1, rig.clock() + std::chrono::seconds(50));
    ASSERT_EQ(rig.questions.size(), 1u);
    rig.advance(std::chrono::seconds(49));
    EXPECT_TRUE(asked.pending());
    rig.advance(std::chrono::seconds(1));
    EXPECT_EQ(said(asked.answer()), "Expired: Nobody answered in the app in time, so nothing was changed.");
    EXPECT_TRUE(rig.questions[0]->closed);
    auto late = rig.call("split_clip", "Claude", 1, rig.clock());
    EXPECT_EQ(said(late.answer()), "Expired: Nobody answered in the app in time, so nothing was changed.");
    EXPECT_EQ(rig.questions.size(), 1u);
    EXPECT_TRUE(rig.host->applied.empty());
}

// A flood of refused connections costs no redraw and a line a minute, and the call that comes
// after it is handled as ever.
TEST(Session, RefusedConnectionsRedrawNothingAndAreCountedInTheLog) {
    auto lines = std::make_shared<Lines>();
    auto old = logging::set_record_sink(lines);
    logging::set_max_level(logging::Level::Info);
    auto has = [&](std::string_view text) {
        return std::ranges::count_if(lines->lines, [&](const std::string& l) { return l.ends_with(text); });
    };
    Rig rig;
    rig.session->turn_on();
    const int redraws = rig.redraws;
    for (int i = 0; i < 2000; ++i)
        rig.event(RefusedConnection{"the connection comes from another program"});
    EXPECT_EQ(rig.redraws, redraws);
    EXPECT_EQ(has("VO Duzuduv refused a connection: the connection comes from another program"), 1);
    auto asked = rig.call("add_marker");
    rig.click(ApprovalDecision::AllowOnce);
    EXPECT_EQ(said(asked.answer()), "done add_marker");
    rig.advance(kRefusalLogPeriod);
    EXPECT_EQ(has("2000 connections refused in the last minute"), 1);
    rig.event(RefusedConnection{"wrong session secret or no greeting"});
    rig.advance(kRefusalLogPeriod);
    EXPECT_EQ(has("1 connection refused in the last minute"), 1);
    // A quiet minute ends the counting: the next refusal has its own line again.
    rig.advance(kRefusalLogPeriod);
    rig.event(RefusedConnection{"wrong session secret or no greeting"});
    EXPECT_EQ(has("VO Duzuduv refused a connection: wrong session secret or no greeting"), 1);
    logging::set_record_sink(old);
}

// An assistant that hangs up takes its calls along: its open question closes and its change is
// not made, even when the user's click was already on its way; its queued call is dropped; the
// other assistants' calls go on.
TEST(Session, AQuestionDiesWithItsCaller) {
    Rig rig;
    rig.session->turn_on();
    rig.event(Connected{1, "Claude"});
    rig.event(Connected{2, "Other"});
    rig.event(Connected{3, "Third"});
    auto asked = rig.call("add_marker", "Claude", 1);
    auto queued = rig.call("split_clip", "Other", 2);
    auto kept = rig.call("delete_clips", "Third", 3);
    ASSERT_EQ(rig.questions.size(), 1u);
    rig.event(Left{2});
    EXPECT_EQ(said(queued.answer()), "Cancelled: The assistant withdrew the request.");
    rig.event(Left{1});
    EXPECT_TRUE(rig.questions[0]->closed);
    EXPECT_EQ(said(asked.answer()), "Cancelled: The assistant withdrew the request.");
    // The third assistant's question comes next. Its caller hangs up (its connection stops
    // waiting) just before the user clicks, and the session hears of the leaving only after.
    ASSERT_EQ(rig.questions.size(), 2u);
    kept.channel->close();
    rig.click(ApprovalDecision::AllowOnce);
    rig.event(Left{3});
    EXPECT_TRUE(rig.host->applied.empty());
    EXPECT_FALSE(rig.session->busy());
    // A call of one who is still there runs as ever.
    rig.event(Connected{4, "Fourth"});
    auto later = rig.call("add_marker", "Fourth", 4);
    rig.click(ApprovalDecision::AllowOnce);
    EXPECT_EQ(said(later.answer()), "done add_marker");
}

TEST(Session, LogsEachCallOnce) {
    auto lines = std::make_shared<Lines>();
    auto old = logging::set_record_sink(lines);
    logging::set_max_level(logging::Level::Info);
    Rig rig;
    rig.session->turn_on();
    auto a = rig.call("add_marker");
    rig.click(ApprovalDecision::AllowOnce);
    auto b = rig.call("add_marker");
    rig.click(ApprovalDecision::Deny);
    logging::set_record_sink(old);
    auto has = [&](std::string_view text) {
        return std::ranges::count_if(lines->lines, [&](const std::string& l) { return l.ends_with(text); });
    };
    EXPECT_EQ(has("VO Duzuduv: Claude ran add_marker"), 1);
    EXPECT_EQ(has("VO Duzuduv: Claude asked for add_marker: Denied"), 1);
    EXPECT_EQ(has("VO Duzuduv: on"), 1);
    // The second reply of the change was dropped.
    EXPECT_EQ(said(a.answer()), "done add_marker");
}

TEST(Session, FailedStartIsKept) {
    Rig rig;
    SessionServices s;
    s.start_endpoint = [](EventSender) -> std::expected<std::function<void()>, std::string> {
        return std::unexpected(std::string("address in use"));
    };
    s.post = [](std::function<void()>) {};
    auto session = std::make_shared<Session>(rig.host, std::move(s));
    session->turn_on();
    EXPECT_FALSE(session->is_on());
    EXPECT_TRUE(session->start_failed());
}

}  // namespace
}  // namespace shell::ai::session
