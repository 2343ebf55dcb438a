/*
 * Runs serve_mcp in a thread of the test process and checks the exact text it writes for the
 * JSON-RPC lines it is sent. A test writes to one pipe and reads answers from another, while the
 * fixture's connect hook hands the bridge one end of a socket pair and starts a thread that plays
 * the editor on the other. Calls thus travel from the test through the server and bridge to the
 * editor function, and its result comes back the same way. The editor threads record what they
 * read in a list shared under calls_mutex, so a test can also prove that a refused or withdrawn
 * call did not get that far. Whatever a test changes in pacing must be set before start(), and
 * TearDown ends the server before it unblocks and joins the editor threads.
 */
#include "shell/ai/mcp/server.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <fmt/format.h>

#include <condition_variable>
#include <filesystem>
#include <future>
#include <set>
#include <thread>

#include "json/parse.h"
#include "json/write.h"

namespace shell::ai::mcp {
namespace {

using namespace std::chrono_literals;
using tavel_app::ai::ToolError;
using tavel_app::ai::ToolErrorCode;
using tavel_app::ai::ToolOutput;
using tavel_app::ai::ToolResult;

// The server on two pipes, in this process, with an editor that the test plays.
struct Mcp : ::testing::Test {
    // The server reads in[0] and writes out[1]; the test holds in[1] and out[0]. The zero start
    // value lets TearDown tell that start() has not opened the input, and -1 marks it as closed.
    int in[2]{}, out[2]{};
    std::shared_ptr<BridgeState> state = std::make_shared<BridgeState>();
    std::future<int> status;
    // Bytes read past the last line handed out. One read can bring several lines, and receive()
    // gives them out one at a time from here.
    std::string pending;
    // The editor: answers each call by this function after the delay; nullopt = never answers.
    std::function<std::optional<ToolResult>(const Call&)> editor = [](const Call& c) -> std::optional<ToolResult> {
        // Echoes the tool and its arguments as data, so that an answer's structuredContent shows
        // what reached the editor.
        json::Object data;
        data.insert("tool", c.tool);
        data.insert("args", c.args);
        return ToolOutput{"echo", json::Value(std::move(data)), std::nullopt};
    };
    // Slept after a call is recorded and before it is answered, so wait_for_calls() can return
    // while that call is still outstanding.
    std::chrono::milliseconds delay{0};
    // In the order in which the editor threads read them, across all connections; guarded by
    // calls_mutex while those threads run.
    std::vector<Call> calls;
    std::mutex calls_mutex;
    // One thread for each connection the bridge opens. They must be joined before the fixture
    // goes, since they use its members through this.
    std::vector<std::thread> editors;
    // Kept so that TearDown can wake an editor thread blocked in a read, and so that a test can
    // look for the hang-up on a connection.
    std::vector<std::shared_ptr<Stream>> editor_ends;
    std::string connected_as;  // the assistant's name the bridge was given, under calls_mutex
    // Read on the server's thread when serve_mcp is called, so a test sets it before start().
    McpPacing pacing;

