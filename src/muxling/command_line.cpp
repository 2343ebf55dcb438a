/*
 * Sorts the command line into serving, self-test or usage, and turns the outcome into the exit
 * status.
 */
#include "muxling/command_line.h"

#include <unistd.h>

#include "muxling/sandbox.h"
#include "muxling/serve.h"

namespace muxling {

Mode choose_mode(std::span<const char* const> args) {
    // Both count and word must fit: "--file a b" has three arguments and ends as Usage.
    if (args.size() == 2 && std::string_view(args[0]) == "--file")
        return Mode::Serve;
    if (args.size() == 3 && std::string_view(args[0]) == "--sandbox-self-test")
        return Mode::SelfTest;
    return Mode::Usage;
}

int muxling_main(int argc, const char* const* argv) {
    remember_parent();
    // With argc 0 there is no program name to skip, so the span is empty.
    const std::span<const char* const> args(argv + (argc > 0 ? 1 : 0), argc > 0 ? argc - 1 : 0);
    switch (choose_mode(args)) {
    case Mode::Serve:
        serve_requests();
        return 0;
    case Mode::SelfTest:
        return sandbox_self_test(args[1], args[2]);
    case Mode::Usage:
        break;
    }
    (void)!::write(STDERR_FILENO, kUsageLine.data(), kUsageLine.size());
    return 2;
}

}  // namespace muxling
