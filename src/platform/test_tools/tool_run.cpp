/*
 * Runs outside programs for tests and records the outcome in a ToolRun instead of throwing when
 * one fails. The other helpers build on run_tool: run_shell hands it /bin/sh, and have_tool asks
 * the shell. It spawns the program with both output streams on one pipe, reads that pipe to its
 * end, and only then collects the exit status.
 */
#include "platform/test_tools/tool_run.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

extern char** environ;

namespace platform::test_tools {
namespace {

std::string command_line(const std::vector<std::string>& argv) {
    std::string line;
    for (const std::string& word : argv) {
        if (!line.empty())
            line += ' ';
        line += shell_quote(word);
    }
    return line;
}

}  // namespace

std::string shell_quote(std::string_view word) {
    // A quote cannot stand inside single quotes, so it closes them, adds an escaped quote and
    // opens them again: it's becomes 'it'\''s'. An empty word becomes '', which the shell still
    // counts as an argument.
    std::string quoted = "'";
    for (char c : word) {
        if (c == '\'')
            quoted += "'\\''";
        else
            quoted += c;
    }
    return quoted + "'";
}

ToolRun run_tool(const std::vector<std::string>& argv) {
    ToolRun run;
    run.command = command_line(argv);
    if (argv.empty()) {
        run.problem = "no program named";
        return run;
    }
    int pipe_fds[2];
    // The pipe's own descriptors close when the program is executed; the copies made on 1 and 2
    // below do not inherit the flag and stay open.
    if (::pipe2(pipe_fds, O_CLOEXEC) != 0) {
        run.problem = std::string("pipe: ") + std::strerror(errno);
        return run;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], 1);
    posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], 2);
    std::vector<std::string> words = argv;
    std::vector<char*> args;
    for (std::string& word : words)
        args.push_back(word.data());
    args.push_back(nullptr);
    pid_t pid = 0;
    int spawned = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipe_fds[1]);
    if (spawned != 0) {
        ::close(pipe_fds[0]);
        // posix_spawnp returns the error number itself, so errno is not consulted.
        run.problem = std::string("could not start: ") + std::strerror(spawned);
        return run;
    }
    char buffer[4096];
    // The end arrives only when all write ends are closed, hence the parent closed its own above.
    // Reading comes before waitpid because a program that fills the pipe would block and not exit.
    for (;;) {
        ssize_t n = ::read(pipe_fds[0], buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        run.output.append(buffer, static_cast<size_t>(n));
    }
    ::close(pipe_fds[0]);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFEXITED(status))
        run.status = WEXITSTATUS(status);
    else
        run.problem = "stopped by signal " + std::to_string(WTERMSIG(status));
    return run;
}

ToolRun run_shell(const std::string& command) {
    ToolRun run = run_tool({"/bin/sh", "-c", command});
    // Shows the command as the caller wrote it, without the quoted /bin/sh -c around it.
    run.command = command;
    return run;
}

ToolRun expect_made(ToolRun run, const std::filesystem::path& made) {
    std::error_code error;
    // Only a run that succeeded is checked, so an earlier failure keeps its own message.
    if (run.ok() &&
        (!std::filesystem::is_regular_file(made, error) || std::filesystem::file_size(made, error) == 0))
        run.problem = "it made no file at " + made.string();
    return run;
}

bool have_tool(const std::string& name) {
    return run_shell("command -v " + shell_quote(name)).ok();
}

std::ostream& operator<<(std::ostream& out, const ToolRun& run) {
    out << run.command;
    if (!run.problem.empty())
        out << ": " << run.problem;
    else
        out << " exited with " << run.status;
    if (!run.output.empty())
        out << ":\n" << run.output;
    return out;
}

}  // namespace platform::test_tools