    // Opens the pipes, fills in the shared state and only then launches the server, so the
    // server's thread finds the hooks in place. The timeout is the limit for one call; 5 seconds
    // by default, so that a stuck call fails a test soon instead of after the 900 seconds of
    // serve_mcp.
    void start(std::chrono::milliseconds timeout = 5s) {
        ASSERT_EQ(::pipe(in), 0);
        ASSERT_EQ(::pipe(out), 0);
        state->identity = {"zorvik-tavel", "Zorvik Video Pro", "com.zorvik.tavel", "1.2.1"};
        state->tools = tavel_app::ai::tool_table();
        // Pauses the bridge asks for through this hook take no real time in the tests.
        state->env.sleep = [](std::chrono::milliseconds) {};
        // Stands in for finding and connecting to the editor: the peer check and the paths are
        // ignored, the client's name is noted, and a connected socket pair takes the place of the
        // real connection. Each call of the hook adds one entry to editor_ends and one to editors,
        // so their size counts the connections made.
        state->env.connect = [this](const AiConnectPaths&, std::string_view client, const AllowedPeer&)
            -> std::expected<std::shared_ptr<Stream>, ConnectError> {
            {
                std::lock_guard lock(calls_mutex);
                connected_as = client;
            }
            int fds[2];
            ::socketpair(AF_UNIX, SOCK_STREAM, 0, fds);
            // Shared by the thread and editor_ends, so the stream outlives whichever lets go of it
            // first.
            auto end = std::make_shared<Stream>(fds[1]);
            editor_ends.push_back(end);
            editors.emplace_back([this, end] {
                // Ends when no further message can be read, which is how the hang-up of the bridge
                // or the cancel in TearDown stops the thread.
                while (auto m = read_client_message(*end)) {
                    const Call c = std::get<Call>(*m);
                    {
                        std::lock_guard lock(calls_mutex);
                        calls.push_back(c);
                    }
                    // Outside the lock, so the test can inspect calls while the answer is held
                    // back.
                    std::this_thread::sleep_for(delay);
                    // On nullopt nothing is written, but the loop goes on reading, so the
                    // connection stays open and the bridge has to end the wait itself.
                    auto answer = editor(c);
                    if (!answer)
                        continue;
                    (void)write_server_message(*end, Reply{c.id, *answer});
                }
            });
            return std::make_shared<Stream>(fds[0]);
        };
        // The async policy is needed: a deferred task would not run until status.get(), and the
        // first receive() would wait in vain. The future carries the exit code that the tests
        // compare.
        status = std::async(std::launch::async,
                            [this, timeout] { return serve_mcp(in[0], out[1], state, timeout, pacing); });
    }
    // The order matters. Closing the input lets serve_mcp return; waiting for it means that no new
    // connection adds to editors; cancelling the editor ends wakes threads still blocked in a
    // read; and only then can they be joined without hanging. The pipes are closed last, when no
    // server uses them.
    void TearDown() override {
        if (in[1] > 0)
            close_input();
        // Not valid when start() was not reached or when the test has already taken the exit code
        // with get().
        if (status.valid())
            status.wait();
        for (auto& e : editor_ends)
            e->cancel(true);
        for (auto& t : editors)
            t.join();
        ::close(in[0]);
        ::close(out[0]);
        ::close(out[1]);
    }
    // One line is one message, so the newline completes it. The write blocks while the pipe is
    // full, which is why tests send lines of several megabytes from a second thread and read in
    // the first.
    void send(std::string_view line) {
        std::string l(line);
        l += '\n';
        ASSERT_EQ(::write(in[1], l.data(), l.size()), static_cast<ssize_t>(l.size()));
    }
    void close_input() {
        ::close(in[1]);
        // Keeps TearDown from closing the same number again, which by then could belong to another
        // descriptor.
        in[1] = -1;
    }
    // The next line the server wrote, or "" after the wait.
    std::string receive(int wait_ms = 5000) {
        // Looks in pending before it polls, since a whole line may already be there and the pipe
        // empty. The wait starts anew for each chunk, so wait_ms bounds the silence and not the
        // total time. The line comes back without its newline; the end of the stream or a failed
        // read gives "" as well.
        for (;;) {
            if (auto nl = pending.find('\n'); nl != std::string::npos) {
                std::string line = pending.substr(0, nl);
                pending.erase(0, nl + 1);
                return line;
            }
            pollfd p{out[0], POLLIN, 0};
            if (::poll(&p, 1, wait_ms) <= 0)
                return "";
            char buf[65536];
            const ssize_t n = ::read(out[0], buf, sizeof buf);
            if (n <= 0)
                return "";
            pending.append(buf, static_cast<std::size_t>(n));
        }
    }
    // True once the editor has read n calls.
    bool wait_for_calls(std::size_t n) {
        // Up to 5000 looks with at least 1 ms between them, so about five seconds at the least
        // before it gives up. The lock is dropped before each sleep so that the editor thread can
        // add its call.
        for (int i = 0; i < 5000; ++i) {
            {
                std::lock_guard lock(calls_mutex);
                if (calls.size() >= n)
                    return true;
            }
            std::this_thread::sleep_for(1ms);
        }
        return false;
    }
    // Takes the next line as the answer, so it suits moments when no other answer or progress
    // notification is due. A line that does not parse fails the test and yields a default value.
    json::Value request(std::string_view line) {
        send(line);
        auto r = json::parse(receive());
        EXPECT_TRUE(r) << line;
        return r ? *r : json::Value();
    }
    // The client_info text goes in as raw JSON, and the doubled braces are literal braces to fmt.
    // The notification that follows has no id and gets no answer, so nothing is left to read
    // afterwards.
    void initialize(std::string_view client_info = R"({"name":"claude-ai","title":"Claude"})") {
        request(fmt::format(R"({{"jsonrpc":"2.0","id":0,"method":"initialize","params":{{"protocolVersion":)"
                            R"("2025-06-18","capabilities":{{}},"clientInfo":{}}}}})",
                            client_info));
        send(R"({"jsonrpc":"2.0","method":"notifications/initialized"})");
    }
    // The id and args_member are pasted in as raw JSON: an id of 1 is a number, and args_member
    // brings its own leading comma, as in ,"arguments":{}. Left empty, the call has no arguments
    // member at all.
    std::string call(std::string_view id, std::string_view tool, std::string_view args_member = "") {
        send(fmt::format(R"({{"jsonrpc":"2.0","id":{},"method":"tools/call","params":{{"name":"{}"{}}}}})", id, tool,
                         args_member));
        return receive();
    }
};

// Each known revision is answered with itself, while an unknown one (2099-01-01) or none at all
// gets the newest. The server answers initialize repeatedly on one connection, so one start serves
// every case.
TEST_F(Mcp, InitializeNegotiatesTheRevision) {
    start();
    for (auto [asked, served] : {std::pair{"2025-11-25", "2025-11-25"}, std::pair{"2025-06-18", "2025-06-18"},
                                 std::pair{"2025-03-26", "2025-03-26"}, std::pair{"2024-11-05", "2024-11-05"},
                                 std::pair{"2099-01-01", "2025-11-25"}}) {
        auto r = request(fmt::format(
            R"({{"jsonrpc":"2.0","id":1,"method":"initialize","params":{{"protocolVersion":"{}"}}}})", asked));
        EXPECT_EQ(r.find("result")->find("protocolVersion")->as_string(), served);
    }
    auto r = request(R"({"jsonrpc":"2.0","id":1,"method":"initialize","params":{}})");
    // Compared as text, so the order of the members counts as well as their values.
    EXPECT_EQ(json::to_text(*r.find("result")),
              R"({"protocolVersion":"2025-11-25","capabilities":{"tools":{}},"serverInfo":{"name":"zorvik-tavel",)"
              R"("title":"Zorvik Video Pro","version":"1.2.1"},"instructions":"Tools that work in Zorvik Video Pro, )"
              R"(which must be running with VO Duzuduv turned on. The user approves every change in Zorvik Video )"
              R"(Pro, and every change can be undone there."})");
    close_input();
    EXPECT_EQ(status.get(), 0);
}

