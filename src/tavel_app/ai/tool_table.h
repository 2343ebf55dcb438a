#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "json/value.h"
#include "tavel_app/ai/tool_call.h"
#include "tavel_app/ai/tool_result.h"

namespace tavel_app::ai {

enum class ToolKind : std::uint8_t { ReadOnly = 0, Edit = 1, Export = 3 };

// One row of the assistant tool table; fixed at build time.
struct ToolSpec {
    std::string_view name;
    std::string_view title;
    std::string_view description;
    json::Value (*schema)();
    ToolKind kind;
    // The largest compact JSON text of the arguments that the bridge hands on.
    std::size_t args_limit;
};

// The fourteen rows in the order they are listed to the assistant. Immutable; any thread.
std::span<const ToolSpec> tool_table();

// The row whose name equals the given one byte for byte, or none.
const ToolSpec* find_tool(std::span<const ToolSpec> table, std::string_view name);
// The answer to a call whose tool find_tool does not find.
ToolError unknown_tool_error();

// What the approval view shows of a proposed change.
struct ChangePreview {
    std::vector<std::string> lines;
    std::vector<std::string> items;
    std::string headline;
    std::string document;
    bool undoable = true;
};

// A change waiting for the user: its preview and the one-shot step that makes it. The step
// answers through the call handed to it; dropping the proposal changes nothing.
struct ToolProposal {
    ChangePreview preview;
    std::move_only_function<void(std::shared_ptr<ToolCall>)> apply;
};

struct ToolOutcomeDone {
    ToolOutput output;
};
struct ToolOutcomeRefused {
    ToolError error;
};
struct ToolOutcomeProposed {
    ToolProposal proposal;
};
using ToolOutcome = std::variant<ToolOutcomeDone, ToolOutcomeRefused, ToolOutcomeProposed>;

// One call handed to the host: the arguments, the assistant's name and the matched row.
struct ToolRequest {
    json::Value args;
    std::string client;
    const ToolSpec* spec = nullptr;
};

// How the assistant connection reaches the editor's tools. All operations run on the UI thread;
// the implementation holds the application it works on.
class ToolHost {
  public:
    virtual ~ToolHost() = default;
    virtual std::span<const ToolSpec> tools() const { return tool_table(); }
    // True while the main editor window shows a dialog that waits for the user.
    virtual bool window_busy() = 0;
    virtual ToolOutcome call(ToolRequest request) = 0;
};

}  // namespace tavel_app::ai
