#pragma once

#include <cstdint>
#include <expected>
#include <string_view>

namespace tavel_app::editor::commands {

// The answer of every editing operation: one byte, `ok` for success and 0 to 9 for the refusals
// the user is told about. Operations that produce something answer std::expected<T, EditError>
// and never carry `ok` as their error.
enum class EditError : uint8_t {
    no_clip_at_playhead = 0,
    no_cut_near_playhead = 1,
    track_locked = 2,
    no_room = 3,
    playhead_not_in_clip = 4,
    no_video_clip_selected = 5,
    in_out_not_set = 6,
    no_source_open = 7,
    nothing_to_change = 8,
    media_missing = 9,
    ok = 255,
};

inline constexpr bool is_refusal(EditError e) {
    return e != EditError::ok;
}

// A step's answer as one byte. Steps run inside a track callback keep their outcome this way:
// GCC 12 cannot follow a std::expected<void, EditError> assigned there and warns that it may be
// read unset.
inline constexpr EditError outcome_of(const std::expected<void, EditError>& step) {
    return step ? EditError::ok : step.error();
}

// The refusal's message in the current interface language ("That track is locked. Unlock it
// first."); empty for `ok` and for a byte outside the ten refusals.
std::string_view edit_error_text(EditError error);

}  // namespace tavel_app::editor::commands
