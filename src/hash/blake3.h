#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace hash {

using Digest = std::array<uint8_t, 32>;

// Incremental BLAKE3 (the default 32-byte output). Feed any number of spans, then finish; the
// hasher may be finished more than once and fed further between.
class Blake3 {
public:
    Blake3();
    ~Blake3();
    Blake3(const Blake3& other);
    Blake3& operator=(const Blake3& other);
    Blake3(Blake3&&) noexcept;
    Blake3& operator=(Blake3&&) noexcept;

    Blake3& update(std::span<const uint8_t> bytes);
    Blake3& update(std::string_view bytes);
    Digest finalize() const;

private:
    struct State;
    std::unique_ptr<State> state_;
};

Digest blake3(std::span<const uint8_t> bytes);
Digest blake3(std::string_view bytes);

// The digest of head followed by body, the same as blake3() of the two joined, with the chunks
// hashed on all threads: for large inputs (a frame's pixels) without copying the body.
Digest blake3_parallel(std::span<const uint8_t> head, std::span<const uint8_t> body);

// The same digest built from its tree in two steps, so that the body can be hashed piece by
// piece as it is written, while the bytes are still in the processor's caches: hash_within for
// ranges of body bytes once they are final (from any threads at once, for ranges that share no byte),
// then finish for the chunks no range held whole and the joining of the tree.
class Blake3Tree {
public:
    Blake3Tree(std::span<const uint8_t> head, std::span<const uint8_t> body);

    // Hashes the chunks whose bytes lie wholly within body bytes [begin, end); the chunks that
    // hold head bytes count as starting at body byte 0.
    void hash_within(size_t begin, size_t end);
    Digest finish();

private:
    void hash_chunks(size_t first, size_t last);

    std::span<const uint8_t> head_;
    std::span<const uint8_t> body_;
    size_t chunks_ = 0;
    size_t joined_chunks_ = 0;
    std::vector<uint8_t> joined_;
    std::vector<uint8_t> cvs_;
    std::vector<uint8_t> done_;
};

// The 64 lower-case hex digits of a digest.
std::string to_hex(const Digest& digest);

}  // namespace hash
