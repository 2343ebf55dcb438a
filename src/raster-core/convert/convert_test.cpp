#include <bit>
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "raster-core/convert/content_hash.h"
#include "raster-core/convert/srgb.h"

namespace raster_core::convert {
namespace {

using frame::LinearFrame;

LinearFrame frame_of(uint64_t w, uint64_t h, uint64_t channels, std::vector<float> pixels) {
    LinearFrame f;
    f.width = w;
    f.height = h;
    f.channels = channels;
    f.pixels = std::move(pixels);
    return f;
}

TEST(ContentHash, IsTheDigestOfTheSizeAndTheSampleBits) {
    // More samples than one staging piece, with a remainder.
    LinearFrame f = LinearFrame::zeroed(33, 40, 4);
    for (size_t i = 0; i < f.pixels.size(); ++i) {
        f.pixels[i] = static_cast<float>(i) * 0.001f - 1.0f;
    }
    std::vector<uint8_t> bytes;
    for (uint64_t v : {uint64_t{33}, uint64_t{40}, uint64_t{4}}) {
        for (int b = 0; b < 8; ++b) {
            bytes.push_back(static_cast<uint8_t>(v >> (8 * b)));
        }
    }
    for (float s : f.pixels) {
        uint32_t bits = std::bit_cast<uint32_t>(s);
        for (int b = 0; b < 4; ++b) {
            bytes.push_back(static_cast<uint8_t>(bits >> (8 * b)));
        }
    }
    const LinearFrame copy = f;
    auto hashed = content_hash(std::move(f));
    ASSERT_TRUE(hashed);
    EXPECT_EQ(hashed->content_hash, hash::blake3(bytes));
    EXPECT_EQ(*hashed->pixels, copy);
}

TEST(ContentHash, SignOfZeroMakesAnotherPicture) {
    auto plus = content_hash(frame_of(1, 1, 4, {0.0f, 0.0f, 0.0f, 0.0f}));
    auto minus = content_hash(frame_of(1, 1, 4, {-0.0f, 0.0f, 0.0f, 0.0f}));
    ASSERT_TRUE(plus && minus);
    EXPECT_NE(plus->content_hash, minus->content_hash);
}

TEST(ContentHash, RefusesOtherChannelCountsThenOversizeSides) {
    struct Case {
        uint64_t w, h, channels;
        const char* text;
    };
    for (const Case& c : {Case{3, 3, 1, "frames have four channels"},
                          Case{0, 1, 3, "frames have four channels"},
                          Case{16'385, 1, 4, "the picture is too large (16385 x 1 pixels)"},
                          Case{1, 16'385, 4, "the picture is too large (1 x 16385 pixels)"},
                          Case{0, 5, 4, "the picture is too large (0 x 5 pixels)"}}) {
        auto hashed = content_hash(frame_of(c.w, c.h, c.channels, {}));
        ASSERT_FALSE(hashed);
        EXPECT_EQ(to_string(hashed.error()), c.text);
    }
    EXPECT_EQ(content_hash(frame_of(16'385, 1, 4, {})).error(), FrameError::too_large(16'385, 1));
}

TEST(SrgbTable, EntriesFollowTheTwoSegments) {
    const auto& table = srgb_to_linear_table();
    EXPECT_EQ(table[0], 0.0f);
    EXPECT_EQ(table[255], 1.0f);
    EXPECT_EQ(table[10], 10.0f / 255.0f / 12.92f);
    EXPECT_EQ(table[128], std::pow((128.0f / 255.0f + 0.055f) / 1.055f, 2.4f));
    EXPECT_EQ(&table, &srgb_to_linear_table());
}

TEST(ToBgra8, StraightSrgbBytesInBlueGreenRedAlphaOrder) {
    struct Case {
        uint64_t channels;
        std::vector<float> pixels;
        std::vector<uint8_t> bytes;
    };
    const float nan = std::nanf("");
    for (const Case& c : {
             Case{4, {0, 0, 0, 0}, {0, 0, 0, 0}}, Case{4, {0.5f, 0.25f, 0.125f, 0.5f}, {137, 188, 255, 128}},
             Case{4, {3.0f, 2.0f, 0.5f, 0.5f}, {255, 255, 255, 128}},  // over-range light clips
             Case{4, {0.5f, 0.5f, 0.5f, 2.0f}, {188, 188, 188, 255}},  // alpha above 1 counts as 1
             Case{4, {nan, 0.5f, 1, nan}, {0, 0, 0, 0}},               // NaN alpha counts as 0
             Case{1, {0.5f}, {128, 128, 128, 255}},                    // shown as stored
             Case{1, {-1.0f, 7.0f}, {0, 0, 0, 255, 255, 255, 255, 255}},
             Case{4, {1, 1, 1, 1, 0.5f}, {255, 255, 255, 255}},  // a trailing partial pixel is ignored
         }) {
        LinearFrame f = frame_of(c.pixels.size() / c.channels, 1, c.channels, c.pixels);
        EXPECT_EQ(to_bgra8(f), c.bytes) << c.pixels[0];
    }
}

}  // namespace
}  // namespace raster_core::convert
