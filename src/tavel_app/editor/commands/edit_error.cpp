/*
 * Turns a refusal into its message by using the enum value as an index into a table of catalogue
 * entries.
 */
#include "tavel_app/editor/commands/edit_error.h"

#include <array>
#include <cstddef>

#include "l10n/catalogue.h"

namespace tavel_app::editor::commands {
namespace {

using l10n::EditorText;

// The order must follow the values of EditError: track_locked is 2, so TrackLocked stands third.
constexpr std::array<EditorText, 10> kMessages = {
    EditorText::NoClipAtPlayhead, EditorText::NoCutNearPlayhead,     EditorText::TrackLocked,
    EditorText::NoRoom,           EditorText::PlayheadNotInsideClip, EditorText::SelectVideoClip,
    EditorText::SetInAndOut,      EditorText::OpenSourceFile,        EditorText::NothingToChange,
    EditorText::ClipMediaMissing,
};

}  // namespace

std::string_view edit_error_text(EditError error) {
    auto index = static_cast<size_t>(error);
    // Catches ok, which is 255, and any other byte from 10 up.
    if (index >= kMessages.size())
        return {};
    return l10n::text(kMessages[index]);
}

}  // namespace tavel_app::editor::commands
