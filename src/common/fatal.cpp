/*
 * Keeps one process-wide hook and, on a broken invariant, runs it before writing the text to
 * stderr and aborting.
 */
#include "common/fatal.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>

namespace common {
namespace {

std::atomic<FatalHook> g_hook{nullptr};

}  // namespace

// The release store pairs with the acquire load in fatal, so data written before the hook was set
// is visible when it runs.
void set_fatal_hook(FatalHook hook) { g_hook.store(hook, std::memory_order_release); }

void fatal(std::string_view invariant, std::source_location where) {
    if (FatalHook hook = g_hook.load(std::memory_order_acquire))
        hook(invariant, where);
    // A string_view need not end in a null character, so its length is passed as the precision.
    std::fprintf(stderr, "fatal: %.*s\n", static_cast<int>(invariant.size()), invariant.data());
    std::fflush(stderr);
    std::abort();
}

}  // namespace common
