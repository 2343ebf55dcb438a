/*
 * Replaces the global allocation functions with malloc and free, keeping one atomic tally of
 * requests and one of released non-null pointers. The array forms go through the same code as the
 * single-object forms, so a new[] counts once.
 */
#include "platform/allocation_count/allocation_count.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {
std::atomic<long> g_allocations{0};
std::atomic<long> g_frees{0};

void release(void* p) noexcept {
    // Deleting null is legal and releases nothing, so it must not raise the count.
    if (p)
        ++g_frees;
    std::free(p);
}
}  // namespace

namespace platform::allocation_count {
long allocations() { return g_allocations.load(); }
long frees() { return g_frees.load(); }
}  // namespace platform::allocation_count

void* operator new(std::size_t size) {
    ++g_allocations;
    // malloc(0) may return null, which would look like exhaustion here; one byte gives an empty
    // request a real pointer.
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    ++g_allocations;
    return std::malloc(size ? size : 1);
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept { return operator new(size, tag); }
void operator delete(void* p) noexcept { release(p); }
void operator delete(void* p, std::size_t) noexcept { release(p); }
void operator delete[](void* p) noexcept { release(p); }
void operator delete[](void* p, std::size_t) noexcept { release(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { release(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { release(p); }
