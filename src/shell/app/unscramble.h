#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace shell {

// XORs the bytes with the xorshift64* keystream started from the seed; the same call scrambles.
std::string unscramble(const unsigned char* bytes, std::size_t length, std::uint64_t seed);

// unscramble, then the result only when it is valid UTF-8 (else empty).
std::string unscramble_text(const unsigned char* bytes, std::size_t length, std::uint64_t seed);

// One step of the keystream: advances the state and returns the byte it gives.
inline unsigned char keystream_byte(std::uint64_t& state) {
    state ^= state >> 12;
    state ^= state << 25;
    state ^= state >> 27;
    return static_cast<unsigned char>((state * 0x2545F4914F6CDD1Dull) >> 56);
}

}  // namespace shell
