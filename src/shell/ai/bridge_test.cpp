// Both ends of the bridge in one process: the test program is the editor and the assistant side
// at once, so the program check passes as it does between the editor and its --mcp copy.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <future>
#include <thread>

#include <fmt/format.h>

#include "json/parse.h"
#include "json/write.h"
#include "shell/ai/client.h"
#include "shell/ai/endpoint.h"
#include "platform/local_socket/local_socket.h"
#include "platform/test_tools/tool_run.h"

namespace shell::ai {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using platform::test_tools::shell_quote;
using tavel_app::ai::ToolError;
using tavel_app::ai::ToolErrorCode;
using tavel_app::ai::ToolOutput;
using tavel_app::ai::ToolResult;

fs::perms mode_of(const fs::path& p) { return fs::symlink_status(p).permissions(); }

// A new folder straight under /tmp: socket paths must stay within the system's 107 bytes, which a
// folder under the build tree would not. Empty when it cannot be made.
fs::path short_folder(std::string_view prefix) {
    std::string name = "/tmp/" + std::string(prefix) + "-XXXXXX";  // mkdtemp's pattern
    return ::mkdtemp(name.data()) ? fs::path(name) : fs::path();
}

struct Bridge : ::testing::Test {
    fs::path root = fs::path(ZVP_TEST_OUTPUT) / ::testing::UnitTest::GetInstance()->current_test_info()->name();
    EventSender events = std::make_shared<EventQueue<EndpointEvent>>();
    std::shared_ptr<AiEndpoint> endpoint;
    AiConnectPaths paths;
    fs::path runtime;
    AllowedPeer self;
    Clock::time_point fake_now = Clock::now();
    bool use_fake_clock = false;
    std::chrono::milliseconds greeting_time = 300ms;
    std::chrono::milliseconds refusal_drain = 300ms;

