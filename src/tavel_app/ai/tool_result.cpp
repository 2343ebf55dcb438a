/*
 * Translates error codes to their wire texts and back through one table, so both directions agree.
 */
#include "tavel_app/ai/tool_result.h"

#include <array>

namespace tavel_app::ai {
namespace {

// Indexed by the enum's value, so the order must match ToolErrorCode: NoDocument is 4 and finds
// "no_document".
constexpr std::array<std::string_view, 13> kCodeTexts = {
    "denied",    "expired",  "busy",         "off",       "no_document", "restricted", "invalid_arguments",
    "unknown_tool", "not_found", "rate_limited", "too_large", "cancelled",   "failed",
};

}  // namespace

std::string_view code_text(ToolErrorCode code) { return kCodeTexts[static_cast<std::size_t>(code)]; }

std::optional<ToolErrorCode> code_from_text(std::string_view text) {
    for (std::size_t i = 0; i < kCodeTexts.size(); ++i)
        if (kCodeTexts[i] == text)
            return static_cast<ToolErrorCode>(i);
    return std::nullopt;
}

}  // namespace tavel_app::ai
