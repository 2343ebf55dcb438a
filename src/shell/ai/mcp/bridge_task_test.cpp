/*
 * Runs bridge_client_task against socket pairs, with every outside effect of BridgeEnv that it
 * needs replaced by the fixture, so no editor is started and the polling costs no real time. A
 * test puts a stream in state->connection or queues connect results in answers, and a thread on
 * the other end plays the editor. The checks then compare the answer's text with the counts of
 * starts, sleeps and connects. Tests that leave an editor thread in its reading loop must cancel
 * the bridge's end before joining that thread.
 */
#include "shell/ai/mcp/bridge_task.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>

#include <atomic>

#include <thread>

#include <fmt/format.h>

#include "json/parse.h"

namespace shell::ai::mcp {
namespace {

using namespace std::chrono_literals;
using tavel_app::ai::ToolError;
using tavel_app::ai::ToolErrorCode;
using tavel_app::ai::ToolOutput;
using tavel_app::ai::ToolResult;

// A connected pair: the bridge's end and the editor's end that the test drives.
std::pair<std::shared_ptr<Stream>, std::shared_ptr<Stream>> stream_pair() {
    int fds[2];
    // A fatal ASSERT cannot be used in a function that returns a value, so a failure here is
    // recorded and the test runs on.
    EXPECT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
    return {std::make_shared<Stream>(fds[0]), std::make_shared<Stream>(fds[1])};
}

// An editor end that answers every call with its tool name and id, or hangs up after reading
// the n-th call.
std::thread fake_editor(std::shared_ptr<Stream> end, int hang_up_at = -1, std::vector<std::string>* seen = nullptr) {
    // Calls are counted from 0, so hang_up_at = 0 hangs up on the first call and the default -1
    // matches none. The thread ends when a read or a write fails, and seen must outlive it.
    return std::thread([end, hang_up_at, seen] {
        for (int n = 0;; ++n) {
            auto m = read_client_message(*end);
            if (!m)
                return;
            const Call& c = std::get<Call>(*m);
            // Recorded before the hang-up check, so a call that gets no answer still counts as
            // received.
            if (seen)
                seen->push_back(fmt::format("{}#{}", c.tool, c.id));
            if (n == hang_up_at) {
                end->cancel(true);
                return;
            }
            if (!write_server_message(*end, Reply{c.id, ToolOutput{c.tool, {}, {}}}))
                return;
        }
    });
}

struct Task : ::testing::Test {
    std::shared_ptr<BridgeState> state = std::make_shared<BridgeState>();
    Clock::time_point now = Clock::time_point{};
    int starts = 0, sleeps = 0, connects = 0;
    std::vector<std::expected<std::shared_ptr<Stream>, ConnectError>> answers;  // consumed in order

