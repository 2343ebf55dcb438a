#pragma once

#include <cstdint>

namespace tavel_app::editor::commands {

// The largest id a document may hold: its reader refuses a project with a larger one, so an edit
// that handed one out would leave a project that cannot be opened again.
inline constexpr uint64_t kLargestId = 9'223'372'036'854'775'806ULL;

// The ids an operation hands out, counted on a copy of the project's next_id (the highest id given
// so far). The operation stores `last` back into next_id only when it succeeds, so a refused edit
// uses up no ids.
struct IdCounter {
    uint64_t last = 0;
    // Set when an id past kLargestId was asked for (the counter never wraps round to ids in use);
    // the edit is then refused whatever else it answers, as edit_active_sequence does.
    bool exhausted = false;

    uint64_t fresh() {
        if (last >= kLargestId) {
            exhausted = true;
            return last;
        }
        return ++last;
    }
};

}  // namespace tavel_app::editor::commands
