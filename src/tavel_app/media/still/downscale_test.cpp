/*
 * Tests the choice of a whole shrink factor and the row-by-row averaging that applies it. The
 * factor cases pin down the limits on side and area, while the reducer cases push rows by hand and
 * compare the entire output buffer, starting from an empty vector or from one sized beforehand.
 */
#include "tavel_app/media/still/downscale.h"

#include <gtest/gtest.h>

namespace tavel_app::media::still {
namespace {

TEST(Downscale, FactorFitsBothBounds) {
    StillLimits limits;
    EXPECT_EQ(decoding_factor(16384, 8544, limits), 1u);
    EXPECT_EQ(decoding_factor(16385, 10, limits), 2u);
    EXPECT_EQ(decoding_factor(16384, 16384, limits), 2u);  // 268 million pixels: halved
    // At 25 each side is 12000, or 144 million pixels, still too many; 26 gives 11539 × 11539,
    // about 133 million.
    EXPECT_EQ(decoding_factor(300000, 300000, limits), 26u);
    EXPECT_EQ(decoding_factor(300000, 1, limits), 19u);
    for (uint32_t w : {16385u, 40000u, 65535u, 300000u}) {
        for (uint32_t h : {1u, 9000u, 65535u, 300000u}) {
            uint32_t f = decoding_factor(w, h, limits);
            EXPECT_TRUE(fits_decoded(reduced_side(w, f), reduced_side(h, f), limits)) << w << " " << h;
            // The next smaller factor must fail, which proves f is the smallest; f > 1 keeps a
            // zero factor out of reduced_side.
            EXPECT_FALSE(f > 1 && fits_decoded(reduced_side(w, f - 1), reduced_side(h, f - 1), limits))
                << w << " " << h;
        }
    }
}

TEST(Downscale, AveragesBlocksWithPartialEdges) {
    // A 5 × 3 picture with two channels, shrunk by 2 into 3 × 2; edge blocks average fewer samples.
    std::vector<uint8_t> rows[3] = {
        {0, 100, 2, 100, 4, 100, 6, 100, 9, 100},
        {10, 0, 12, 0, 14, 0, 16, 0, 19, 0},
        {20, 50, 22, 50, 24, 50, 26, 50, 29, 50},
    };
    std::vector<uint8_t> out;
    RowReducer<uint8_t> r(5, 3, 2, 2, out, 2, 0);
    EXPECT_EQ(r.out_width(), 3u);
    EXPECT_EQ(r.out_height(), 2u);
    for (auto& row : rows) {
        EXPECT_FALSE(r.complete());
        r.push_row(row.data());
    }
    EXPECT_TRUE(r.complete());
    r.push_row(rows[0].data());  // beyond the height: ignored
    // (0+2+10+12)/4 = 6, (4+6+14+16)/4 = 10, (9+19)/2 = 14; bottom band: (20+22)/2 = 21, 25, 29.
    EXPECT_EQ(out, (std::vector<uint8_t>{6, 50, 10, 50, 14, 50, 21, 50, 25, 50, 29, 50}));
}

TEST(Downscale, WritesOneChannelOfAnInterleavedPicture) {
    // The -1 fill shows whether samples of the other channel were touched.
    std::vector<float> out(2 * 1 * 3, -1.0f);
    float row[] = {1.0f, 3.0f, 5.0f};
    RowReducer<float> copy(3, 1, 1, 1, out, 2, 1);  // written in place
    copy.push_row(row);
    EXPECT_EQ(out, (std::vector<float>{-1, 1, -1, 3, -1, 5}));

    std::vector<uint16_t> half(2 * 3, 0);
    uint16_t wide[] = {65535, 65534, 1, 0};
    RowReducer<uint16_t> shrink(4, 1, 1, 2, half, 3, 2);
    shrink.push_row(wide);
    // 65534.5 becomes 65535 and 0.5 becomes 1.
    EXPECT_EQ(half, (std::vector<uint16_t>{0, 0, 65535, 0, 0, 1}));  // rounded to nearest
}

}  // namespace
}  // namespace tavel_app::media::still
