#pragma once

#include <cstddef>
#include <cstdint>

namespace l10n {

// The texts of the assistant connection, in the order of every language's table in
// assistant_catalogue.cpp. New texts go at the end, just before kCount.
enum class AssistantText : uint16_t {
    Title,  // "VO Duzuduv"
    TurnOnForSession,  // "Turn On for This Session"
    TurnOff,  // "Turn Off VO Duzuduv"
    SettingsEllipsis,  // "VO Duzuduv Settings…"
    ApprovalHeading,  // "{client} wants to do this"
    ApprovalDocument,  // "Document: {name}"
    ApprovalUndoNote,  // "You can undo this afterwards with Undo."
    ApprovalMore,  // "and {count} more"
    AllowOnce,  // "Allow Once"
    AllowForSession,  // "Allow for This Session"
    DontAllow,  // "Don’t Allow"

    kCount
};

inline constexpr size_t kAssistantTextCount = static_cast<size_t>(AssistantText::kCount);

}  // namespace l10n