TEST_F(Mcp, ProtocolAnswers) {
    start();
    struct Case {
        std::string line;
        std::string answer;
    };
    // Before initialize, ping is answered and an unknown method is reported as unknown, but
    // tools/list is turned away with a request to initialize first.
    const Case before[] = {
        {R"({"jsonrpc":"2.0","id":1,"method":"ping"})", R"({"jsonrpc":"2.0","id":1,"result":{}})"},
        {R"({"jsonrpc":"2.0","id":2,"method":"server/discover"})",
         R"({"jsonrpc":"2.0","id":2,"error":{"code":-32601,"message":"Method not found"}})"},
        {R"({"jsonrpc":"2.0","id":3,"method":"tools/list"})",
         R"({"jsonrpc":"2.0","id":3,"error":{"code":-32600,"message":"Invalid Request: initialize first"}})"},
    };
    // The comma operator runs send before receive, and the extra parentheses make the pair one
    // macro argument.
    for (const Case& c : before)
        EXPECT_EQ((send(c.line), receive()), c.answer);
    initialize();
    // An empty answer means that silence is expected, as for a notification, a batch of
    // notifications or a response. Ids must come back exactly: 9007199254740993 is 2^53 + 1, which
    // a double would round, and 9223372036854775808 is 2^63, one past the signed 64-bit range.
    // 2^64 is refused, as are fractions, null, booleans, arrays and objects, and the refusal has a
    // null id. In a batch the notification adds no element to the array of answers.
    const Case after[] = {
        {R"({"jsonrpc":"2.0","id":0,"method":"ping"})", R"({"jsonrpc":"2.0","id":0,"result":{}})"},
        {R"({"jsonrpc":"2.0","id":"x","method":"ping"})", R"({"jsonrpc":"2.0","id":"x","result":{}})"},
        {R"({"jsonrpc":"2.0","id":9223372036854775808,"method":"ping"})",
         R"({"jsonrpc":"2.0","id":9223372036854775808,"result":{}})"},
        {R"({"jsonrpc":"2.0","id":4,"method":"resources/list"})",
         R"({"jsonrpc":"2.0","id":4,"error":{"code":-32601,"message":"Method not found"}})"},
        {R"({"jsonrpc":"2.0","id":5,"method":"tools/call","params":{"arguments":{}}})",
         R"({"jsonrpc":"2.0","id":5,"error":{"code":-32602,"message":"Invalid params: tools/call takes a name and an arguments object"}})"},
        {R"({"jsonrpc":"2.0","id":10})", R"({"jsonrpc":"2.0","id":10,"error":{"code":-32600,"message":"Invalid Request"}})"},
        {R"({"jsonrpc":"2.0","id":"","method":"ping"})", R"({"jsonrpc":"2.0","id":"","result":{}})"},
        {R"({"jsonrpc":"2.0","id":-1,"method":"ping"})", R"({"jsonrpc":"2.0","id":-1,"result":{}})"},
        {R"({"jsonrpc":"2.0","id":9007199254740993,"method":"ping"})",
         R"({"jsonrpc":"2.0","id":9007199254740993,"result":{}})"},
        {R"({"jsonrpc":"2.0","id":1.5,"method":"ping"})", R"({"jsonrpc":"2.0","id":null,"error":{"code":-32600,"message":"Invalid Request"}})"},
        {R"({"jsonrpc":"2.0","id":18446744073709551616,"method":"ping"})", R"({"jsonrpc":"2.0","id":null,"error":{"code":-32600,"message":"Invalid Request"}})"},
        {R"({"jsonrpc":"2.0","id":null,"method":"ping"})", R"({"jsonrpc":"2.0","id":null,"error":{"code":-32600,"message":"Invalid Request"}})"},
        {R"({"jsonrpc":"2.0","id":true,"method":"ping"})", R"({"jsonrpc":"2.0","id":null,"error":{"code":-32600,"message":"Invalid Request"}})"},
        {R"({"jsonrpc":"2.0","id":[1],"method":"ping"})", R"({"jsonrpc":"2.0","id":null,"error":{"code":-32600,"message":"Invalid Request"}})"},
        {R"({"jsonrpc":"2.0","id":{},"method":"ping"})", R"({"jsonrpc":"2.0","id":null,"error":{"code":-32600,"message":"Invalid Request"}})"},
        {"[]", R"({"jsonrpc":"2.0","id":null,"error":{"code":-32600,"message":"Invalid Request: an empty batch"}})"},
        {R"([{"jsonrpc":"2.0","method":"notifications/initialized"}])", ""},
        {R"({"jsonrpc":"2.0","id":11,"result":{}})", ""},
        {R"({"jsonrpc":"1.0","id":6,"method":"ping"})",
         R"({"jsonrpc":"2.0","id":6,"error":{"code":-32600,"message":"Invalid Request"}})"},
        {R"({"jsonrpc":"2.0","id":7,"method":"ping"})" "\r", R"({"jsonrpc":"2.0","id":7,"result":{}})"},
        {R"({"jsonrpc":"2.0","id":)", R"({"jsonrpc":"2.0","id":null,"error":{"code":-32700,"message":"Parse error: unexpected end of the text at line 1 column 23"}})"},
        {R"([{"jsonrpc":"2.0","id":1,"method":"ping"},{"jsonrpc":"2.0","method":"notifications/initialized"},)"
         R"({"jsonrpc":"2.0","id":2,"method":"nope"}])",
         R"([{"jsonrpc":"2.0","id":1,"result":{}},{"jsonrpc":"2.0","id":2,"error":{"code":-32601,"message":"Method not found"}}])"},
    };
    // Silence is awaited for 100 ms instead of five seconds. An unexpected answer that came later
    // would be read by the next case and fail there.
    for (const Case& c : after)
        EXPECT_EQ((send(c.line), receive(c.answer.empty() ? 100 : 5000)), c.answer) << c.line;
    // A line past the limit is skipped whole and answered once.
    std::thread big([this] { send(std::string(kMaxLineBytes + 1, ' ')); });
    // Read while the other thread may still be writing: the line is far larger than a pipe holds,
    // so its writer depends on the server taking it in.
    EXPECT_EQ(receive(), R"({"jsonrpc":"2.0","id":null,"error":{"code":-32700,"message":"Parse error: the line is too long"}})");
    // The writer must be done, newline included, before the next send, or the ping would land
    // inside the long line. The ping's answer then shows that the server found the start of the
    // next line again.
    big.join();
    EXPECT_EQ((send(after[0].line), receive()), after[0].answer);
}