    void SetUp() override {
        fs::remove_all(root);
        fs::create_directories(root);
        // A short home keeps the socket in the ai folder, within the system's limit.
        runtime = short_folder("zvp-ai");
        ASSERT_FALSE(runtime.empty());
        ::setenv("HOME", runtime.c_str(), 1);
        // The system's runtime folder stays out of the tests: the socket lies in the ai folder.
        paths = locate_ai_connect_in("com.zorvik.tavel", MeetingPlaces{runtime, runtime / "none"});
        self = *allowed_peer();
    }
    void TearDown() override {
        if (endpoint)
            endpoint->shutdown();
        fs::remove_all(runtime);
    }
    EndpointSettings settings() {
        EndpointSettings s{paths, self, "Zorvik Video Pro", "1.2.1", tavel_app::ai::tool_table(), events};
        s.greeting_time = greeting_time;
        s.refusal_drain = refusal_drain;
        if (use_fake_clock)
            s.now = [this] { return fake_now; };
        return s;
    }
    void turn_on() {
        auto e = AiEndpoint::turn_on(settings());
        ASSERT_TRUE(e) << e.error();
        endpoint = *e;
    }
    std::shared_ptr<Stream> connect(std::string_view name = "Claude") {
        auto c = connect_bridge(paths, name, self);
        EXPECT_TRUE(c) << (c ? "" : c.error().text + common::to_string(c.error().io));
        return c ? *c : nullptr;
    }
    // The next event, waiting a little.
    std::optional<EndpointEvent> next_event() {
        for (int i = 0; i < 200; ++i) {
            if (auto e = events->try_receive())
                return e;
            std::this_thread::sleep_for(10ms);
        }
        return std::nullopt;
    }
    // The next event tells of a connection refused for this reason.
    void expect_refused(std::string_view reason) {
        auto event = next_event();
        ASSERT_TRUE(event && std::holds_alternative<RefusedConnection>(*event));
        EXPECT_EQ(std::get<RefusedConnection>(*event).reason, reason);
    }
    // Answers the calls that reach the UI side by echoing the tool name, on a thread.
    std::thread answer_calls(int n) {
        return std::thread([this, n] {
            for (int i = 0; i < n;) {
                auto e = events->receive();
                if (!e)
                    return;
                if (auto* c = std::get_if<CallEvent>(&*e)) {
                    c->call->reply(ToolOutput{c->call->tool() + " " + c->call->client(), c->call->args(), {}});
                    ++i;
                }
            }
        });
    }
    ToolResult call(Stream& s, std::uint64_t id, std::string tool, json::Value args = {}) {
        EXPECT_TRUE(write_client_message(s, Call{id, std::move(tool), std::move(args)}));
        auto m = read_server_message(s, Clock::now() + 5s);
        EXPECT_TRUE(m) << (m ? "" : to_string(m.error()));
        if (!m || !std::holds_alternative<Reply>(*m))
            return ToolError{ToolErrorCode::Failed, "no reply"};
        EXPECT_EQ(std::get<Reply>(*m).id, id);
        return std::get<Reply>(*m).result;
    }
};

std::string message_of(const ToolResult& r) {
    if (auto* e = std::get_if<ToolError>(&r))
        return std::string(tavel_app::ai::code_text(e->code)) + ": " + e->message;
    return std::get<ToolOutput>(r).text;
}

TEST_F(Bridge, CallRoundTripAndModes) {
    turn_on();
    EXPECT_EQ(mode_of(paths.ai_folder), fs::perms::owner_all);
    EXPECT_EQ(mode_of(paths.secret_file), fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(mode_of(paths.socket), fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(fs::file_size(paths.secret_file), 64u);
    auto s = connect("\x01  Claude\x7f Desktop  ");
    ASSERT_TRUE(s);
    auto hello = next_event();
    ASSERT_TRUE(hello && std::holds_alternative<Connected>(*hello));
    EXPECT_EQ(std::get<Connected>(*hello).client, "Claude Desktop");
    auto ui = answer_calls(2);
    auto r = call(*s, 18446744073709551615u, "add_marker", *json::parse(R"({"name":"Intro","at":5})"));
    ASSERT_TRUE(std::holds_alternative<ToolOutput>(r));
    EXPECT_EQ(std::get<ToolOutput>(r).text, "add_marker Claude Desktop");
    EXPECT_EQ(json::to_text(*std::get<ToolOutput>(r).data), R"({"name":"Intro","at":5})");
    EXPECT_TRUE(std::get<ToolOutput>(call(*s, 2, "app_status")).data->is_null());
    ui.join();
}

TEST_F(Bridge, ChecksBeforeTheEditor) {
    use_fake_clock = true;
    turn_on();
    auto s = connect();
    ASSERT_TRUE(s);
    ASSERT_TRUE(next_event());  // Connected
    const std::string at_limit(65'536 - std::string(R"({"name":""})").size(), 'a');
    const std::string srt(245'760 - std::string(R"({"srt":""})").size(), 'a');
    auto ui = answer_calls(3);
    struct Case {
        std::string tool;
        std::string args;
        std::string answer;
    };
    const Case cases[] = {
        {std::string(65, 'a'), "null", "unknown_tool: There is no tool of that name."},
        {"Add_marker", "null", "unknown_tool: There is no tool of that name."},
        {"add_marker", "[]", "invalid_arguments: The arguments must be a JSON object."},
        {"add_marker", R"("x")", "invalid_arguments: The arguments must be a JSON object."},
        {"add_marker", R"({"name":")" + at_limit + R"("})", "add_marker Claude"},
        {"add_marker", R"({"name":")" + at_limit + R"(a"})", "too_large: The arguments are too large."},
        {"add_captions_from_srt", R"({"srt":")" + srt + R"("})", "add_captions_from_srt Claude"},
        {"add_captions_from_srt", R"({"srt":")" + srt + R"(a"})", "too_large: The arguments are too large."},
        {"list_clips", "null", "list_clips Claude"},
    };
    std::uint64_t id = 1;
    for (const Case& c : cases)
        EXPECT_EQ(message_of(call(*s, id++, c.tool, *json::parse(c.args))), c.answer) << c.tool;
    ui.join();
    // The bucket held 20: nine calls above, eleven more pass, the next is limited; half a second
    // later one more token has come.
    for (int i = 0; i < 11; ++i)
        EXPECT_EQ(message_of(call(*s, id++, "nope")), "unknown_tool: There is no tool of that name.");
    EXPECT_EQ(message_of(call(*s, id++, "nope")),
              "rate_limited: Too many requests in a short time. Wait a moment and try again.");
    fake_now += 500ms;
    EXPECT_EQ(message_of(call(*s, id++, "nope")), "unknown_tool: There is no tool of that name.");
    EXPECT_EQ(message_of(call(*s, id++, "nope")),
              "rate_limited: Too many requests in a short time. Wait a moment and try again.");
}

// A caller that hangs up while its call waits for the UI side: the connection ends at once and
// says so (the session then withdraws the question), without waiting for an outcome that nobody
// would read; the call shows abandoned.
TEST_F(Bridge, AHangUpEndsTheWaitForTheOutcome) {
    turn_on();
    for (bool shut_down : {false, true}) {
        auto s = connect();
        ASSERT_TRUE(s);
        auto hello = next_event();
        ASSERT_TRUE(hello && std::holds_alternative<Connected>(*hello));
        const auto id = std::get<Connected>(*hello).id;
        ASSERT_TRUE(write_client_message(*s, Call{1, "add_marker", *json::parse(R"({"name":"a"})")}));
        auto held = next_event();
        ASSERT_TRUE(held && std::holds_alternative<CallEvent>(*held));
        auto call = std::get<CallEvent>(*held).call;
        EXPECT_FALSE(call->abandoned());
        // Closed outright (the process killed) or shut down (a withdrawn call).
        if (shut_down)
            s->cancel(true);
        else
            s.reset();
        auto left = next_event();
        ASSERT_TRUE(left && std::holds_alternative<Left>(*left)) << "the connection still waits for the outcome";
        EXPECT_EQ(std::get<Left>(*left).id, id);
        EXPECT_TRUE(call->abandoned());
        call->reply(ToolOutput{"too late", {}, {}});
    }
}

// Turning off while a call waits for its outcome: the connection is not cut off; it writes the
// session's answer and then ends. A connection that only reads is cut off at once.
TEST_F(Bridge, ShutdownLetsAWaitingCallHaveItsAnswer) {
    turn_on();
    auto waiting = connect("Claude");
    ASSERT_TRUE(next_event());
    auto idle = connect("Other");
    ASSERT_TRUE(next_event());
    ASSERT_TRUE(write_client_message(*waiting, Call{7, "add_marker", *json::parse(R"({"name":"a"})")}));
    auto held = next_event();
    ASSERT_TRUE(held && std::holds_alternative<CallEvent>(*held));
    endpoint->shutdown();
    EXPECT_FALSE(read_server_message(*idle, Clock::now() + 5s));
    std::get<CallEvent>(*held).call->reply(ToolError{ToolErrorCode::Denied, "The user did not allow this."});
    auto answer = read_server_message(*waiting, Clock::now() + 5s);
    ASSERT_TRUE(answer && std::holds_alternative<Reply>(*answer));
    EXPECT_EQ(std::get<Reply>(*answer).id, 7u);
    EXPECT_EQ(message_of(std::get<Reply>(*answer).result), "denied: The user did not allow this.");
    EXPECT_FALSE(read_server_message(*waiting, Clock::now() + 5s));
}

TEST_F(Bridge, OversizedAnswerAndDroppedCall) {
    turn_on();
    auto s = connect();
    ASSERT_TRUE(next_event());
    std::thread ui([this] {
        auto first = events->receive();
        std::get<CallEvent>(*first).call->reply(ToolOutput{std::string(kServerFrameLimit, 'x'), {}, {}});
        auto second = events->receive();  // dropped unanswered
    });
    EXPECT_EQ(message_of(call(*s, 1, "list_clips")),
              "too_large: The answer was too large. Ask for fewer pages at a time.");
    EXPECT_EQ(message_of(call(*s, 2, "list_clips")),
              "cancelled: The app stopped this request, for example because VO Duzuduv was turned off.");
    ui.join();
    // A second hello ends the connection without a reply.
    ASSERT_TRUE(write_client_message(*s, Hello{1, endpoint->secret(), "x"}));
    EXPECT_EQ(read_server_message(*s, Clock::now() + 5s).error().kind, FrameError::Kind::Closed);
    auto left = next_event();
    EXPECT_TRUE(left && std::holds_alternative<Left>(*left));
}

// A raw client that sends the given bytes and reads what comes back.
std::pair<std::string, std::optional<EndpointEvent>> handshake(Bridge& b, const std::string& body) {
    auto s = platform::local_socket::connect_to(b.paths.socket);
    EXPECT_TRUE(s);
    if (!body.empty()) {
        EXPECT_TRUE(write_frame(**s, body));
    }
    auto m = read_server_message(**s, Clock::now() + 5s);
    std::string answer = !m ? to_string(m.error())
                         : std::holds_alternative<Refused>(*m) ? std::get<Refused>(*m).message
                                                              : "welcomed";
    return {answer, b.next_event()};
}

TEST_F(Bridge, HandshakeRefusals) {
    turn_on();
    std::string wrong = endpoint->secret();
    wrong.back() = wrong.back() == '0' ? '1' : '0';
    const std::string try_again = "VO Duzuduv was turned off or restarted. Try again.";
    struct Case {
        std::string body;
        std::string answer;
        std::string event;  // "" = none
    };
    const Case cases[] = {
        {R"({"type":"hello","version":1,"secret":")" + wrong + R"(","client":"c"})", try_again,
         "wrong session secret or no greeting"},
        {R"({"type":"hello","version":2,"secret":")" + endpoint->secret() + R"(","client":"c"})",
         "This copy of the app speaks another version; restart the assistant.", ""},
        {R"({"type":"call","id":1,"tool":"app_status"})", try_again, "wrong session secret or no greeting"},
        {R"({"type":"hello","version":1,"secret":"","client":"c","more":1})", try_again,
         "malformed frame: unknown field `more`"},
        {"", try_again, "Connection timed out (os error 110)"},
    };
    for (const Case& c : cases) {
        auto [answer, event] = handshake(*this, c.body);
        EXPECT_EQ(answer, c.answer) << c.body;
        if (c.event.empty()) {
            EXPECT_FALSE(event) << c.body;
        } else {
            ASSERT_TRUE(event && std::holds_alternative<RefusedConnection>(*event)) << c.body;
            EXPECT_EQ(std::get<RefusedConnection>(*event).reason, c.event);
        }
    }
}

// A flood of connections that are refused (a bad greeting, each) holds a fixed number of
// threads: the refusals that drain are bounded, and the rest are closed at once.
TEST_F(Bridge, RefusalsHoldAFixedNumberOfThreads) {
    refusal_drain = 2s;
    turn_on();
    std::vector<std::shared_ptr<Stream>> open;
    int most = 0;
    const char bad[] = {0, 0, 0, 2, '{', 'x'};
    for (int i = 0; i < 60; ++i) {
        if (auto c = platform::local_socket::connect_to(paths.socket)) {
            (void)(*c)->write_all(bad, Clock::now() + 1s);
            open.push_back(*c);
        }
        std::this_thread::sleep_for(2ms);
        most = std::max(most, endpoint->running_threads());
    }
    EXPECT_LE(most, static_cast<int>(1 + kMaxHandshakes + kMaxRefusals));
    EXPECT_GT(most, 1);
}

// Clients that connect and say nothing take every handshake place; a real client arriving then is
// closed unanswered, which it takes for a busy endpoint and tries again until a place is free.
TEST_F(Bridge, SilentClientsDelayARealOne) {
    greeting_time = 3s;
    turn_on();
    std::vector<std::shared_ptr<Stream>> silent;
    for (int i = 0; i < 10; ++i)
        if (auto c = platform::local_socket::connect_to(paths.socket))
            silent.push_back(*c);
    std::this_thread::sleep_for(100ms);
    auto c = connect_bridge(paths, "Claude", self);
    ASSERT_TRUE(c) << c.error().text << common::to_string(c.error().io);
    ASSERT_TRUE(write_client_message(**c, Call{1, "app_status", json::Value()}));
}

TEST_F(Bridge, AnotherProgramIsRefused) {
    turn_on();
    const fs::path script = root / "client.py";
    std::ofstream(script) << "import socket,struct,sys\n"
                             "s=socket.socket(socket.AF_UNIX); s.connect(sys.argv[1])\n"
                             "n=struct.unpack('>I', s.recv(4, socket.MSG_WAITALL))[0]\n"
                             "print(s.recv(n, socket.MSG_WAITALL).decode())\n";
    const platform::test_tools::ToolRun run =
        platform::test_tools::run_tool({"/usr/bin/python3", script.string(), paths.socket.string()});
    ASSERT_TRUE(run.ok()) << run;
    EXPECT_EQ(run.output, R"({"type":"refused","message":"This program may not use the app."})" "\n");
    expect_refused("the connection comes from another program");
}

TEST_F(Bridge, FifthAssistantAndShutdown) {
    turn_on();
    std::vector<std::shared_ptr<Stream>> four;
    for (int i = 0; i < 4; ++i) {
        four.push_back(connect());
        ASSERT_TRUE(next_event());
    }
    auto fifth = connect_bridge(paths, "x", self);
    ASSERT_FALSE(fifth);
    EXPECT_EQ(fifth.error().kind, ConnectError::Kind::Rejected);
    EXPECT_EQ(fifth.error().text, "Too many assistants are connected.");
    four.pop_back();
    ASSERT_TRUE(next_event());  // Left
    EXPECT_TRUE(connect());
    // A second copy cannot turn on while this one is on.
    EXPECT_EQ(AiEndpoint::turn_on(settings()).error(), "another copy of the app already has VO Duzuduv on");
    endpoint->shutdown();
    endpoint->shutdown();
    EXPECT_FALSE(fs::exists(paths.secret_file));
    EXPECT_FALSE(fs::exists(fs::symlink_status(paths.socket)));
    for (int i = 0; i < 300 && endpoint->running_threads() > 0; ++i)
        std::this_thread::sleep_for(10ms);
    EXPECT_EQ(endpoint->running_threads(), 0);
    EXPECT_EQ(connect_bridge(paths, "x", self).error().kind, ConnectError::Kind::NotRunning);
}

TEST_F(Bridge, SecretFileRules) {
    EXPECT_EQ(connect_bridge(paths, "x", self).error().kind, ConnectError::Kind::NotRunning);
    turn_on();
    const std::string secret = endpoint->secret();
    auto rewrite = [&](const std::string& text, fs::perms mode) {
        fs::remove(paths.secret_file);
        std::ofstream(paths.secret_file) << text;
        fs::permissions(paths.secret_file, mode);
    };
    const auto rw = fs::perms::owner_read | fs::perms::owner_write;
    rewrite(secret + "\n", rw);
    EXPECT_TRUE(connect());
    ASSERT_TRUE(next_event());
    rewrite(" \n\t", rw);
    EXPECT_EQ(connect_bridge(paths, "x", self).error().kind, ConnectError::Kind::NotRunning);
    rewrite(secret, rw | fs::perms::group_read);
    EXPECT_EQ(connect_bridge(paths, "x", self).error().kind, ConnectError::Kind::NotRunning);
    rewrite(secret + std::string(300, 'a'), rw);
    auto long_secret = connect_bridge(paths, "x", self);
    ASSERT_FALSE(long_secret);
    EXPECT_EQ(long_secret.error().text, "VO Duzuduv was turned off or restarted. Try again.");
}

// Shutdown wakes every thread the endpoint started, whatever it waits on (an admitted client's
// next call, a greeting that has not come, a refusal draining its client), long before their own
// time-outs; a call the UI holds keeps its thread until the UI lets the call go.
TEST_F(Bridge, ShutdownEndsEveryThread) {
    greeting_time = 60s;
    refusal_drain = 60s;
    turn_on();
    std::vector<std::shared_ptr<Stream>> admitted;
    auto admit = [&] {
        admitted.push_back(connect());
        auto e = next_event();
        ASSERT_TRUE(e && std::holds_alternative<Connected>(*e));
    };
    for (int i = 0; i < 3; ++i)
        admit();
    auto silent = platform::local_socket::connect_to(paths.socket);
    ASSERT_TRUE(silent);
    admit();
    auto refused = platform::local_socket::connect_to(paths.socket);
    ASSERT_TRUE(refused);
    auto refusal = read_server_message(**refused, Clock::now() + 5s);
    ASSERT_TRUE(refusal && std::holds_alternative<Refused>(*refusal));
    ASSERT_TRUE(write_client_message(*admitted[0], Call{1, "add_marker", *json::parse(R"({"name":"a"})")}));
    auto held = next_event();
    ASSERT_TRUE(held && std::holds_alternative<CallEvent>(*held));
    // accept, four clients, one handshake, one refusal
    for (int i = 0; i < 200 && endpoint->running_threads() != 7; ++i)
        std::this_thread::sleep_for(10ms);
    ASSERT_EQ(endpoint->running_threads(), 7);

    endpoint->shutdown();
    for (int i = 0; i < 300 && endpoint->running_threads() > 1; ++i)
        std::this_thread::sleep_for(10ms);
    EXPECT_EQ(endpoint->running_threads(), 1);
    // The connection waiting for an outcome is left alone by the shutdown: it writes the answer
    // the session gives (here: the call dropped unanswered), then ends.
    held.reset();
    for (int i = 0; i < 300 && endpoint->running_threads() > 0; ++i)
        std::this_thread::sleep_for(10ms);
    EXPECT_EQ(endpoint->running_threads(), 0);
    auto answer = read_server_message(*admitted[0], Clock::now() + 5s);
    ASSERT_TRUE(answer && std::holds_alternative<Reply>(*answer));
    EXPECT_EQ(std::get<ToolError>(std::get<Reply>(*answer).result).code, ToolErrorCode::Cancelled);
    for (auto& s : admitted)
        EXPECT_FALSE(read_server_message(*s, Clock::now() + 5s));
}

// The other end of the tests below, as a separate process of this very test program. As a
// client it prints what connect_bridge said; as an editor it turns an endpoint on, prints the
// socket and the secret file, then what it made of the first connection. Its lines start with
// "other end: " to stand apart from the test framework's own output.
TEST(BridgeOtherEnd, DISABLED_Run) {
    const char* role = std::getenv("ZVP_BRIDGE_ROLE");
    ASSERT_TRUE(role);
    auto paths = locate_ai_connect("com.zorvik.tavel");
    auto self = allowed_peer();
    ASSERT_TRUE(paths && self);
    auto say = [](const std::string& line) {
        std::printf("other end: %s\n", line.c_str());
        std::fflush(stdout);
    };
    if (std::string_view(role) == "client") {
        if (const char* socket = std::getenv("ZVP_BRIDGE_SOCKET"))
            paths->socket = socket;
        if (const char* secret = std::getenv("ZVP_BRIDGE_SECRET"))
            paths->secret_file = secret;
        auto c = connect_bridge(*paths, "copy", *self);
        say(c ? "connected" : c.error().text);
        return;
    }
    auto events = std::make_shared<EventQueue<EndpointEvent>>();
    auto endpoint = AiEndpoint::turn_on(
        EndpointSettings{*paths, *self, "Zorvik Video Pro", "1.2.1", tavel_app::ai::tool_table(), events});
    if (!endpoint) {
        say("turn-on failed: " + endpoint.error());
        return;
    }
    say(paths->socket.string());
    say(paths->secret_file.string());
    std::optional<EndpointEvent> event;
    for (int i = 0; i < 2000 && !event; ++i) {
        event = events->try_receive();
        std::this_thread::sleep_for(10ms);
    }
    if (!event)
        say("no connection");
    else if (auto* r = std::get_if<RefusedConnection>(&*event))
        say(r->reason);
    else
        say("admitted");
    (*endpoint)->shutdown();
}

// Runs the other end: `prefix` (variables, setpriv) before the program.
class OtherEnd {
  public:
    OtherEnd(const std::string& prefix, const fs::path& program, std::string_view role) {
        const std::string cmd = fmt::format(
            "ZVP_BRIDGE_ROLE={} {}{} --gtest_also_run_disabled_tests --gtest_filter=BridgeOtherEnd.DISABLED_Run",
            role, prefix, shell_quote(program.string()));
        pipe_ = ::popen(cmd.c_str(), "r");
    }
    ~OtherEnd() {
        if (pipe_)
            ::pclose(pipe_);
    }
    OtherEnd(const OtherEnd&) = delete;
    OtherEnd& operator=(const OtherEnd&) = delete;
    // Its next line, "" once it has ended.
    std::string line() {
        constexpr std::string_view mark = "other end: ";
        char buf[4096];
        while (pipe_ && std::fgets(buf, sizeof buf, pipe_)) {
            std::string_view l(buf);
            if (!l.starts_with(mark))
                continue;
            l.remove_prefix(mark.size());
            if (l.ends_with('\n'))
                l.remove_suffix(1);
            return std::string(l);
        }
        return "";
    }

  private:
    FILE* pipe_ = nullptr;
};

// Whether another user can start the program: every folder above it searchable by others, the
// file itself executable by them.
bool others_may_run(const fs::path& program) {
    if ((fs::status(program).permissions() & fs::perms::others_exec) == fs::perms::none)
        return false;
    for (fs::path dir = program.parent_path(); !dir.empty(); dir = dir.parent_path()) {
        if ((fs::status(dir).permissions() & fs::perms::others_exec) == fs::perms::none)
            return false;
        if (dir == dir.root_path())
            break;
    }
    return true;
}

// A copy of this program in another folder is another program to both ends: the endpoint
// refuses it, and the copy's client will not greet this one.
TEST_F(Bridge, CopyElsewhereIsAnotherProgram) {
    turn_on();
    const fs::path copy = root / "copy" / self.program.filename();
    fs::create_directories(copy.parent_path());
    fs::copy_file(self.program, copy);
    {
        OtherEnd client(fmt::format("ZVP_BRIDGE_SOCKET={} ", paths.socket.string()), copy, "client");
        EXPECT_EQ(client.line(), "The app could not be verified: the connection comes from another program");
        expect_refused("the connection comes from another program");
    }
    fs::remove_all(copy.parent_path());  // a whole test program
}

// A client run by another user, though it is this program, its way to the socket opened and its
// secret its own: the endpoint refuses it for the uid alone, and it refuses the endpoint.
TEST_F(Bridge, AnotherUsersClientIsRefused) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to run a client as another user";
    if (!others_may_run(self.program))
        GTEST_SKIP() << "another user cannot reach " << self.program << " to run it";
    turn_on();
    for (fs::path dir = paths.socket.parent_path(); dir != runtime.parent_path(); dir = dir.parent_path())
        fs::permissions(dir, fs::perms::all);
    fs::permissions(paths.socket, fs::perms::all);
    const fs::path secret = runtime / "their-secret";
    std::ofstream(secret) << endpoint->secret();
    fs::permissions(secret, fs::perms::owner_read | fs::perms::owner_write);
    ASSERT_EQ(::chown(secret.c_str(), 65534, 65534), 0);
    OtherEnd client(fmt::format("ZVP_BRIDGE_SOCKET={} ZVP_BRIDGE_SECRET={} ASAN_OPTIONS=detect_leaks=0 "
                                "setpriv --reuid=65534 --regid=65534 --clear-groups ",
                                shell_quote(paths.socket.string()), shell_quote(secret.string())),
                    self.program, "client");
    EXPECT_EQ(client.line(), "The app could not be verified: the connection comes from another program");
    expect_refused("the connection comes from another program");
}

// An editor end run by another user is refused by the client even with its socket open to us
// and its secret in a file of ours, so only the peer check stands between; that editor refuses
// us as well.
TEST_F(Bridge, AnotherUsersEditorIsRefused) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to run the editor end as another user";
    if (!others_may_run(self.program))
        GTEST_SKIP() << "another user cannot reach " << self.program << " to run it";
    const fs::path other = short_folder("zvp-ai-other");
    ASSERT_FALSE(other.empty());
    for (const fs::path& dir : {other, other / "home"}) {
        fs::create_directories(dir);
        ASSERT_EQ(::chown(dir.c_str(), 65534, 65534), 0);
        fs::permissions(dir, fs::perms::owner_all);
    }
    {
        OtherEnd editor(fmt::format("HOME={} ASAN_OPTIONS=detect_leaks=0 "
                                    "setpriv --reuid=65534 --regid=65534 --clear-groups ",
                                    shell_quote((other / "home").string())),
                        self.program, "editor");
        AiConnectPaths theirs = paths;
        theirs.socket = editor.line();
        const fs::path their_secret = editor.line();
        ASSERT_TRUE(theirs.socket.is_absolute()) << "the other user's editor end did not start: " << theirs.socket;
        std::string secret;
        std::ifstream(their_secret) >> secret;
        ASSERT_FALSE(secret.empty());
        theirs.secret_file = root / "secret";
        std::ofstream(theirs.secret_file) << secret;
        fs::permissions(theirs.secret_file, fs::perms::owner_read | fs::perms::owner_write);
        auto c = connect_bridge(theirs, "x", self);
        ASSERT_FALSE(c);
        EXPECT_EQ(c.error().kind, ConnectError::Kind::Rejected);
        EXPECT_EQ(c.error().text, "The app could not be verified: the connection comes from another program");
        EXPECT_EQ(editor.line(), "the connection comes from another program");
    }
    fs::remove_all(other);
}

// Both ends find the socket from the user id and the home folder alone: the system's runtime
// folder when it is ours and private, else the ai folder while the path fits in a socket address,
// else a folder of ours in the temporary root.
TEST(MeetingPlace, SocketFolderRule) {
    const fs::path base = short_folder("zvp-place");
    ASSERT_FALSE(base.empty());
    const std::string uid = std::to_string(::geteuid());
    const fs::path run = base / "run", tmp = base / "tmp";
    fs::create_directories(run);
    auto runtime_folder = [&](std::string_view how) {
        const fs::path dir = run / uid;
        fs::remove_all(dir);
        if (how == "absent")
            return;
        if (how == "link") {
            fs::create_directories(base / "elsewhere");
            fs::permissions(base / "elsewhere", fs::perms::owner_all);
            fs::create_directory_symlink(base / "elsewhere", dir);
            return;
        }
        fs::create_directory(dir);
        fs::permissions(dir, how == "0755" ? fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                                 fs::perms::others_read | fs::perms::others_exec
                                           : fs::perms::owner_all);
        if (how == "foreign") {
            ASSERT_EQ(::chown(dir.c_str(), ::geteuid() == 0 ? 65534 : ::geteuid(), -1), 0);
        }
    };
    struct Case {
        std::string_view runtime;
        std::size_t home_length;
        std::string_view where;  // "runtime", "ai" or "tmp"
    };
    const Case cases[] = {
        {"private", 80, "runtime"}, {"absent", 32, "ai"},  {"absent", 33, "tmp"}, {"absent", 80, "tmp"},
        {"0755", 32, "ai"},        {"link", 32, "ai"},    {"foreign", 33, "tmp"},
    };
    for (const Case& c : cases) {
        if (c.runtime == "foreign" && ::geteuid() != 0)
            continue;  // only root can hand a folder to another user
        runtime_folder(c.runtime);
        const fs::path home = "/h" + std::string(c.home_length - 2, 'o');
        const AiConnectPaths p = locate_ai_connect_in("com.zorvik.tavel", MeetingPlaces{home, run, tmp});
        const std::string name = p.socket.filename().string();
        EXPECT_EQ(p.ai_folder, home / ".local/share/com.zorvik.tavel/ai");
        if (c.where == "tmp") {
            // No fixed place in the shared folder: the editor makes one and records it.
            EXPECT_TRUE(p.socket.empty());
            EXPECT_EQ(p.socket_record, p.ai_folder / "socket-folder");
            EXPECT_EQ(p.socket_folder_prefix, tmp / ("com.zorvik.tavel-" + uid + "-"));
            EXPECT_EQ(p.socket_name, "com.zorvik.tavel-ai-" + user_folder_digest(p.ai_folder) + ".sock");
            continue;
        }
        EXPECT_EQ(name, "com.zorvik.tavel-ai-" + user_folder_digest(p.ai_folder) + ".sock");
        EXPECT_TRUE(p.socket_record.empty());
        const fs::path expected = c.where == "runtime" ? run / uid / name : p.ai_folder / name;
        EXPECT_EQ(p.socket, expected) << c.runtime << ", home of " << c.home_length;
        EXPECT_LE(p.socket.native().size(), platform::local_socket::kMaxPathBytes) << c.runtime;
    }
    fs::remove_all(base);
}

// Two spellings of one home meet at one socket: through a link, with "//" or with "/./".
TEST(MeetingPlace, OneHomeOneSocketWhateverItsSpelling) {
    const fs::path base = short_folder("zvp-home");
    ASSERT_FALSE(base.empty());
    fs::create_directories(base / "real");
    fs::create_directory_symlink(base / "real", base / "link");
    const MeetingPlaces none{{}, base / "no-run", base / "no-tmp"};
    auto at = [&](const std::string& home) {
        MeetingPlaces places = none;
        places.home = home;
        return locate_ai_connect_in("com.zorvik.tavel", places);
    };
    const AiConnectPaths real = at((base / "real").native());
    for (const std::string& home : {(base / "link").native(), base.native() + "//real", base.native() + "/./real/"}) {
        const AiConnectPaths other = at(home);
        EXPECT_EQ(other.ai_folder, real.ai_folder) << home;
        EXPECT_EQ(other.socket, real.socket) << home;
    }
    fs::remove_all(base);
}

// A home too long for a socket in its ai folder, and no runtime folder: the socket goes into a
// private folder of an unguessable name under the temporary root, recorded in the ai folder. A
// folder planted at a predictable name there (by another user, open to all) changes nothing; the
// record is reused while its folder stays ours and private, and the client finds the socket by it.
TEST(MeetingPlace, LongHomesMeetInARecordedPrivateFolder) {
    const fs::path base = short_folder("zvp-long");
    ASSERT_FALSE(base.empty());
    const std::string uid = std::to_string(::geteuid());
    const fs::path tmp = base / "tmp";
    fs::create_directories(tmp);
    const fs::path home = base / std::string(80, 'h');
    ::setenv("HOME", home.c_str(), 1);
    const AiConnectPaths paths =
        locate_ai_connect_in("com.zorvik.tavel", MeetingPlaces{home, base / "no-run", tmp});
    ASSERT_FALSE(paths.socket_record.empty());
    const fs::path planted = tmp / ("com.zorvik.tavel-" + uid);
    fs::create_directories(planted);
    fs::permissions(planted, fs::perms::all);
    if (::geteuid() == 0) {
        ASSERT_EQ(::chown(planted.c_str(), 65534, 65534), 0);
    }
    auto events = std::make_shared<EventQueue<EndpointEvent>>();
    const auto self = allowed_peer();
    ASSERT_TRUE(self);
    fs::path first_folder;
    for (int round = 0; round < 2; ++round) {
        auto endpoint = AiEndpoint::turn_on(
            EndpointSettings{paths, *self, "Zorvik Video Pro", "1.2.1", tavel_app::ai::tool_table(), events});
        ASSERT_TRUE(endpoint) << endpoint.error();
        const auto socket = current_socket(paths);
        ASSERT_TRUE(socket);
        EXPECT_TRUE(fs::is_socket(*socket));
        EXPECT_NE(socket->parent_path(), planted);
        EXPECT_EQ(socket->parent_path().parent_path(), tmp);
        EXPECT_EQ(mode_of(socket->parent_path()), fs::perms::owner_all);
        EXPECT_EQ(mode_of(paths.socket_record), fs::perms::owner_read | fs::perms::owner_write);
        if (round == 0)
            first_folder = socket->parent_path();
        else
            EXPECT_EQ(socket->parent_path(), first_folder);  // reused
        auto client = connect_bridge(paths, "Claude", *self);
        EXPECT_TRUE(client) << (client ? "" : client.error().text + common::to_string(client.error().io));
        (*endpoint)->shutdown();
        while (events->try_receive()) {
        }
    }
    // A recorded folder that is no longer private is not used: the next turn-on makes another.
    fs::permissions(first_folder, fs::perms::all);
    EXPECT_FALSE(current_socket(paths));
    auto endpoint = AiEndpoint::turn_on(
        EndpointSettings{paths, *self, "Zorvik Video Pro", "1.2.1", tavel_app::ai::tool_table(), events});
    ASSERT_TRUE(endpoint) << endpoint.error();
    const auto socket = current_socket(paths);
    ASSERT_TRUE(socket);
    EXPECT_NE(socket->parent_path(), first_folder);
    (*endpoint)->shutdown();
    fs::remove_all(base);
}

TEST(ClientName, Cleaning) {
    EXPECT_EQ(sanitize_client_name(std::string(70, 'n')), std::string(64, 'n'));
    EXPECT_EQ(sanitize_client_name(" \x01\x02\t \xc2\x85 "), "AI");
    EXPECT_EQ(sanitize_client_name("\xc3\xa9t\xc3\xa9"), "\xc3\xa9t\xc3\xa9");
}

}  // namespace
}  // namespace shell::ai
