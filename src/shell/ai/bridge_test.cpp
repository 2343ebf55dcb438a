// Both ends of the bridge in one process: the test program is the editor and the assistant side
// at once, so the program check passes as it does between the editor and its --mcp copy.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <future>
#include <thread>

#include "json/parse.h"
#include "json/write.h"
#include "shell/ai/client.h"
#include "shell/ai/endpoint.h"

namespace shell::ai {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using tavel_app::ai::ToolError;
using tavel_app::ai::ToolErrorCode;
using tavel_app::ai::ToolOutput;
using tavel_app::ai::ToolResult;

fs::perms mode_of(const fs::path& p) { return fs::symlink_status(p).permissions(); }

struct Bridge : ::testing::Test {
    fs::path root = fs::path(ZVP_TEST_OUTPUT) / ::testing::UnitTest::GetInstance()->current_test_info()->name();
    EventSender events = std::make_shared<EventQueue<EndpointEvent>>();
    std::shared_ptr<AiEndpoint> endpoint;
    AiConnectPaths paths;
    fs::path runtime;
    AllowedPeer self;
    Clock::time_point fake_now = Clock::now();
    bool use_fake_clock = false;

    void SetUp() override {
        fs::remove_all(root);
        fs::create_directories(root);
        ::setenv("XDG_DATA_HOME", root.c_str(), 1);
        // A short private runtime folder keeps the socket path within the system's limit.
        char runtime_template[] = "/tmp/zvp-ai-XXXXXX";
        ASSERT_NE(::mkdtemp(runtime_template), nullptr);
        runtime = runtime_template;
        ::setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
        paths = *locate_ai_connect("com.zorvik.tavel");
        self = *allowed_peer();
    }
    void TearDown() override {
        if (endpoint)
            endpoint->shutdown();
        fs::remove_all(runtime);
    }
    EndpointSettings settings() {
        EndpointSettings s{paths, self, "Zorvik Video Pro", "1.2.1", tavel_app::ai::tool_table(), events};
        s.greeting_time = 300ms;
        s.refusal_drain = 300ms;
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
    if (!body.empty())
        EXPECT_TRUE(write_frame(**s, body));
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

TEST_F(Bridge, AnotherProgramIsRefused) {
    turn_on();
    const fs::path script = root / "client.py";
    std::ofstream(script) << "import socket,struct,sys\n"
                             "s=socket.socket(socket.AF_UNIX); s.connect(sys.argv[1])\n"
                             "n=struct.unpack('>I', s.recv(4, socket.MSG_WAITALL))[0]\n"
                             "print(s.recv(n, socket.MSG_WAITALL).decode())\n";
    const fs::path out = root / "out.txt";
    const std::string cmd = "/usr/bin/python3 " + script.string() + " " + paths.socket.string() + " > " + out.string();
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    std::ifstream in(out);
    std::string line;
    std::getline(in, line);
    EXPECT_EQ(line, R"({"type":"refused","message":"This program may not use the app."})");
    auto event = next_event();
    ASSERT_TRUE(event && std::holds_alternative<RefusedConnection>(*event));
    EXPECT_EQ(std::get<RefusedConnection>(*event).reason, "the connection comes from another program");
}

// The socket's mode keeps other users out; with the way opened to one, the uid check refuses it.
TEST_F(Bridge, AnotherUserIsRefused) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to run a client as another user";
    turn_on();
    const fs::path script = runtime / "client.py";
    std::ofstream(script) << "import socket,struct,sys\n"
                             "s=socket.socket(socket.AF_UNIX); s.connect(sys.argv[1])\n"
                             "n=struct.unpack('>I', s.recv(4, socket.MSG_WAITALL))[0]\n"
                             "print(s.recv(n, socket.MSG_WAITALL).decode())\n";
    fs::permissions(runtime, fs::perms::all);
    fs::permissions(paths.socket, fs::perms::all);
    fs::permissions(script, fs::perms::all);
    const std::string cmd = "setpriv --reuid=65534 --regid=65534 --clear-groups /usr/bin/python3 " + script.string() +
                            " " + paths.socket.string();
    FILE* pipe = ::popen(cmd.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    char line[256] = {};
    const bool got = std::fgets(line, sizeof line, pipe) != nullptr;
    ::pclose(pipe);
    ASSERT_TRUE(got);
    EXPECT_EQ(std::string(line), "{\"type\":\"refused\",\"message\":\"This program may not use the app.\"}\n");
    auto event = next_event();
    ASSERT_TRUE(event && std::holds_alternative<RefusedConnection>(*event));
    EXPECT_EQ(std::get<RefusedConnection>(*event).reason, "the connection comes from another program");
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

TEST(ClientName, Cleaning) {
    EXPECT_EQ(sanitize_client_name(std::string(70, 'n')), std::string(64, 'n'));
    EXPECT_EQ(sanitize_client_name(" \x01\x02\t \xc2\x85 "), "AI");
    EXPECT_EQ(sanitize_client_name("\xc3\xa9t\xc3\xa9"), "\xc3\xa9t\xc3\xa9");
}

}  // namespace
}  // namespace shell::ai
