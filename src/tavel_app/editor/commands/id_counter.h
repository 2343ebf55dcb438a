#pragma once

#include <cstdint>
#include <expected>

#include "tavel_app/editor/commands/edit_error.h"

namespace tavel_app::editor::commands {

// The largest id a document may hold: its reader refuses a project with a larger one, so an edit
// that handed one out would leave a project that cannot be opened again.
inline constexpr uint64_t kLargestId = 9'223'372'036'854'775'806ULL;

// The ids an operation hands out, counted on a copy of the project's next_id (the highest id given
// so far). The operation stores `last` back into next_id only when it succeeds, so a refused edit
// uses up no ids.
struct IdCounter {
    uint64_t last = 0;

    // The next id, or no_room once kLargestId has been handed out: the counter never wraps round to
    // ids in use, and an edit that cannot have its id cannot go on as if it had one.
    [[nodiscard]] std::expected<uint64_t, EditError> fresh() {
        if (last >= kLargestId)
            return std::unexpected(EditError::no_room);
        return ++last;
    }
};

}  // namespace tavel_app::editor::commands
