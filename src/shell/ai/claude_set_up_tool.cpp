// For the test of a real assistant client: writes this program's entry into the Claude Desktop
// settings that the environment points at, as the settings page does, with the command naming
// the given build of the program instead of this tool. Usage: claude_set_up_tool PROGRAM
#include <cstdio>
#include <variant>

#include "shell/ai/assistant_config.h"
#include "shell/app/app_info.h"

int main(int argc, char** argv) {
    using namespace shell::ai;
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s PROGRAM\n", argv[0]);
        return 2;
    }
    shell::set_app(shell::zorvik_app_info());
    const auto folders = assistant_folders();
    auto entry = server_entry();
    if (!folders || !entry) {
        std::fprintf(stderr, "no home folder or own program path\n");
        return 1;
    }
    entry->command = argv[1];
    const auto candidates = find_assistants(*folders, AssistantKind::ClaudeDesktop);
    if (candidates.empty()) {
        std::fprintf(stderr, "no Claude Desktop settings folder\n");
        return 1;
    }
    for (const SetupOutcome& outcome : set_up_assistant(candidates, AssistantKind::ClaudeDesktop, entry->name, entry))
        if (const auto* e = std::get_if<SetupError>(&outcome)) {
            std::fprintf(stderr, "%s\n", to_string(*e).c_str());
            return 1;
        }
    return 0;
}