// The cursor is ignored: the whole table comes in one answer without a nextCursor.
TEST_F(Mcp, ToolList) {
    start();
    initialize();
    auto r = request(R"({"jsonrpc":"2.0","id":1,"method":"tools/list","params":{"cursor":"abc"}})");
    const auto& result = *r.find("result");
    EXPECT_EQ(result.find("nextCursor"), nullptr);
    const auto& tools = result.find("tools")->as_array();
    // An ASSERT, because the loop uses the same index on the tool table.
    ASSERT_EQ(tools.size(), 14u);
    for (std::size_t i = 0; i < tools.size(); ++i) {
        const auto& row = tavel_app::ai::tool_table()[i];
        EXPECT_EQ(tools[i].find("name")->as_string(), row.name);
        // The exact count catches a member added by mistake, which the look-ups by name would
        // miss.
        EXPECT_EQ(tools[i].as_object().size(), 5u) << "name, title, description, inputSchema, annotations";
        EXPECT_EQ(*tools[i].find("inputSchema"), row.schema());
        // The first four rows are the read-only ones, so the order of the table is part of what is
        // checked: a read-only tool placed anywhere else fails here.
        EXPECT_EQ(json::to_text(*tools[i].find("annotations")),
                  fmt::format(R"({{"title":"{}","readOnlyHint":{}}})", row.title, i < 4));
    }
}

TEST_F(Mcp, ToolCallsRelayAndAnswer) {
    start();
    initialize();
    EXPECT_EQ(call("1", "add_marker", R"(,"arguments":{"name":"Intro","at":5})"),
              R"({"jsonrpc":"2.0","id":1,"result":{"content":[{"type":"text","text":"echo"}],"structuredContent":)"
              R"({"tool":"add_marker","args":{"name":"Intro","at":5}},"isError":false}})");
    {
        std::lock_guard lock(calls_mutex);
        EXPECT_EQ(connected_as, "Claude");  // the client's title before its name
    }
    // A call without arguments reaches the editor with an empty object.
    EXPECT_EQ(call("2", "app_status"),
              R"({"jsonrpc":"2.0","id":2,"result":{"content":[{"type":"text","text":"echo"}],"structuredContent":)"
              R"({"tool":"app_status","args":{}},"isError":false}})");
    // Names match exactly, so a capital letter, a trailing space or an empty name finds no tool.
    // The answer is a tool result with isError and not a JSON-RPC error, and the count of calls
    // stays at two because the editor is not asked.
    for (auto name : {"Add_marker", "add_marker ", ""})
        EXPECT_EQ(call("3", name),
                  R"({"jsonrpc":"2.0","id":3,"result":{"content":[{"type":"text","text":"There is no tool of that )"
                  R"(name."}],"isError":true}})");
    EXPECT_EQ(calls.size(), 2u);
    // JavaScript's "Intro 🎬".slice(0, 7) ends in half a pair: read as U+FFFD, and answered.
    EXPECT_NE(call("7", "add_marker", R"(,"arguments":{"name":"Intro \ud83c"})").find(R"({"jsonrpc":"2.0","id":7,"result")"),
              std::string::npos);
    {
        std::lock_guard lock(calls_mutex);
        EXPECT_EQ(calls.back().args.find("name")->as_string(), "Intro \xef\xbf\xbd");
    }
    // Data that is an array and not an object is left out of structuredContent, and an image
    // becomes a second content item after the text. The function is swapped after the previous
    // answer has arrived, since the editor thread calls it without a lock.
    editor = [](const Call&) -> std::optional<ToolResult> {
        return ToolOutput{"t", json::Value(json::Array{1}), tavel_app::ai::Image{"image/png", "iVBO"}};
    };
    EXPECT_EQ(call("4", "list_clips"),
              R"({"jsonrpc":"2.0","id":4,"result":{"content":[{"type":"text","text":"t"},{"type":"image","data":)"
              R"("iVBO","mimeType":"image/png"}],"isError":false}})");
    // The error's message becomes the text of the result; its code does not appear in the answer.
    editor = [](const Call&) -> std::optional<ToolResult> { return ToolError{ToolErrorCode::NoDocument, "Open one."}; };
    EXPECT_EQ(call("5", "list_clips"),
              R"({"jsonrpc":"2.0","id":5,"result":{"content":[{"type":"text","text":"Open one."}],"isError":true}})");
}

