#pragma once

#include <filesystem>

namespace shell::ai {

// A stand-in for the editor's end of the bridge, for tests of the --mcp mode with real
// assistants: turns the endpoint on and answers every call. Each call is appended to
// DIR/calls.jsonl; the answer is the result in DIR/reply.json ({"Ok":{...}} or {"Err":{...}})
// or, without it, an echo of the tool, the arguments and the client. DIR/delay-ms holds a wait
// before each answer. Writes DIR/ready once listening; ends on SIGTERM or when DIR/stop appears.
int run_test_editor_end(const std::filesystem::path& dir);

}  // namespace shell::ai
