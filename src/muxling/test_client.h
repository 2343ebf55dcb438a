#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace muxling::testing {

// How a child ended: its exit status, or the signal that killed it.
struct Ending {
    std::optional<int> status;
    std::optional<int> signal;
    bool timed_out = false;  // killed by the waiter
};

// muxling's parent in the tests and the benchmark: starts a program with its three standard streams on pipes.
class Child {
public:
    // `before_exec` runs in the child between fork and exec (for example to install a filter).
    Child(const std::string& program, const std::vector<std::string>& args,
          std::function<void()> before_exec = {});
    ~Child();
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    // -1 when the child could not be started.
    int pid() const { return pid_; }
    // False when the child no longer reads (EPIPE).
    bool write(std::string_view bytes);
    void close_input();
    // Stops reading the child's standard output.
    void close_output();
    // Reads standard output until it holds n bytes or closes, within the time-out.
    std::string read_output(std::size_t n, int timeout_ms = 5000);
    // Waits for the end (killing the child after the time-out), and
    // collects what remains of standard output and error.
    Ending wait(int timeout_ms = 10000);
    const std::string& output() const { return out_; }
    const std::string& errors() const { return err_; }

private:
    void drain(int timeout_ms, std::size_t want_out);

    int pid_ = -1;
    int in_ = -1;
    int out_fd_ = -1;
    int err_fd_ = -1;
    std::string out_;
    std::string err_;
    std::size_t out_taken_ = 0;
    bool reaped_ = false;
};

// One framed message: header with the given length fields, then the body.
std::string frame(std::string_view body);
std::string raw_header(std::uint32_t magic, std::uint32_t length, std::uint64_t trailing);

}  // namespace muxling::testing
