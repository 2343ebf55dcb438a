// The tests are muxling's parent: they start the program with pipes, speak its protocol and read
// its exit status.
#include <arpa/inet.h>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <gtest/gtest.h>
#include <linux/filter.h>
#include <linux/landlock.h>
#include <linux/seccomp.h>
#include <netinet/in.h>
#include <seccomp.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <map>
#include <sstream>

#include "muxling/test_client.h"

namespace muxling {
namespace {

using testing::Child;
using testing::frame;
using testing::raw_header;

// The length 16 is given explicitly because the header contains zero bytes, at which a plain C
// string would end. After the magic comes the body length, low byte first: 0x2B is 43, the size of
// the JSON text, so the whole reply is 59 bytes.
const std::string kHelloReply = std::string("CDX1\x2B\0\0\0\0\0\0\0\0\0\0\0", 16) + R"({"type":"hello","version":1,"backend":null})";
// 0x43 is 67 body bytes, which makes 83 with the header.
const std::string kUnsupportedReply = std::string("CDX1\x43\0\0\0\0\0\0\0\0\0\0\0", 16) +
                                      R"({"type":"unsupported","message":"no fallback decoder is installed"})";

// The path does not exist, yet tests using this child expect replies and status 0, so serving must
// not depend on opening it.
Child serve() { return Child(MUXLING_PROGRAM, {"--file", "/nonexistent/never-opened"}); }

// The words are compared exactly and the argument count must fit, so other letter case, "--file=a"
// and a shortened word all count as unrecognised.
TEST(MuxlingProgram, UnrecognisedCommandLinesPrintTheUsageAtOnce) {
    const std::vector<std::vector<std::string>> cases = {
        {}, {"--file"}, {"x"}, {"--file", "a", "b"}, {"--FILE", "a"}, {"--file=a"},
        {"--sandbox-self-test", "a"}, {"--sandbox-self-test", "a", "b", "c"}, {"--fil", "a"},
    };
    for (const auto& args : cases) {
        Child child(MUXLING_PROGRAM, args);  // standard input stays an open, silent pipe
        // Nobody writes to or closes the child's input, so a program that read it before judging
        // its arguments would run into this limit.
        auto end = child.wait(5000);
        EXPECT_EQ(end.status, 2);
        EXPECT_EQ(child.errors(), "usage: muxling --file <path>\n");
        EXPECT_EQ(child.output(), "");
    }
}

TEST(MuxlingProgram, AnswersRequestsInOrderUntilShutdown) {
    // The replies must be the same for an empty path and for a missing file.
    for (std::string path : {"", "/nonexistent/x"}) {
        Child child(MUXLING_PROGRAM, {"--file", path});
        // One hello first, alone, then a pipelined burst.
        ASSERT_TRUE(child.write(frame(R"({"type":"hello","version":7})")));
        // 59 bytes is one whole hello reply, 16 of header and 43 of body. Reading it before
        // sending more shows that a reply goes out at once and does not wait for further input.
        EXPECT_EQ(child.read_output(59), kHelloReply);
        // The burst holds two hellos, a probe, a frame in object form, a frame in array form, a
        // shutdown and a last hello. Shutdown has no reply, and the hello behind it must stay
        // unanswered.
        ASSERT_TRUE(child.write(frame(R"({"type":"hello","version":7})") + frame(R"({"version":1,"type":"hello","extra":true})") +
                                frame(R"({"type":"probe","path":"x"})") + frame(R"({"type":"frame","at":"1001/30000"})") +
                                frame(R"(["frame","2.5"])") + frame(R"({"type":"shutdown"})") +
                                frame(R"({"type":"hello","version":1})")));
        auto end = child.wait();
        EXPECT_EQ(end.status, 0);
        // The first hello reply, already read above, is counted again here: three hellos, then one
        // unsupported reply each for the probe and the two frames. The version 7 asked for does
        // not change the reply, which names version 1.
        EXPECT_EQ(child.output(), kHelloReply + kHelloReply + kHelloReply + kUnsupportedReply + kUnsupportedReply +
                                      kUnsupportedReply);
        EXPECT_EQ(child.errors(), "");
    }
}

TEST(MuxlingProgram, MalformedMessagesEndTheLoopSilently) {
    // The loop wraps the 0 in 127 arrays; the object around "x" in the case below is level 128.
    std::string deep = "0";
    for (int i = 1; i < 128; ++i)
        deep = "[" + deep + "]";
    // The first cases break the framing, the later ones the JSON or the request's rules. The magic
    // 0x31584443 is "CDX1" with the low byte first, so 0x32584443 spells "CDX2".
    const std::map<std::string, std::string> cases = {
        {"wrong magic", raw_header(0x32584443, 2, 0) + "{}"},
        {"trailing length", raw_header(0x31584443, 2, 1) + "{}"},
        {"truncated header", frame("{}").substr(0, 9)},
        {"truncated body", frame(R"({"type":"probe"})").substr(0, 20)},
        {"empty body", frame("")},
        {"text after value", frame(R"({"type":"probe"} x)")},
        {"capital kind", frame(R"({"type":"Hello","version":1})")},
        {"repeated type", frame(R"({"type":"probe","type":"probe"})")},
        {"version -1", frame(R"({"type":"hello","version":-1})")},
        {"version 2^32", frame(R"({"type":"hello","version":4294967296})")},
        {"version 1e0", frame(R"({"type":"hello","version":1e0})")},
        {"at abc", frame(R"({"type":"frame","at":"abc"})")},
        {"nesting 128", frame(R"({"type":"probe","x":)" + deep + "}")},
        {"array extra", frame(R"(["probe",1])")},
    };
    for (const auto& [name, bytes] : cases) {
        Child child = serve();
        // A valid hello follows each bad message, so empty output proves that the loop ended
        // instead of skipping to the next message. For the truncated cases its bytes fill the gap:
        // 9 header bytes take 7 more from the hello's frame, which puts non-zero bytes where the
        // header must be zero.
        ASSERT_TRUE(child.write(bytes + frame(R"({"type":"hello","version":1})")));
        child.close_input();
        auto end = child.wait();
        // A malformed message is an ordinary end of the conversation, hence status 0 and no text
        // on either stream.
        EXPECT_EQ(end.status, 0) << name;
        EXPECT_EQ(child.output(), "") << name;
        EXPECT_EQ(child.errors(), "") << name;
    }
    // End of input exactly between two messages.
    Child child = serve();
    ASSERT_TRUE(child.write(frame(R"({"type":"hello","version":1})")));
    child.close_input();
    EXPECT_EQ(child.wait().status, 0);
    EXPECT_EQ(child.output(), kHelloReply);
}

TEST(MuxlingProgram, RefusesAnOversizedHeaderWithoutWaitingForItsBody) {
    Child child = serve();
    // One byte over the limit of 262144. No body is sent, so a program that tried to read it first
    // would block until the wait below gives up.
    ASSERT_TRUE(child.write(raw_header(0x31584443, 262'145, 0)));  // the pipe stays open
    auto end = child.wait(5000);
    EXPECT_EQ(end.status, 0);
    EXPECT_EQ(child.output(), "");

    // Exactly the largest body is read whole and decoded.
    Child largest = serve();
    std::string body = R"({"type":"probe","pad":")";
    // The 2 leaves room for the closing quote and brace. The opening text is 23 bytes, so 262144 -
    // 23 - 2 = 262119 letters are added.
    body += std::string(262'144 - body.size() - 2, 'a') + "\"}";
    ASSERT_EQ(body.size(), 262'144u);
    ASSERT_TRUE(largest.write(frame(body)));
    // 83 bytes is the whole unsupported reply; it shows that the padded probe was decoded, since a
    // refused body gets no reply.
    EXPECT_EQ(largest.read_output(83), kUnsupportedReply);
    largest.close_input();
    EXPECT_EQ(largest.wait().status, 0);
}

TEST(MuxlingProgram, APeerThatStopsReadingEndsTheLoopWithStatusZero) {
    Child child = serve();
    // Closed before the request is sent, so the very first reply has no reader.
    child.close_output();
    // The reply meets a closed pipe: EPIPE ends the loop, it is not death by SIGPIPE.
    ASSERT_TRUE(child.write(frame(R"({"type":"hello","version":1})")));
    auto end = child.wait();
    EXPECT_EQ(end.status, 0);
    EXPECT_FALSE(end.signal);
}

// Creates the folder if needed and overwrites a file left by an earlier run. The stream is a
// temporary, so it is flushed and closed before the path is returned.
std::string temp_file(const std::string& name, const std::string& content) {
    const auto path = std::filesystem::path(ZVP_TEST_OUTPUT) / name;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path) << content;
    return path.string();
}

// Whether this kernel has Landlock, asked the way muxling asks.
bool kernel_has_landlock() { return ::syscall(SYS_landlock_create_ruleset, nullptr, 0, LANDLOCK_CREATE_RULESET_VERSION) >= 1; }

// Makes the child's kernel look too old for Landlock before it becomes muxling.
void hide_landlock() {
    ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0);
    // The default action allows everything, so the single rule below is the only change the child
    // sees. The filter stays in force across exec, which is why it can be set before the program
    // starts.
    scmp_filter_ctx ctx = seccomp_init(SCMP_ACT_ALLOW);
    seccomp_attr_set(ctx, SCMP_FLTATR_ACT_BADARCH, SCMP_ACT_ALLOW);  // muxling's own filter judges those
    seccomp_rule_add(ctx, SCMP_ACT_ERRNO(ENOSYS), SCMP_SYS(landlock_create_ruleset), 0);
    // Status 126 is none of the statuses the tests expect from muxling, so a failed set-up cannot
    // pass for a result.
    if (seccomp_load(ctx) != 0)
        ::_exit(126);
    seccomp_release(ctx);
}

// The two ways reads are confined: by Landlock, when the kernel has it, and by refusing every open.
struct Confinement {
    const char* name;
    // Runs in the child between fork and exec; empty when nothing has to be prepared.
    std::function<void()> before_exec;
    int refused_read;  // what opening a readable file gives inside
};
std::vector<Confinement> confinements() {
    // Landlock refuses a read with EACCES, the system call filter with EPERM. The native entry
    // therefore depends on the running kernel, while the second gives EPERM everywhere.
    return {{"native", {}, kernel_has_landlock() ? EACCES : EPERM}, {"without Landlock", hide_landlock, EPERM}};
}

TEST(MuxlingSandbox, ForbidsWhatTheModesDoNotUse) {
    const std::string readable = temp_file("probe-readable", "x");
    const std::string inherited = temp_file("probe-inherited", "");
    for (const auto& confinement : confinements()) {
        // Close-on-exec keeps this descriptor itself out of the probe. Only the copy made as
        // number 7 survives exec, since dup2 does not carry the flag over.
        const int writable = ::open(inherited.c_str(), O_WRONLY | O_CLOEXEC);
        ASSERT_GE(writable, 0);
        Child probe(MUXLING_SANDBOX_PROBE, {readable}, [&] {
            ::dup2(writable, 7);  // without close-on-exec: the probe inherits it
            if (confinement.before_exec)
                confinement.before_exec();
        });
        auto end = probe.wait();
        ::close(writable);
        ASSERT_EQ(end.status, 0) << confinement.name << probe.output() << probe.errors();
        std::map<std::string, int> result;
        std::istringstream lines(probe.output());
        // The probe prints pairs of a name and a number, separated by white space.
        for (std::string name; lines >> name;)
            lines >> result[name];
        // The values are errno numbers, and 0 for malloc-1m shows that ordinary allocation still
        // works. ENOSYS for clone3 is the answer that makes a C library fall back to clone. EBADF
        // for inherited-write means that descriptor 7 was closed before the probe's check ran.
        const std::map<std::string, int> expected = {
            {"execve", EPERM},      {"fork", EPERM},        {"clone3", ENOSYS},
            {"socket", EPERM},      {"open-write", EPERM},  {"open-create", EPERM},
            {"ptrace", EPERM},      {"kill", EPERM},        {"x32-getpid", EPERM},
            {"open-read", confinement.refused_read},        {"inherited-write", EBADF},
            {"mmap-5g", ENOMEM},    {"malloc-1m", 0},
        };
        // Comparing the whole maps also catches a check that is missing or was added without an
        // expectation.
        EXPECT_EQ(result, expected) << confinement.name;
        EXPECT_FALSE(std::filesystem::exists("/tmp/muxling-probe-created"));
        // Looks at the effect as well as the error code: nothing arrived in the inherited file.
        EXPECT_EQ(std::filesystem::file_size(inherited), 0u) << confinement.name;
    }
}

// Status 0 means that the first file could be read and the second path could not; status 1 here
// comes from a first path that does not read. Each pair runs under both confinements, and the
// self-test must print nothing.
TEST(MuxlingSandbox, SelfTestReportsThroughItsStatus) {
    const std::string readable = temp_file("self-test-readable", "content");
    const std::string other = temp_file("self-test-other", "other content");
    const std::string missing = (std::filesystem::path(ZVP_TEST_OUTPUT) / "no-such-file").string();
    const std::string linked = (std::filesystem::path(ZVP_TEST_OUTPUT) / "self-test-link").string();
    // create_symlink fails when the name exists, so a link from an earlier run has to go first.
    std::filesystem::remove(linked);
    std::filesystem::create_symlink(readable, linked);
    struct Case {
        std::string a, b;
        int status;
    } cases[] = {
        {readable, missing, 0},
        {missing, missing, 1},
        {ZVP_TEST_OUTPUT, missing, 1},  // a folder does not read
        // Nothing but the first file can be read: no other file, nor the first by its own name
        // or through a link.
        {readable, other, 0},
        {readable, readable, 0},
        {readable, linked, 0},
        {readable, "/proc/self/status", 0},
    };
    for (const auto& confinement : confinements())
        for (const auto& c : cases) {
            Child child(MUXLING_PROGRAM, {"--sandbox-self-test", c.a, c.b}, confinement.before_exec);
            auto end = child.wait();
            EXPECT_EQ(end.status, c.status) << confinement.name << ": " << c.a << " " << c.b;
            EXPECT_EQ(child.output() + child.errors(), "");
        }

    // The sandbox closes the network too, so even a listener on the discard port is out of reach.
    int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    // Without a listener a connection to this port would fail anyway and say nothing about the
    // sandbox.
    address.sin_port = htons(9);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    int one = 1;
    ::setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    // Binding a port this low usually needs privilege. When it is not possible the test ends as
    // skipped, after the file cases above have already been checked.
    if (::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(listener, 4) != 0) {
        ::close(listener);
        GTEST_SKIP() << "cannot listen on 127.0.0.1:9 here";
    }
    Child child(MUXLING_PROGRAM, {"--sandbox-self-test", readable, missing});
    EXPECT_EQ(child.wait().status, 0);
    ::close(listener);
}

// Refuses the given calls with EACCES in the child before it becomes muxling.
std::function<void()> refusing(std::vector<int> calls) {
    // Captures the list by copy, because the returned function runs after the parameter is gone.
    return [calls] {
        ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0);
        scmp_filter_ctx ctx = seccomp_init(SCMP_ACT_ALLOW);
        for (int call : calls)
            seccomp_rule_add(ctx, SCMP_ACT_ERRNO(EACCES), call, 0);
        // The rules take effect only once loaded, so the list may name seccomp and prctl, the very
        // calls that loading needs.
        if (seccomp_load(ctx) != 0)
            ::_exit(126);
    };
}

TEST(MuxlingSandbox, AFailureToApplyItIsReportedAndNothingIsServed) {
    struct Case {
        const char* what;
        std::vector<int> calls;
    };
    // A filter can be installed through either seccomp or prctl, so both are refused; with one
    // left open the installation could still succeed.
    std::vector<Case> cases = {
        {"closing descriptors", {SCMP_SYS(close_range)}},
        {"the filter", {SCMP_SYS(seccomp), SCMP_SYS(prctl)}},
    };
    // On a kernel without Landlock this call would not be a step that can fail, so the case would
    // prove nothing.
    if (kernel_has_landlock())
        cases.push_back({"Landlock", {SCMP_SYS(landlock_restrict_self)}});
    for (const auto& c : cases) {
        Child serving(MUXLING_PROGRAM, {"--file", "x"}, refusing(c.calls));
        // The result is not checked, since the child may be gone before the request is written. A
        // hello reply would show that serving began without the sandbox.
        serving.write(frame(R"({"type":"hello","version":1})"));
        auto end = serving.wait();
        EXPECT_EQ(end.status, 4) << c.what;
        // EACCES is errno 13 on Linux, which is where the number in the message comes from.
        EXPECT_EQ(serving.errors(), "the sandbox could not be applied: Permission denied (os error 13)\n") << c.what;
        EXPECT_EQ(serving.output(), "") << c.what;

        Child self_test(MUXLING_PROGRAM, {"--sandbox-self-test", "/etc/hostname", "/nonexistent"}, refusing(c.calls));
        // The self-test reports the same failure as 3, apart from 1 for an unreadable first file,
        // and prints nothing, whereas serving ends with 4 and a message.
        EXPECT_EQ(self_test.wait().status, 3) << c.what;
        EXPECT_EQ(self_test.output() + self_test.errors(), "") << c.what;
    }
}

TEST(MuxlingSandbox, DiesWithItsParent) {
    // The test adopts orphans, so it can reap muxling once the middle process is gone.
    ASSERT_EQ(::prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
    // Carries the grandchild's process id to the test, which did not fork it and cannot learn it
    // otherwise.
    int pid_pipe[2];
    ASSERT_EQ(::pipe(pid_pipe), 0);
    int hold[2];  // muxling's standard input: kept open by the test, never written
    ASSERT_EQ(::pipe(hold), 0);
    // Three generations are needed: the middle process is muxling's parent and can be killed while
    // the test lives on to watch. It pauses after sending the id, so it dies only by the signal
    // below.
    pid_t middle = ::fork();
    if (middle == 0) {
        pid_t grandchild = ::fork();
        if (grandchild == 0) {
            ::dup2(hold[0], 0);
            ::execl(MUXLING_PROGRAM, MUXLING_PROGRAM, "--file", "x", static_cast<char*>(nullptr));
            ::_exit(127);
        }
        (void)!::write(pid_pipe[1], &grandchild, sizeof grandchild);
        ::pause();
        ::_exit(0);
    }
    pid_t muxling = 0;
    ASSERT_EQ(::read(pid_pipe[0], &muxling, sizeof muxling), static_cast<ssize_t>(sizeof muxling));
    ::usleep(200'000);  // let it arm the parent-death signal
    ::kill(middle, SIGKILL);
    ::waitpid(middle, nullptr, 0);
    int status = 0;
    bool reaped = false;
    // Polls for at most 500 times 10 ms, about 5 seconds. With WNOHANG waitpid answers 0 while
    // muxling still runs, so only its own process id counts as reaped.
    for (int i = 0; i < 500 && !reaped; ++i) {
        reaped = ::waitpid(muxling, &status, WNOHANG) == muxling;
        if (!reaped)
            ::usleep(10'000);
    }
    // Kills a survivor and closes the pipes before asserting, because ASSERT_TRUE leaves the
    // function and would leave them behind.
    if (!reaped) {
        ::kill(muxling, SIGKILL);
        ::waitpid(muxling, &status, 0);
    }
    ::prctl(PR_SET_CHILD_SUBREAPER, 0);
    for (int fd : {pid_pipe[0], pid_pipe[1], hold[0], hold[1]})
        ::close(fd);
    ASSERT_TRUE(reaped) << "muxling outlived its parent";
    // The signal matters: an ordinary exit, such as one at end of input, would not show that the
    // parent's death ended it.
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
}

}  // namespace
}  // namespace muxling