// A host that asked for progress hears it while the editor keeps its call waiting; a host that
// did not has the editor told how long it waits, counted from the call's arrival.
TEST_F(Mcp, WaitingCallsHaveProgressOrTellTheEditorHowLongTheHostWaits) {
    // Short enough for two notifications within milliseconds; the other value is the upper bound
    // checked at the end.
    pacing.progress_every = 20ms;
    pacing.answer_without_progress = 50s;
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    // Frees the editor on any way out of the test. Without it a failed ASSERT would leave the
    // editor's thread waiting and TearDown stuck in join. The pointer is declared after the
    // promise and so destroyed before it, which keeps the reference valid.
    struct Release {
        std::promise<void>& p;
        ~Release() { p.set_value(); }
    };
    auto release_once = std::make_unique<Release>(release);
    // Holds back add_marker alone, so the later list_clips call is answered at once. The shared
    // future is captured by value and does not depend on the test's locals.
    editor = [released](const Call& c) -> std::optional<ToolResult> {
        if (c.tool == "add_marker")
            released.wait();
        return ToolOutput{"done", std::nullopt, std::nullopt};
    };
    start();
    initialize();
    send(R"({"jsonrpc":"2.0","id":1,"method":"tools/call","params":{"name":"add_marker","arguments":{},)"
         R"("_meta":{"progressToken":"p1"}}})");
    // The progress value counts up from 1, and the token comes back as the host gave it.
    for (int n = 1; n <= 2; ++n)
        EXPECT_EQ(receive(), fmt::format(R"({{"jsonrpc":"2.0","method":"notifications/progress","params":)"
                                         R"({{"progressToken":"p1","progress":{},"message":"Waiting for the app."}}}})",
                                         n));
    release_once.reset();
    std::string answer;
    // More notifications may have been written between the second one and the release; they are
    // passed over. A time-out gives "", which also ends the loop and then fails the comparison.
    while ((answer = receive()).find("notifications/progress") != std::string::npos) {
    }
    EXPECT_EQ(answer, R"({"jsonrpc":"2.0","id":1,"result":{"content":[{"type":"text","text":"done"}],"isError":false}})");
    EXPECT_NE(call("2", "list_clips").find(R"("id":2)"), std::string::npos);
    std::lock_guard lock(calls_mutex);
    ASSERT_EQ(calls.size(), 2u);
    // The call with a token carries no limit. The one without has some of its 50 seconds left:
    // more than 0 ms, and at most 50,000 because the time since its arrival is taken off.
    EXPECT_FALSE(calls[0].answer_within_ms);
    ASSERT_TRUE(calls[1].answer_within_ms);
    EXPECT_GT(*calls[1].answer_within_ms, 0u);
    EXPECT_LE(*calls[1].answer_within_ms, 50'000u);
}

// A line refused unread is answered with its id, wherever in the line the id stands (the SDK
// writes it last), so that the client hears at once instead of waiting for its time-out; a
// tools/call that is too long is a tool result. Without an id there is nothing to answer to.
TEST_F(Mcp, RefusedLinesCarryTheirId) {
    start();
    initialize();
    // As long as the limit by itself, so any JSON around it pushes the line over.
    const std::string huge(kMaxLineBytes, 'a');
    // With the three objects around it (the message, params and arguments), the 125th bracket
    // opens level 128, one more than allowed. The brackets start at column 95, so that one stands
    // at column 219, as the expected message says.
    const std::string deep = std::string(130, '[') + std::string(130, ']');
    struct Case {
        std::string line;
        std::string answer;
    };
    const std::string too_large =
        R"("result":{"content":[{"type":"text","text":"The arguments are too large."}],"isError":true}})";
    const Case cases[] = {
        {R"({"method":"tools/call","params":{"name":"add_marker","arguments":{"name":")" + huge +
             R"("}},"jsonrpc":"2.0","id":41})",
         R"({"jsonrpc":"2.0","id":41,)" + too_large},
        {R"({"jsonrpc":"2.0","id":"big","method":"ping","params":{"x":")" + huge + R"("}})",
         R"({"jsonrpc":"2.0","id":"big","error":{"code":-32600,"message":"Invalid Request: the line is too long"}})"},
        // Members named like the id inside the parameters or inside strings do not count.
        {R"({"jsonrpc":"2.0","method":"ping","params":{"id":5,"s":"\",\"id\":6"},"x":")" + huge + R"(","id":[7]})",
         R"({"jsonrpc":"2.0","id":null,"error":{"code":-32700,"message":"Parse error: the line is too long"}})"},
        {R"({"jsonrpc":"2.0","id":42,"method":"tools/call","params":{"name":"add_marker","arguments":{"x":)" + deep +
             "}}}",
         R"({"jsonrpc":"2.0","id":42,"error":{"code":-32600,"message":"Invalid Request: nesting limit reached: )"
         R"(arrays and objects nest at most 127 levels deep at line 1 column 219"}})"},
        {"{\"jsonrpc\":\"2.0\",\"method\":\"ping\",\"params\":{\"s\":\"\xff\"},\"id\":\"u\\u0031\"}",
         R"({"jsonrpc":"2.0","id":"u1","error":{"code":-32600,"message":"Invalid Request: invalid UTF-8 in a string )"
         R"(at line 1 column 49"}})"},
        {"{\"jsonrpc\":\"2.0\",\"method\":\"ping\",\"params\":{\"s\":\"\xff\"}}",
         R"({"jsonrpc":"2.0","id":null,"error":{"code":-32700,"message":"Parse error: invalid UTF-8 in a string at )"
         R"(line 1 column 49"}})"},
    };
    for (const Case& c : cases) {
        // The long lines do not fit in the pipe, so writing and reading have to overlap. The join
        // keeps the next case from starting before this line is complete.
        std::thread writer([&] { send(c.line); });
        EXPECT_EQ(receive(), c.answer) << c.line.substr(0, 120);
        writer.join();
    }
    std::lock_guard lock(calls_mutex);
    // None of the refused lines was relayed, not even those that name a real tool.
    EXPECT_TRUE(calls.empty());
}

