#pragma once

// Internal to the json module: the blocks that hold the containers and long texts of values.
//
// A parse builds thousands of small containers that are read once and dropped together. While a
// ParseArena is active on a thread, blocks come from its chunks by bumping a pointer; a chunk goes
// back to the system when the last block carved from it is freed, whichever thread frees it, so a
// value taken out of a parsed tree stays valid as long as it lives. Outside a parse, blocks come
// from the heap. Every block starts after a word naming its chunk (null for a heap block), so
// freeing never needs to know where a block came from.
#include <atomic>
#include <cstddef>
#include <cstdint>

namespace json::detail {

void* allocate_block(std::size_t bytes);
void free_block(void* block) noexcept;

class ParseArena {
  public:
    // expected_bytes: the size of the text about to be parsed; the first chunk is sized from it.
    explicit ParseArena(std::size_t expected_bytes) noexcept;
    ~ParseArena();
    ParseArena(const ParseArena&) = delete;
    ParseArena& operator=(const ParseArena&) = delete;

    // Null when the block is better taken from the heap (larger than a chunk holds well).
    void* allocate(std::size_t bytes);

    struct Chunk {
        std::atomic<std::int64_t> refs;
    };

  private:
    void retire() noexcept;

    Chunk* chunk_ = nullptr;
    char* next_ = nullptr;
    char* end_ = nullptr;
    std::int64_t carved_ = 0;
    std::size_t chunk_bytes_;
    ParseArena* outer_;
};

}  // namespace json::detail
