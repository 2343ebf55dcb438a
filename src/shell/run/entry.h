#pragma once

#include <optional>
#include <span>
#include <string>
#include <vector>

namespace shell::run {

enum class Mode { Mcp, SelfTest, Editor };

struct CommandLine {
    Mode mode = Mode::Editor;
    std::optional<std::string> report;  // the self-test's report path
    std::vector<std::string> paths;     // the editor's paths to open, in order
};

// "--mcp" only as the first argument; "--selftest" anywhere else, the next argument (when not
// empty) its report path; anything else is the editor with every argument a path.
CommandLine choose_mode(std::span<const char* const> args);

// The program: chooses the mode and returns the exit status.
int shell_main(int argc, char** argv);

}  // namespace shell::run