// Arguments larger than any tool takes are refused on arrival, even while a call holds the
// connection; and the line of waiting calls is bounded.
TEST_F(Mcp, LargeArgumentsAndAFullLineAreRefusedOnArrival) {
    std::atomic<bool> release{false};
    // Every call is held until release is set, so the first one occupies the connection and the
    // others have to queue.
    editor = [&release](const Call&) -> std::optional<ToolResult> {
        while (!release)
            std::this_thread::sleep_for(1ms);
        return ToolOutput{"done", std::nullopt, std::nullopt};
    };
    start();
    initialize();
    send(R"({"jsonrpc":"2.0","id":0,"method":"tools/call","params":{"name":"add_marker","arguments":{}}})");
    ASSERT_TRUE(wait_for_calls(1));
    // The limit applies to the arguments as JSON text. The wrapper {"srt":""} takes 10 bytes,
    // leaving 245,750 letters to make exactly 245,760; the extra letter in call 1 makes 245,761
    // and is refused.
    const std::string at_limit(245'760 - std::string(R"({"srt":""})").size(), 'a');
    EXPECT_EQ(call("1", "add_captions_from_srt", R"(,"arguments":{"srt":")" + at_limit + R"(a"})"),
              R"({"jsonrpc":"2.0","id":1,"result":{"content":[{"type":"text","text":"The arguments are too large."}],)"
              R"("isError":true}})");
    // Ids 100 to 131 take all 32 places behind call 0. Call 2, sent next, passes the size check
    // and is refused for want of a place, and its answer overtakes those still waiting.
    for (std::size_t i = 0; i < kMaxWaitingCalls; ++i)
        send(fmt::format(R"({{"jsonrpc":"2.0","id":{},"method":"tools/call","params":{{"name":"add_marker"}}}})",
                         100 + i));
    // The largest arguments a tool takes still wait their turn; one more call than the line holds
    // is refused.
    send(R"({"jsonrpc":"2.0","id":2,"method":"tools/call","params":{"name":"add_captions_from_srt",)"
         R"("arguments":{"srt":")" + at_limit + R"("}}})");
    EXPECT_EQ(receive(), R"({"jsonrpc":"2.0","id":2,"result":{"content":[{"type":"text","text":"Too many requests in )"
                         R"(a short time. Wait a moment and try again."}],"isError":true}})");
    release = true;
    // Call 0 and the 32 in line, 33 in all. The same number at the editor shows that neither
    // refused call reached it.
    for (std::size_t i = 0; i < kMaxWaitingCalls + 1; ++i)
        EXPECT_NE(receive(), "") << i;
    std::lock_guard lock(calls_mutex);
    EXPECT_EQ(calls.size(), kMaxWaitingCalls + 1);
}

// No initialize was answered, so the exit code is 1 and nothing is written.
TEST_F(Mcp, InputEnds) {
    start();
    close_input();
    EXPECT_EQ(status.get(), 1);
    EXPECT_EQ(receive(100), "");
}

