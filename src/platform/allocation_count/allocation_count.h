#pragma once

// Linking this module replaces operator new and delete for the whole program with versions that
// count each call; the counts only ever rise.
namespace platform::allocation_count {

long allocations();
long frees();

}  // namespace platform::allocation_count
