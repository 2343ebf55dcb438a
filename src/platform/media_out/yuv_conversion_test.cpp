/*
 * Checks that conversion on several threads writes the same bytes as on one, and that a zero width
 * or height gives no converter. The main test crosses four sizes with three thread counts and
 * three pictures. Each run fills fresh planes, and whole vectors are compared, so a difference in
 * the padding past a row's end fails as well.
 */
#include "platform/media_out/yuv_conversion.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace platform::media_out {
namespace {

struct Planes {
    std::vector<uint8_t> y, u, v;
    int strides[3];
};

// Strides wider than the rows, with bytes that must stay as they are past each row's end.
Planes converted(YuvConversion& c, const std::vector<uint8_t>& bgra, int width, int height) {
    // Odd sizes round up: 333 × 101 has chroma planes of 167 × 51.
    const int chroma_w = (width + 1) / 2, chroma_h = (height + 1) / 2;
    Planes p{std::vector<uint8_t>(size_t(width + 32) * height, 0xA5),
             std::vector<uint8_t>(size_t(chroma_w + 16) * chroma_h, 0xA5),
             std::vector<uint8_t>(size_t(chroma_w + 16) * chroma_h, 0xA5),
             {width + 32, chroma_w + 16, chroma_w + 16}};
    uint8_t* const planes[3] = {p.y.data(), p.u.data(), p.v.data()};
    EXPECT_EQ(c.convert(bgra.data(), planes, p.strides), 0);
    return p;
}

TEST(YuvConversion, ThreadsGiveTheBytesOfOneConversion) {
    std::mt19937 random(27);
    struct Size {
        int width, height;
    };
    // The second size is odd both ways; the last two have fewer rows than the 7 or 8 threads asked
    // for.
    for (const Size size : {Size{1920, 1080}, Size{333, 101}, Size{64, 3}, Size{2, 2}}) {
        const size_t bytes = size_t(size.width) * size.height * 4;
        // Noise, then rows flipping between black and white (the chroma filter reaches across
        // band edges), then one colour with a bright line every 68 rows.
        std::vector<std::vector<uint8_t>> pictures(3, std::vector<uint8_t>(bytes));
        for (auto& b : pictures[0])
            b = static_cast<uint8_t>(random());
        for (size_t i = 0; i < bytes; ++i) {
            const size_t row = i / (size_t(size.width) * 4);
            // Even rows get 255 in blue, red and alpha and 0 in green, odd rows the reverse, so
            // chroma changes with every row too.
            pictures[1][i] = (row % 2 == 0) != (i % 4 == 1) ? 255 : 0;
            // Rows 0, 68, 136 and so on are 250 throughout; the others repeat 40, 70, 100, 130.
            pictures[2][i] = row % 68 == 0 ? 250 : static_cast<uint8_t>(40 + 30 * (i % 4));
        }
        auto whole = YuvConversion::create(size.width, size.height, 1);
        ASSERT_TRUE(whole);
        for (const int threads : {2, 7, 8}) {
            auto banded = YuvConversion::create(size.width, size.height, threads);
            ASSERT_TRUE(banded);
            for (size_t k = 0; k < pictures.size(); ++k) {
                const Planes a = converted(*whole, pictures[k], size.width, size.height);
                const Planes b = converted(*banded, pictures[k], size.width, size.height);
                EXPECT_TRUE(a.y == b.y && a.u == b.u && a.v == b.v)
                    << size.width << " x " << size.height << ", " << threads << " threads, picture " << k;
            }
        }
    }
}

TEST(YuvConversion, RefusesSizesTheLibraryCannotTake) {
    // Both calls end at create()'s own size check, before a context is allocated.
    EXPECT_FALSE(YuvConversion::create(0, 1080, 8));
    EXPECT_FALSE(YuvConversion::create(1920, 0, 8));
}

}  // namespace
}  // namespace platform::media_out
