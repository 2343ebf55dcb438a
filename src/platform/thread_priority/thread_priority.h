#pragma once

namespace platform::thread_priority {

// Lowers the calling thread's scheduling priority a step below where it stands, for good: where
// processors are short, the program's threads of higher priority run first and this one takes
// the time left. Threads it starts afterwards inherit the lower priority, and a thread started
// by a lowered one can step lower still, to the lowest there is. Lowering is never refused on
// Linux; if the system does refuse, the thread simply keeps its priority.
void lower_this_thread();

// How far one call of lower_this_thread lowers a thread, as a Linux nice value.
inline constexpr int kLoweredBy = 10;

}  // namespace platform::thread_priority
