#pragma once

#include <tbb/task_arena.h>

namespace platform::test_tools {

// The priority of the task arena the calling thread's parallel work goes to: normal outside any.
inline tbb::task_arena::priority arena_priority_here() {
    struct Attached : tbb::task_arena {
        Attached() : tbb::task_arena(tbb::task_arena::attach()) {}
        priority level() const { return my_priority; }
    };
    return Attached().level();
}

}  // namespace platform::test_tools
