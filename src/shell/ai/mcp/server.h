#pragma once

#include <chrono>
#include <memory>

#include "json/value.h"
#include "shell/ai/identity.h"
#include "shell/ai/mcp/bridge_task.h"

namespace shell::ai::mcp {

// The protocol revisions served, newest first; a request for another gets the first.
inline constexpr std::string_view kProtocolVersions[] = {"2025-11-25", "2025-06-18", "2025-03-26", "2024-11-05"};
inline constexpr std::size_t kMaxLineBytes = 8 * 1024 * 1024;
// Calls waiting in line behind the one on the connection; one more is refused at once, so a
// burst of calls behind an open question holds a bounded amount of memory.
inline constexpr std::size_t kMaxWaitingCalls = 32;

// The answer to initialize, from the identity and the requested revision.
json::Value server_info(const AppIdentity& identity, std::string_view requested_version);
// The tools/list result: every row of the table in order.
json::Value list_tools(std::span<const tavel_app::ai::ToolSpec> tools);
// The tools/call result for one outcome.
json::Value make_tool_result(const tavel_app::ai::ToolResult& outcome);

// How a host is kept waiting while the user decides: a call that carries a progress token has
// progress notifications while it waits, for hosts that keep waiting on progress; any other call
// has its answer (an unanswered question ends so) before a host's common 60-second time-out.
struct McpPacing {
    std::chrono::milliseconds progress_every = std::chrono::seconds(10);
    std::chrono::milliseconds answer_without_progress = std::chrono::seconds(50);
};

// Serves MCP on the two descriptors until the input ends and every running call has its
// answer. 1 when the input ended before initialize was answered, else 0.
int serve_mcp(int in_fd, int out_fd, std::shared_ptr<BridgeState> state,
              std::chrono::milliseconds call_timeout = std::chrono::seconds(900), McpPacing pacing = {});

// The --mcp mode: locates the bridge, checks its own program, serves standard input and output.
int run_mcp_server(AppIdentity identity, McpPacing pacing = {});

}  // namespace shell::ai::mcp
