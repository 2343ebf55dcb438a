#include "platform/local_socket/local_socket.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <sys/un.h>

#include <cstring>
#include <fstream>
#include <future>
#include <thread>

namespace platform::local_socket {
namespace {

namespace fs = std::filesystem;

struct LocalSocket : ::testing::Test {
    // A socket's path holds at most 107 bytes, which a deep build folder can pass: the sockets of
    // these tests live in a short folder of their own.
    fs::path dir;
    void SetUp() override {
        char name[] = "/tmp/zvp-socket-XXXXXX";
        ASSERT_NE(::mkdtemp(name), nullptr);
        dir = name;
    }
    void TearDown() override {
        std::error_code error;
        fs::remove_all(dir, error);
    }
    fs::path sock() const { return dir / "s.sock"; }
};

TEST_F(LocalSocket, ConnectsWithModeAndCredentials) {
    auto listener = listen_at(sock());
    ASSERT_TRUE(listener) << common::to_string(listener.error());
    EXPECT_EQ(fs::status(sock()).permissions(), fs::perms::owner_read | fs::perms::owner_write);
    auto accepted = std::async(std::launch::async, [&] { return (*listener)->accept(); });
    auto client = connect_to(sock());
    ASSERT_TRUE(client);
    auto server = accepted.get();
    ASSERT_TRUE(server);
    auto cred = peer_credentials((*server)->fd());
    ASSERT_TRUE(cred);
    EXPECT_EQ(cred->pid, ::getpid());
    EXPECT_EQ(cred->uid, ::geteuid());
    const std::string hello = "hello";
    ASSERT_TRUE((*client)->write_all(hello, std::nullopt));
    char buf[16];
    auto n = (*server)->read_some(buf, std::nullopt);
    ASSERT_TRUE(n);
    EXPECT_EQ(std::string(buf, *n), hello);
    client->reset();
    EXPECT_EQ((*server)->read_some(buf, std::nullopt), std::size_t{0});
}

TEST_F(LocalSocket, PathRules) {
    // Nobody listens: refused or absent, never a hang.
    EXPECT_EQ(connect_to(sock()).error().code, ENOENT);
    // A stale socket of ours is replaced; anything else at the path is kept.
    { auto first = listen_at(sock()); ASSERT_TRUE(first); EXPECT_EQ(listen_at(sock()).error().code, EADDRINUSE); }
    int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::strcpy(addr.sun_path, sock().c_str());
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    ::close(fd);  // bound, never listened: a leftover
    EXPECT_EQ(connect_to(sock()).error().code, ECONNREFUSED);
    EXPECT_TRUE(listen_at(sock()));
    const fs::path plain = dir / "plain";
    std::ofstream(plain) << "x";
    EXPECT_EQ(listen_at(plain).error().code, EEXIST);
    EXPECT_TRUE(fs::exists(plain));
    EXPECT_EQ(listen_at(dir / std::string(120, 'a')).error().code, ENAMETOOLONG);
}

TEST_F(LocalSocket, CancelDeadlineAndStop) {
    auto listener = listen_at(sock());
    ASSERT_TRUE(listener);
    auto accepted = std::async(std::launch::async, [&] { return (*listener)->accept(); });
    auto client = connect_to(sock());
    auto server = accepted.get();
    ASSERT_TRUE(client && server);
    char buf[4];
    EXPECT_EQ((*client)->read_some(buf, Clock::now() + std::chrono::milliseconds(20)).error().code, ETIMEDOUT);
    // Cancelling a server end disconnects it: the client's blocked read ends as well.
    auto blocked = std::async(std::launch::async, [&] { return (*client)->read_some(buf, std::nullopt); });
    auto server_read = std::async(std::launch::async, [&] { return (*server)->read_some(buf, std::nullopt); });
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    (*server)->cancel(true);
    EXPECT_EQ(server_read.get().error().code, ECANCELED);
    EXPECT_EQ(blocked.get(), std::size_t{0});
    // A client-end cancel ends its own read and leaves the socket connected.
    (*client)->cancel(false);
    EXPECT_EQ((*client)->read_some(buf, std::nullopt).error().code, ECANCELED);
    auto waiting = std::async(std::launch::async, [&] { return (*listener)->accept(); });
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    (*listener)->stop();
    EXPECT_EQ(waiting.get().error().code, ECANCELED);
    EXPECT_FALSE(fs::exists(fs::symlink_status(sock())));
}

}  // namespace
}  // namespace platform::local_socket
