#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "json/value.h"

namespace tavel_app::ai {

// Why a call produced no answer; written on the wire as its snake_case text.
enum class ToolErrorCode : std::uint8_t {
    Denied,
    Expired,
    Busy,
    Off,
    NoDocument,
    Restricted,
    InvalidArguments,
    UnknownTool,
    NotFound,
    RateLimited,
    TooLarge,
    Cancelled,
    Failed,
};

std::string_view code_text(ToolErrorCode code);
// The code of a wire text; none for a text that names no code.
std::optional<ToolErrorCode> code_from_text(std::string_view text);

struct Image {
    std::string mime;
    std::string data;  // the encoded picture, as the wire carries it
    bool operator==(const Image&) const = default;
};

// The answer of a tool that ran.
struct ToolOutput {
    std::string text;
    std::optional<json::Value> data;
    std::optional<Image> image;
    bool operator==(const ToolOutput&) const = default;
};

// A refusal: the code and a full sentence for the assistant that says what to do next.
struct ToolError {
    ToolErrorCode code = ToolErrorCode::Failed;
    std::string message;
    bool operator==(const ToolError&) const = default;
};

using ToolResult = std::variant<ToolOutput, ToolError>;

}  // namespace tavel_app::ai
