#pragma once

namespace platform::thread_priority {

// Lowers the calling thread's scheduling priority below normal, for good: where processors are
// short, the program's threads of normal priority run first and this one takes the time left.
// Threads it starts afterwards inherit the lower priority. Lowering is never refused on Linux; if
// the system does refuse, the thread simply keeps its priority.
void lower_this_thread();

// How far below normal lower_this_thread puts a thread, as a Linux nice value.
inline constexpr int kLoweredBy = 10;

}  // namespace platform::thread_priority
