#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <vector>

#include "json/value.h"
#include "tavel_app/ai/tool_result.h"

namespace tavel_app::ai {

// The argument records of the assistant tools. Each has its schema document (a new object on
// every call) and is read from a call's arguments by read_tool_args.

struct NoArgs {
    static json::Value json_schema();
    bool operator==(const NoArgs&) const = default;
};

struct MarkerArgs {
    std::string name;
    std::optional<double> at;
    static json::Value json_schema();
    bool operator==(const MarkerArgs&) const = default;
};

struct SplitArgs {
    double at = 0;
    std::optional<std::uint64_t> clip;
    static json::Value json_schema();
    bool operator==(const SplitArgs&) const = default;
};

struct TrimArgs {
    std::uint64_t clip = 0;
    std::optional<double> start;
    std::optional<double> end;
    bool ripple = false;
    static json::Value json_schema();
    bool operator==(const TrimArgs&) const = default;
};

struct MoveArgs {
    std::uint64_t clip = 0;
    double start = 0;
    std::int32_t tracks = 0;
    static json::Value json_schema();
    bool operator==(const MoveArgs&) const = default;
};

struct DeleteArgs {
    std::vector<std::uint64_t> clips;
    std::optional<bool> close_gap;
    static json::Value json_schema();
    bool operator==(const DeleteArgs&) const = default;
};

struct TransitionArgs {
    double at = 0;
    std::optional<std::string> kind;
    std::optional<double> duration;
    static json::Value json_schema();
    bool operator==(const TransitionArgs&) const = default;
};

struct VolumeArgs {
    std::uint64_t clip = 0;
    double db = 0;
    static json::Value json_schema();
    bool operator==(const VolumeArgs&) const = default;
};

struct TitleArgs {
    std::string text;
    std::optional<double> at;
    std::optional<double> duration;
    std::optional<std::string> style;
    static json::Value json_schema();
    bool operator==(const TitleArgs&) const = default;
};

struct CaptionsArgs {
    std::string srt;
    static json::Value json_schema();
    bool operator==(const CaptionsArgs&) const = default;
};

struct ExportArgs {
    std::optional<std::string> preset;
    bool captions = false;
    static json::Value json_schema();
    bool operator==(const ExportArgs&) const = default;
};

// The largest compact JSON text of a call's arguments. SubRip text of the promised 60,000
// characters takes up to four bytes a character once escaped, so captions get a larger guard.
inline constexpr std::size_t kArgsLimit = 65'536;
inline constexpr std::size_t kCaptionsArgsLimit = 245'760;

// Reads a call's arguments into the record R: the object form, the positional array form, or
// null for an empty object. Refuses with invalid_arguments or too_large.
template <class R>
std::expected<R, ToolError> read_tool_args(const json::Value& args);

// The compact JSON length of a value in bytes, as the size guards measure it.
std::size_t compact_size(const json::Value& value);
// compact_size(value) <= limit, without writing the text out for the many values far below it.
bool compact_size_within(const json::Value& value, std::size_t limit);

}  // namespace tavel_app::ai
