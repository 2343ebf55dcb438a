#pragma once

#include <filesystem>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace platform::test_tools {

// One run of an outside program. A test that makes a fixture with it stops when the run failed,
// showing this run: `ASSERT_TRUE(run.ok()) << run;`.
struct ToolRun {
    std::string command;  // the command line, as a shell would take it
    int status = -1;      // the exit status; -1 when it could not start or was stopped by a signal
    std::string output;   // what it wrote to its standard output and error, together
    std::string problem;  // what was wrong beyond the status, e.g. a file it did not make

    bool ok() const { return status == 0 && problem.empty(); }
};

// Runs a program found on PATH with these arguments (argv[0] is its name), no shell between, its
// standard input empty.
ToolRun run_tool(const std::vector<std::string>& argv);
// Runs a command line through /bin/sh.
ToolRun run_shell(const std::string& command);
// The run, failed unless it also left a non-empty file at `made`.
ToolRun expect_made(ToolRun run, const std::filesystem::path& made);
// Whether a program is found on PATH.
bool have_tool(const std::string& name);

// "'ffmpeg' '-i' ... exited with 1: <output>".
std::ostream& operator<<(std::ostream& out, const ToolRun& run);

// A word quoted for /bin/sh.
std::string shell_quote(std::string_view word);

}  // namespace platform::test_tools
