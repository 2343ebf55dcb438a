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

    kCount
};

inline constexpr size_t kAssistantTextCount = static_cast<size_t>(AssistantText::kCount);

}  // namespace l10n
