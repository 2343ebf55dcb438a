/*
 * Wraps the BLAKE3 library's incremental hasher, kept behind a pointer so that users of the header
 * need not include the library.
 */
#include "hash/blake3.h"

#include <blake3.h>

namespace hash {

struct Blake3::State {
    blake3_hasher hasher;
};

Blake3::Blake3() : state_(std::make_unique<State>()) { blake3_hasher_init(&state_->hasher); }
Blake3::~Blake3() = default;
// Copies the hasher itself, so both objects can go on from the same prefix independently.
Blake3::Blake3(const Blake3& other) : state_(std::make_unique<State>(*other.state_)) {}
Blake3& Blake3::operator=(const Blake3& other) {
    if (this != &other) *state_ = *other.state_;
    return *this;
}
// A moved-from hasher has no state: only destroy it or move-assign to it.
Blake3::Blake3(Blake3&&) noexcept = default;
Blake3& Blake3::operator=(Blake3&&) noexcept = default;

Blake3& Blake3::update(std::span<const uint8_t> bytes) {
    blake3_hasher_update(&state_->hasher, bytes.data(), bytes.size());
    return *this;
}

Blake3& Blake3::update(std::string_view bytes) {
    blake3_hasher_update(&state_->hasher, bytes.data(), bytes.size());
    return *this;
}

// Leaves the hasher unchanged, so feeding may continue afterwards.
Digest Blake3::finalize() const {
    Digest out{};
    blake3_hasher_finalize(&state_->hasher, out.data(), out.size());
    return out;
}

Digest blake3(std::span<const uint8_t> bytes) { return Blake3().update(bytes).finalize(); }
Digest blake3(std::string_view bytes) { return Blake3().update(bytes).finalize(); }

std::string to_hex(const Digest& digest) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string out(64, '0');
    for (size_t i = 0; i < digest.size(); ++i) {
        // High half first: byte 175 gives 10 and 15, written "af".
        out[2 * i] = kDigits[digest[i] >> 4];
        out[2 * i + 1] = kDigits[digest[i] & 15];
    }
    return out;
}

}  // namespace hash
