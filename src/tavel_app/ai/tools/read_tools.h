#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "document/sequence.h"
#include "json/value.h"
#include "tavel_app/ai/tool_result.h"
#include "tavel_app/editor/tab/editor.h"

// The answers of the four read-only tools: a short English text and the data, members in a fixed
// order, times in seconds to the millisecond and values that are not finite as null.
namespace tavel_app::ai::tools {

// The list tools give at most this many clips.
inline constexpr size_t kMaxListedClips = 5000;

json::Value project_summary(std::string_view project, document::time::Rational playhead, uint64_t missing_media,
                            const document::Sequence& sequence);
ToolOutput app_status(const editor::tab::Editor& editor, std::optional<json::Value> current);
ToolOutput list_tracks(const document::Sequence& sequence);
ToolOutput list_clips(const document::Sequence& sequence);
ToolOutput list_markers(const document::Sequence& sequence);

}  // namespace tavel_app::ai::tools
