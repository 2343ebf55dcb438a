#include "json/block.h"

#include <algorithm>
#include <new>

namespace json::detail {

namespace {

using Chunk = ParseArena::Chunk;

constexpr std::size_t kPrefix = sizeof(Chunk*);
constexpr std::size_t kMinChunk = 1 << 10;
constexpr std::size_t kMaxChunk = 1 << 20;
// A chunk's count starts this high while its arena still carves from it, so blocks freed during
// the parse can never bring it to zero; retiring the chunk trades the bias for the blocks carved.
constexpr std::int64_t kBias = std::int64_t{1} << 62;

thread_local ParseArena* active = nullptr;

void release(Chunk* chunk, std::int64_t by) noexcept {
    if (chunk->refs.fetch_sub(by, std::memory_order_acq_rel) == by) {
        chunk->~Chunk();
        ::operator delete(chunk);
    }
}

}  // namespace

void* allocate_block(std::size_t bytes) {
    if (active != nullptr) {
        if (void* p = active->allocate(bytes))
            return p;
    }
    auto** base = static_cast<Chunk**>(::operator new(bytes + kPrefix));
    *base = nullptr;
    return base + 1;
}

void free_block(void* block) noexcept {
    Chunk** prefix = static_cast<Chunk**>(block) - 1;
    if (*prefix == nullptr) {
        ::operator delete(prefix);
        return;
    }
    release(*prefix, 1);
}

ParseArena::ParseArena(std::size_t expected_bytes) noexcept
    // A parsed tree takes several times the bytes of its text (a member's key and value take 48).
    : chunk_bytes_(std::clamp(expected_bytes * 6, kMinChunk, kMaxChunk)), outer_(active) {
    active = this;
}

ParseArena::~ParseArena() {
    retire();
    active = outer_;
}

void* ParseArena::allocate(std::size_t bytes) {
    const std::size_t need = (bytes + kPrefix + 7) & ~std::size_t{7};
    if (need > chunk_bytes_ / 4)
        return nullptr;
    if (static_cast<std::size_t>(end_ - next_) < need) {
        retire();
        void* memory = ::operator new(chunk_bytes_);
        chunk_ = new (memory) Chunk{kBias};
        next_ = static_cast<char*>(memory) + ((sizeof(Chunk) + 7) & ~std::size_t{7});
        end_ = static_cast<char*>(memory) + chunk_bytes_;
        chunk_bytes_ = kMaxChunk;
    }
    auto** prefix = reinterpret_cast<Chunk**>(next_);
    *prefix = chunk_;
    next_ += need;
    ++carved_;
    return prefix + 1;
}

void ParseArena::retire() noexcept {
    if (chunk_ == nullptr)
        return;
    release(chunk_, kBias - carved_);
    chunk_ = nullptr;
    next_ = end_ = nullptr;
    carved_ = 0;
}

}  // namespace json::detail
