#pragma once

#include <cstdint>

namespace tavel_app::editor::commands {

// The ids an operation hands out, counted on a copy of the project's next_id (the highest id given
// so far). The operation stores `last` back into next_id only when it succeeds, so a refused edit
// uses up no ids.
struct IdCounter {
    uint64_t last = 0;

    uint64_t fresh() { return ++last; }
};

}  // namespace tavel_app::editor::commands
