#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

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

// The 64 lower-case hex digits of a digest.
std::string to_hex(const Digest& digest);

}  // namespace hash