    void SetUp() override {
        // The product name set here is the one the expected answers spell out, as in
        // kNotListening.
        state->identity = {"zorvik-tavel", "Zorvik Video Pro", "com.zorvik.tavel", "1.2.1"};
        state->tools = tavel_app::ai::tool_table();
        state->env.start_editor = [this] { ++starts; };
        state->env.now = [this] { return now; };
        // The wait only moves the fake clock that env.now reads, so a deadline comes nearer with
        // each sleep and the polling ends.
        state->env.sleep = [this](std::chrono::milliseconds d) {
            ++sleeps;
            now += d;
        };
        state->env.connect = [this](const AiConnectPaths&, std::string_view, const AllowedPeer&)
            -> std::expected<std::shared_ptr<Stream>, ConnectError> {
            ++connects;
            // An empty queue stands for an editor that is not running, however often it is tried.
            // A test that queues nothing therefore sees the whole wait fail.
            if (answers.empty())
                return std::unexpected(ConnectError{ConnectError::Kind::NotRunning, {}, {}});
            auto a = std::move(answers.front());
            answers.erase(answers.begin());
            return a;
        };
    }
    // Each call gets a new ticket that nobody withdraws. The tool must be in the table, because
    // the result of find_tool is dereferenced at once.
    ToolResult run(std::string_view tool, json::Value args = json::Object{}) {
        CallTicket ticket;
        return bridge_client_task(*state, *tavel_app::ai::find_tool(state->tools, tool), "Claude", std::move(args),
                                  ticket);
    }
};

// Puts an error's code in front of its message, so one string comparison covers both; the text of
// a success comes back bare.
std::string text_of(const ToolResult& r) {
    if (auto* e = std::get_if<ToolError>(&r))
        return std::string(tavel_app::ai::code_text(e->code)) + ": " + e->message;
    return std::get<ToolOutput>(r).text;
}

const std::string kNotListening =
    "off: Zorvik Video Pro is not listening. Ask the user to open Zorvik Video Pro, turn on VO Duzuduv for this "
    "session (VO Duzuduv in the app menu, or Settings, VO Duzuduv), and then try again.";

// With no screen to show the editor on, nothing is started and nobody waits for it: the answer
// comes at once. Either display variable is a screen; an empty one is not.
TEST_F(Task, NoScreenMeansNoStartAndNoWait) {
    state->env.start_editor = nullptr;
    EXPECT_EQ(text_of(run("add_marker")), kNotListening);
    EXPECT_EQ(sleeps, 0);
    EXPECT_EQ(connects, 1);
    struct Case {
        const char* display;
        const char* wayland;
        bool windows;
    };
    const Case cases[] = {{nullptr, nullptr, false}, {"", "", false}, {":0", nullptr, true}, {nullptr, "wayland-0", true}};
    for (const Case& c : cases)
        EXPECT_EQ(can_open_windows([&](const char* name) {
                      return std::string_view(name) == "DISPLAY" ? c.display : c.wayland;
                  }),
                  c.windows)
            << (c.display ? c.display : "-") << " " << (c.wayland ? c.wayland : "-");
}

TEST_F(Task, StartsTheEditorOnceAndPollsFor20Seconds) {
    EXPECT_EQ(text_of(run("add_marker")), kNotListening);
    EXPECT_EQ(starts, 1);
    // The 41 connects are one try that no sleep precedes, plus one after each of the 40 sleeps.
    EXPECT_EQ(sleeps, 40);
    EXPECT_EQ(connects, 41);
    // It comes up on the third poll.
    auto [bridge, editor] = stream_pair();
    auto e = fake_editor(editor);
    // The first failure leads to the start, the second follows one sleep, and the stream comes
    // after another: 1 start and 2 sleeps.
    answers = {std::unexpected(ConnectError{ConnectError::Kind::NotRunning, {}, {}}),
               std::unexpected(ConnectError{ConnectError::Kind::NotRunning, {}, {}}), bridge};
    starts = sleeps = 0;
    EXPECT_EQ(text_of(run("list_clips")), "list_clips");
    EXPECT_EQ(starts, 1);
    EXPECT_EQ(sleeps, 2);
    // Ends the read in which the fake editor waits for its next call; without this the join below
    // would not return.
    bridge->cancel(true);
    state->connection.reset();
    e.join();
}

// Only NotRunning leads to a start. A rejection passes on its own message, and an I/O error puts
// its text, without the number, after the product name.
TEST_F(Task, ConnectFailuresBecomeAnswers) {
    answers = {std::unexpected(ConnectError{ConnectError::Kind::Rejected, {}, "Too many assistants are connected."}),
               std::unexpected(ConnectError{ConnectError::Kind::Io, common::IoError{110, "the app's endpoint is busy"}, {}})};
    EXPECT_EQ(text_of(run("app_status")), "off: Too many assistants are connected.");
    EXPECT_EQ(text_of(run("app_status")), "failed: Could not reach Zorvik Video Pro: the app's endpoint is busy");
    EXPECT_EQ(starts, 0);
}

TEST_F(Task, StaleConnectionIsReplacedOnceAndIdsRestart) {
    std::vector<std::string> seen;
    auto [old_bridge, old_editor] = stream_pair();
    state->connection = old_bridge;
    // The old end is gone before the call is written, so even an edit may go to the new
    // connection: nobody can have read it.
    old_editor->cancel(true);  // the editor went away between two calls
    auto [bridge, editor] = stream_pair();
    auto e = fake_editor(editor, -1, &seen);
    answers = {bridge};
    EXPECT_EQ(text_of(run("add_marker")), "add_marker");
    EXPECT_EQ(text_of(run("split_clip")), "split_clip");
    // The second call reuses the stream the first one obtained, and its id goes on from 1 to 2.
    EXPECT_EQ(connects, 1);
    EXPECT_EQ(seen, (std::vector<std::string>{"add_marker#1", "split_clip#2"}));
    bridge->cancel(true);
    state->connection.reset();
    e.join();
}

TEST_F(Task, OversizedArgumentsKeepTheConnection) {
    auto [bridge, editor] = stream_pair();
    auto e = fake_editor(editor);
    state->connection = bridge;
    json::Object big;
    // The string alone is as long as the frame limit, so its key and quotes take the arguments
    // past it.
    big.insert("srt", std::string(kClientFrameLimit, 'a'));
    EXPECT_EQ(text_of(run("add_captions_from_srt", big)), "too_large: The arguments are too large.");
    EXPECT_EQ(state->connection, bridge);
    // No connect result is queued, so this answer can only come over the same stream, which the
    // refused call left usable.
    EXPECT_EQ(text_of(run("app_status")), "app_status");
    bridge->cancel(true);
    state->connection.reset();
    e.join();
}

// The editor read the call and went away before answering: an edit may have been applied, so
// it is not sent again; a read is.
TEST_F(Task, ResendsOnlyWhatCannotApplyTwice) {
    for (auto [tool, resent] : {std::pair{"add_marker", false}, std::pair{"list_markers", true}}) {
        std::vector<std::string> seen;
        auto [old_bridge, old_editor] = stream_pair();
        auto hang = fake_editor(old_editor, 0, &seen);
        state->connection = old_bridge;
        auto [bridge, editor] = stream_pair();
        auto e = fake_editor(editor, -1, &seen);
        answers = {bridge};
        connects = 0;
        // The edit's round leaves the queued bridge untaken and gets the same answer as an editor
        // that is not running.
        EXPECT_EQ(text_of(run(tool)), resent ? tool : kNotListening);
        EXPECT_EQ(connects, resent ? 1 : 0);
        EXPECT_EQ(seen.size(), resent ? 2u : 1u);
        hang.join();
        bridge->cancel(true);
        state->connection.reset();
        e.join();
        // Drops the stream the edit's round did not use, so that it is not left for the next tool.
        answers.clear();
    }
}

// Only the reply to the call just sent counts: another id is skipped; a greeting in its place
// ends the exchange (and an edit is not sent again).
TEST_F(Task, StrayMessagesInPlaceOfTheReply) {
    auto [bridge, editor] = stream_pair();
    state->connection = bridge;
    std::thread e([end = editor] {
        auto first = read_client_message(*end);
        // The stray reply's id is built from the one received: for call 1 it is 6, which the relay
        // must pass over to reach the reply with 1.
        const std::uint64_t id = std::get<Call>(*first).id;
        (void)write_server_message(*end, Reply{id + 5, ToolOutput{"stray", {}, {}}});
        (void)write_server_message(*end, Reply{id, ToolOutput{"right", {}, {}}});
        (void)read_client_message(*end);
        (void)write_server_message(*end, Welcome{"Zorvik Video Pro", "1.2.1"});
        (void)read_client_message(*end);
    });
    EXPECT_EQ(text_of(run("list_clips")), "right");
    EXPECT_EQ(text_of(run("add_marker")), kNotListening);
    EXPECT_EQ(connects, 0);
    // After the greeting the connection is given up, so a later call would have to connect anew.
    EXPECT_EQ(state->connection, nullptr);
    bridge->cancel(true);
    e.join();
}

// Calls from two assistants' requests share the connection in turns: the second call is
// written only once the first one's reply has been read.
TEST_F(Task, ConcurrentCallsTakeTurns) {
    auto [bridge, editor] = stream_pair();
    state->connection = bridge;
    std::atomic<int> overlapped{0};
    std::thread e([end = editor, &overlapped] {
        for (int n = 0; n < 2; ++n) {
            auto m = read_client_message(*end);
            if (!m)
                return;
            // Gives the other thread time to write its call, if nothing held it back, before the
            // poll looks for it.
            std::this_thread::sleep_for(100ms);
            pollfd p{end->fd(), POLLIN, 0};
            // A zero timeout only asks whether bytes are already there; any would be a second call
            // sent before this one's reply.
            if (::poll(&p, 1, 0) > 0)
                ++overlapped;
            (void)write_server_message(*end, Reply{std::get<Call>(*m).id, ToolOutput{"done", {}, {}}});
        }
    });
    std::thread other([this] { EXPECT_EQ(text_of(run("list_clips")), "done"); });
    // Either call may come first, so the editor answers both with the same text. It stops after
    // two, which is why the join needs no cancel before it.
    EXPECT_EQ(text_of(run("list_tracks")), "done");
    other.join();
    e.join();
    EXPECT_EQ(overlapped, 0);
    bridge->cancel(true);
    state->connection.reset();
}

TEST_F(Task, WithdrawnCallIsNeverSent) {
    CallTicket ticket;
    ticket.withdraw();
    // Called directly because run() makes a ticket of its own. The withdrawal is noticed before a
    // connection is even tried, hence 0 connects.
    auto r = bridge_client_task(*state, tavel_app::ai::tool_table()[4], "c", json::Object{}, ticket);
    EXPECT_EQ(std::get<ToolError>(r).code, ToolErrorCode::Cancelled);
    EXPECT_EQ(connects, 0);
}

}  // namespace
}  // namespace shell::ai::mcp