// The assistant that ends its input is gone: what it queued is withdrawn unsent (and answered so,
// for a client that still reads), and the call on the connection is withdrawn as well: the editor
// sees the connection shut down instead of answering someone who left.
TEST_F(Mcp, InputEndsDuringACallAndCancellation) {
    // Leaves time to send the next lines while the editor still holds its answer.
    delay = 300ms;
    start();
    initialize();
    // A cancelled call is never answered, though the editor's answer comes.
    send(R"({"jsonrpc":"2.0","id":"c","method":"tools/call","params":{"name":"app_status"}})");
    // The call must have reached the editor before it is cancelled; otherwise the test would cover
    // a call withdrawn from the queue instead.
    ASSERT_TRUE(wait_for_calls(1));
    send(R"({"jsonrpc":"2.0","method":"notifications/cancelled","params":{"requestId":"c"}})");
    send(R"({"jsonrpc":"2.0","id":8,"method":"tools/call","params":{"name":"list_tracks"}})");
    ASSERT_TRUE(wait_for_calls(2));  // 8 is on the connection
    send(R"({"jsonrpc":"2.0","id":9,"method":"tools/call","params":{"name":"list_clips"}})");
    send(R"({"jsonrpc":"2.0","id":10,"method":"tools/call","params":{"name":"list_markers"}})");
    // The ping is a barrier: its answer shows that the lines written before it have been read, so
    // 9 and 10 are in the queue when the input closes.
    EXPECT_EQ((send(R"({"jsonrpc":"2.0","id":0,"method":"ping"})"), receive()), R"({"jsonrpc":"2.0","id":0,"result":{}})");
    close_input();
    // A set, because the order of the three answers is not part of the rule. An answer to the
    // cancelled call would show up here as a stranger.
    std::set<std::string> answers = {receive(), receive(), receive()};
    const std::string withdrawn =
        R"("result":{"content":[{"type":"text","text":"The request was withdrawn before it was sent."}],"isError":true}})";
    EXPECT_EQ(answers, (std::set<std::string>{R"({"jsonrpc":"2.0","id":8,)" + withdrawn,
                                              R"({"jsonrpc":"2.0","id":9,)" + withdrawn,
                                              R"({"jsonrpc":"2.0","id":10,)" + withdrawn}));
    EXPECT_EQ(status.get(), 0);
    // The editor's end of every connection reads the end of the stream: the cancelled call's
    // (which took its connection along) and the one 8 was sent on.
    ASSERT_EQ(editor_ends.size(), 2u);
    // POLLRDHUP, a Linux flag, reports that the other side has closed or shut down its sending
    // half, without reading from the stream.
    for (auto& end : editor_ends) {
        pollfd hang_up{end->fd(), POLLRDHUP, 0};
        EXPECT_EQ(::poll(&hang_up, 1, 1000), 1);
    }
    EXPECT_EQ(receive(100), "");
    std::lock_guard lock(calls_mutex);
    // The cancelled call and 8; the queued 9 and 10 were not sent to the editor.
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[1].tool, "list_tracks");
}

// Calls written in one burst reach the editor in the order they were written.
TEST_F(Mcp, BurstsArriveInOrder) {
    // Makes the calls of a burst pile up behind one another, so that the order of the queue is put
    // to the test.
    delay = 1ms;
    start();
    initialize();
    for (int burst = 0; burst < 10; ++burst) {
        std::string lines;
        for (int m = 0; m < 8; ++m)
            lines += fmt::format(R"({{"jsonrpc":"2.0","id":{},"method":"tools/call","params":{{"name":"add_marker",)"
                                 R"("arguments":{{"name":"m{}"}}}}}})"
                                 "\n",
                                 burst * 8 + m, m);
        // One write for all eight lines, so that the server can find them together in its input.
        ASSERT_EQ(::write(in[1], lines.data(), lines.size()), static_cast<ssize_t>(lines.size()));
        for (int m = 0; m < 8; ++m)
            EXPECT_NE(receive(), "");
    }
    std::lock_guard lock(calls_mutex);
    ASSERT_EQ(calls.size(), 80u);
    // Each burst repeats m0 to m7, so the position modulo 8 gives the name: call 29 is m5 of the
    // fourth burst.
    for (std::size_t i = 0; i < calls.size(); ++i)
        EXPECT_EQ(calls[i].args.find("name")->as_string(), fmt::format("m{}", i % 8)) << i;
}

// Linux lists one directory for each thread of the process there, so the count takes in the
// threads of the server, the bridge, the editor and the test.
std::size_t thread_count() {
    std::size_t n = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/task"))
        ++n;
    return n;
}

// A thousand waiting calls hold no more threads than one does.
TEST_F(Mcp, QueuedCallsTakeNoThreads) {
    std::atomic<bool> release{false};
    editor = [&release](const Call&) -> std::optional<ToolResult> {
        while (!release)
            std::this_thread::sleep_for(1ms);
        return ToolOutput{"done", std::nullopt, std::nullopt};
    };
    start();
    initialize();
    send(R"({"jsonrpc":"2.0","id":0,"method":"tools/call","params":{"name":"app_status"}})");
    ASSERT_TRUE(wait_for_calls(1));
    // Taken once the first call is at the editor, when the threads that serve it are already
    // running and counted.
    const std::size_t with_one = thread_count();
    std::string lines;
    // As many as the line holds.
    for (std::size_t i = 1; i <= kMaxWaitingCalls; ++i)
        lines += fmt::format(R"({{"jsonrpc":"2.0","id":{},"method":"tools/call","params":{{"name":"app_status"}}}})"
                             "\n",
                             i);
    ASSERT_EQ(::write(in[1], lines.data(), lines.size()), static_cast<ssize_t>(lines.size()));
    // The answer to the ping shows that the 32 lines before it have been read, so the count below
    // is made with all of them waiting.
    EXPECT_EQ((send(R"({"jsonrpc":"2.0","id":"p","method":"ping"})"), receive()),
              R"({"jsonrpc":"2.0","id":"p","result":{}})");
    EXPECT_EQ(thread_count(), with_one);
    release = true;
    close_input();
    for (std::size_t i = 0; i <= kMaxWaitingCalls; ++i)
        ASSERT_NE(receive(), "") << i;  // the first call's answer, and the rest withdrawn
    EXPECT_EQ(status.get(), 0);
}

