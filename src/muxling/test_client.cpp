/*
 * Runs a program as a child process and talks to it over pipes, gathering its output and errors in
 * memory. Reading goes through drain, which serves both streams together so that a child filling
 * one pipe does not stall while the caller waits on the other. The two free functions build
 * messages byte by byte, without the protocol code.
 */
#include "muxling/test_client.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace muxling::testing {

Child::Child(const std::string& program, const std::vector<std::string>& args, std::function<void()> before_exec) {
    int in[2], out[2], err[2];
    // Close-on-exec keeps the spare pipe ends out of the new program; the dup2 copies do not carry
    // the flag. If the child kept the write end of its own input, it would never see end of file
    // there.
    if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0 || ::pipe2(err, O_CLOEXEC) != 0)
        return;
    // A write to a child that has stopped reading then fails with EPIPE instead of killing this
    // process. An ignored signal stays ignored across exec, so the child inherits this too.
    std::signal(SIGPIPE, SIG_IGN);
    std::vector<std::string> argv_text{program};
    argv_text.insert(argv_text.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : argv_text)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_ = ::fork();
    if (pid_ == 0) {
        ::dup2(in[0], 0);
        ::dup2(out[1], 1);
        ::dup2(err[1], 2);
        if (before_exec)
            before_exec();
        ::execv(program.c_str(), argv.data());
        ::_exit(127);
    }
    ::close(in[0]);
    ::close(out[1]);
    ::close(err[1]);
    in_ = in[1];
    out_fd_ = out[0];
    err_fd_ = err[0];
}

Child::~Child() {
    // A reaped pid may already belong to another process, so it must not be signalled again.
    if (!reaped_ && pid_ > 0) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
    }
    for (int fd : {in_, out_fd_, err_fd_})
        if (fd >= 0)
            ::close(fd);
}

bool Child::write(std::string_view bytes) {
    while (!bytes.empty()) {
        ssize_t put = ::write(in_, bytes.data(), bytes.size());
        if (put < 0 && errno == EINTR)
            continue;
        if (put < 0)
            return false;
        bytes.remove_prefix(static_cast<std::size_t>(put));
    }
    return true;
}

void Child::close_input() {
    if (in_ >= 0)
        ::close(in_);
    in_ = -1;
}

void Child::close_output() {
    if (out_fd_ >= 0)
        ::close(out_fd_);
    out_fd_ = -1;
}

// want_out is compared with everything gathered since the start, not with what this call adds.
void Child::drain(int timeout_ms, std::size_t want_out) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    while (out_fd_ >= 0 || err_fd_ >= 0) {
        if (out_.size() >= want_out)
            return;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return;
        // poll skips negative descriptors, so a stream that has closed can keep its slot.
        pollfd fds[2] = {{out_fd_, POLLIN, 0}, {err_fd_, POLLIN, 0}};
        if (::poll(fds, 2, static_cast<int>(left.count())) <= 0)
            continue;
        for (int i = 0; i < 2; ++i) {
            // A hang-up also leads to a read: data may still be waiting, and only a read of zero
            // bytes marks the end.
            if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR)))
                continue;
            char buffer[65536];
            ssize_t got = ::read(fds[i].fd, buffer, sizeof buffer);
            if (got > 0) {
                (i == 0 ? out_ : err_).append(buffer, static_cast<std::size_t>(got));
            } else if (got == 0 || errno != EINTR) {
                ::close(fds[i].fd);
                (i == 0 ? out_fd_ : err_fd_) = -1;
            }
        }
    }
}

std::string Child::read_output(std::size_t n, int timeout_ms) {
    // With 16 bytes already taken and 43 wanted, this waits for 59 in total. On time-out the part
    // returned is shorter, and only its real size counts as taken.
    drain(timeout_ms, out_taken_ + n);
    std::string part = out_.substr(out_taken_, n);
    out_taken_ += part.size();
    return part;
}

Ending Child::wait(int timeout_ms) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    Ending ending;
    int status = 0;
    while (true) {
        pid_t done = ::waitpid(pid_, &status, WNOHANG);
        if (done == pid_)
            break;
        if (std::chrono::steady_clock::now() > deadline) {
            ending.timed_out = true;
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, &status, 0);
            break;
        }
        // With both streams closed drain returns at once, so this pause keeps the loop from
        // spinning.
        if (out_fd_ < 0 && err_fd_ < 0)
            ::usleep(1000);
        // Short drains between the checks keep the pipes moving, since a child blocked on a full
        // pipe could not exit. The largest size_t means no byte count ends the drain early.
        drain(20, static_cast<std::size_t>(-1));
    }
    reaped_ = true;
    // Picks up what was still in the pipes at exit. The limit matters when a descendant of the
    // child holds them open.
    drain(1000, static_cast<std::size_t>(-1));
    if (WIFEXITED(status))
        ending.status = WEXITSTATUS(status);
    if (WIFSIGNALED(status))
        ending.signal = WTERMSIG(status);
    return ending;
}

// Fields go in lowest byte first and unchecked, so a length of 43 becomes 2B 00 00 00 and headers
// that check_header refuses can be built too.
std::string raw_header(std::uint32_t magic, std::uint32_t length, std::uint64_t trailing) {
    std::string h(16, '\0');
    for (int i = 0; i < 4; ++i) {
        h[i] = static_cast<char>(magic >> (8 * i));
        h[4 + i] = static_cast<char>(length >> (8 * i));
    }
    for (int i = 0; i < 8; ++i)
        h[8 + i] = static_cast<char>(trailing >> (8 * i));
    return h;
}

std::string frame(std::string_view body) {
    return raw_header(0x31584443, static_cast<std::uint32_t>(body.size()), 0) + std::string(body);
}

}  // namespace muxling::testing
