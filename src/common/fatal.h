#pragma once

#include <string_view>

namespace common {

// Stops the program for a broken internal invariant. The text is fixed and names the invariant
// ("the current step is never spilled"); bad input never reaches here.
[[noreturn]] void fatal(std::string_view invariant);

}  // namespace common
