#include "shell/app/unscramble.h"

#include <gtest/gtest.h>

namespace shell {
namespace {

const unsigned char* bytes(const std::string& s) { return reinterpret_cast<const unsigned char*>(s.data()); }

TEST(Unscramble, IsItsOwnInverseAndStepsOncePerByte) {
    const std::string text = "https://updates.example/feed?x=1 — ü";
    const std::string scrambled = unscramble(bytes(text), text.size(), 0x1234'5678'9abc'def0ull);
    EXPECT_NE(scrambled, text);
    EXPECT_EQ(unscramble(bytes(scrambled), scrambled.size(), 0x1234'5678'9abc'def0ull), text);
    EXPECT_EQ(unscramble_text(bytes(scrambled), scrambled.size(), 0x1234'5678'9abc'def0ull), text);

    // The seed is advanced before the first byte: xorshift64* from 1 gives 0x47 first.
    const unsigned char zero = 0;
    EXPECT_EQ(static_cast<unsigned char>(unscramble(&zero, 1, 1)[0]), 0x47);
    EXPECT_EQ(unscramble(nullptr, 0, 1), "");
}

TEST(Unscramble, TheWrongSeedGivesNoText) {
    const std::string text = "libsomething.so.1";
    const std::string scrambled = unscramble(bytes(text), text.size(), 99);
    // Some wrong seed among a few turns the bytes into something that is not UTF-8.
    bool refused = false;
    for (std::uint64_t seed = 100; seed < 110 && !refused; ++seed)
        refused = unscramble_text(bytes(scrambled), scrambled.size(), seed).empty();
    EXPECT_TRUE(refused);
}

}  // namespace
}  // namespace shell
