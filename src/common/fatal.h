#pragma once

#include <source_location>
#include <string_view>

namespace common {

// Stops the program for a broken internal invariant. The text is fixed and names the invariant
// ("the current step is never spilled"); bad input never reaches here.
[[noreturn]] void fatal(std::string_view invariant, std::source_location where = std::source_location::current());

// Called by fatal before the program stops (the crash note); one hook per process.
using FatalHook = void (*)(std::string_view invariant, const std::source_location& where);
void set_fatal_hook(FatalHook hook);

}  // namespace common