// Without a thread to relay it, a call fails as a tool result and the server still answers.
TEST_F(Mcp, NoThreadForTheRelay) {
    // Set before start(), whose own hooks leave this one alone. Each attempt to start a thread
    // through it now fails.
    state->env.start_thread = [](std::function<void()>) -> std::optional<std::thread> { return std::nullopt; };
    start();
    initialize();
    EXPECT_EQ(call("1", "app_status"),
              R"({"jsonrpc":"2.0","id":1,"result":{"content":[{"type":"text","text":"The request failed inside the )"
              R"(bridge."}],"isError":true}})");
    // The failure stays with the one call: the loop that reads the input goes on.
    EXPECT_EQ((send(R"({"jsonrpc":"2.0","id":2,"method":"ping"})"), receive()), R"({"jsonrpc":"2.0","id":2,"result":{}})");
    close_input();
    EXPECT_EQ(status.get(), 0);
}

// With no editor, the calls that queue while the first one waits share its answer: one start and
// one wait, not one for each call.
TEST_F(Mcp, CallsQueuedDuringAWaitShareItsOutcome) {
    std::atomic<int> starts{0};
    std::mutex m;
    std::condition_variable cv;
    bool queued = false;
    // A clock that moves only by the lengths passed to sleep, so the wait for an editor runs out
    // without real time passing.
    Clock::time_point now{};
    // Comes before the hooks below because start() installs its own sleep and connect. The
    // replacements are in place before the first tool call is sent.
    start();
    state->env.start_editor = [&] { ++starts; };
    state->env.now = [&] { return now; };
    // Holds the first call in its wait until the test has seen the others queue; after that each
    // sleep returns at once and moves the clock on.
    state->env.sleep = [&](std::chrono::milliseconds d) {
        std::unique_lock lock(m);
        cv.wait(lock, [&] { return queued; });
        now += d;
    };
    state->env.connect = [](const AiConnectPaths&, std::string_view, const AllowedPeer&)
        -> std::expected<std::shared_ptr<Stream>, ConnectError> {
        return std::unexpected(ConnectError{ConnectError::Kind::NotRunning, {}, {}});
    };
    initialize();
    for (int i = 0; i < 4; ++i)
        send(fmt::format(R"({{"jsonrpc":"2.0","id":{},"method":"tools/call","params":{{"name":"app_status"}}}})", i));
    // Answered while the first call waits, which shows both that the server still reads and that
    // all four calls have arrived before the wait is let go.
    EXPECT_EQ((send(R"({"jsonrpc":"2.0","id":"p","method":"ping"})"), receive()),
              R"({"jsonrpc":"2.0","id":"p","result":{}})");
    {
        std::lock_guard lock(m);
        queued = true;
    }
    cv.notify_all();
    for (int i = 0; i < 4; ++i)
        EXPECT_NE(receive().find("is not listening"), std::string::npos);
    // A second start would mean that a queued call had begun a wait of its own instead of taking
    // the first one's outcome.
    EXPECT_EQ(starts, 1);
    close_input();
    EXPECT_EQ(status.get(), 0);
}

// The editor reads calls but does not reply, so the 300 ms limit has to end both. Each gets its
// own answer, in either order, and the server still finishes normally once the input closes.
TEST_F(Mcp, CallsThatTimeOutAreAnswered) {
    editor = [](const Call&) -> std::optional<ToolResult> { return std::nullopt; };
    start(300ms);
    initialize();
    send(R"({"jsonrpc":"2.0","id":1,"method":"tools/call","params":{"name":"add_marker","arguments":{"name":"a"}}})");
    send(R"({"jsonrpc":"2.0","id":2,"method":"tools/call","params":{"name":"add_marker","arguments":{"name":"b"}}})");
    const std::string late =
        R"("result":{"content":[{"type":"text","text":"The app did not answer in time. Ask the user to check the )"
        R"(app."}],"isError":true}})";
    std::set<std::string> answers = {receive(), receive()};
    EXPECT_EQ(answers, (std::set<std::string>{R"({"jsonrpc":"2.0","id":1,)" + late, R"({"jsonrpc":"2.0","id":2,)" + late}));
    close_input();
    EXPECT_EQ(status.get(), 0);
    // At least one call got as far as the editor, so the time-out came from its silence and not
    // from a failed connection.
    EXPECT_FALSE(calls.empty());
}

}  // namespace
}  // namespace shell::ai::mcp
