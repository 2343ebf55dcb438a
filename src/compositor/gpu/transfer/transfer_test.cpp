#include "compositor/gpu/transfer/transfer.h"

#include <bit>
#include <cmath>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

namespace compositor::gpu::transfer {
namespace {

const Route kRoutes[] = {Route::Software, Route::Instructions};

// Every half widens exactly and narrows back to itself (a signalling NaN comes back quiet), on
// both routes, and the routes agree bit for bit.
TEST(HalfFloat, AllHalvesRoundTripOnBothRoutes) {
    std::vector<uint16_t> halves(65536);
    for (uint32_t i = 0; i < 65536; ++i) halves[i] = uint16_t(i);
    std::vector<float> wide[2];
    std::vector<uint16_t> back[2];
    for (int r = 0; r < 2; ++r) {
        wide[r].resize(65536);
        back[r].resize(65536);
        widen(halves, wide[r], kRoutes[r]);
        narrow(wide[r], back[r], kRoutes[r]);
    }
    for (uint32_t i = 0; i < 65536; ++i) {
        ASSERT_EQ(std::bit_cast<uint32_t>(wide[0][i]), std::bit_cast<uint32_t>(wide[1][i])) << std::hex << i;
        const bool nan = (i & 0x7c00u) == 0x7c00u && (i & 0x3ffu) != 0;
        ASSERT_EQ(back[0][i], nan ? uint16_t(i | 0x200u) : uint16_t(i)) << std::hex << i;
        ASSERT_EQ(back[1][i], back[0][i]) << std::hex << i;
    }
    // Subnormals are widened to their exact value.
    EXPECT_EQ(wide[0][0x0001], std::ldexp(1.0f, -24));
    EXPECT_EQ(wide[0][0x03ff], std::ldexp(1023.0f, -24));
    EXPECT_EQ(std::bit_cast<uint32_t>(wide[0][0x8000]), 0x80000000u);
    EXPECT_EQ(wide[0][0x7c00], std::numeric_limits<float>::infinity());
    EXPECT_EQ(std::bit_cast<uint32_t>(wide[0][0x7d01]), 0x7fc00000u | (0x101u << 13));  // quiet, payload kept
}

TEST(HalfFloat, NarrowingRoundsToNearestEven) {
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        float value;
        uint16_t half;
    } cases[] = {
        {1.0f, 0x3c00},
        {1.0f + std::ldexp(1.0f, -11), 0x3c00},         // tie between 1 and the next half: even
        {1.0f + 3 * std::ldexp(1.0f, -11), 0x3c02},     // tie: the even neighbour above
        {1.0f + std::ldexp(1.0f, -11) + std::ldexp(1.0f, -20), 0x3c01},  // just past the tie
        {65504.0f, 0x7bff},
        {65519.996f, 0x7bff},
        {65520.0f, 0x7c00},                             // tie with the next step overflows
        {1e10f, 0x7c00},
        {-1e10f, 0xfc00},
        {inf, 0x7c00},
        {-0.0f, 0x8000},
        {std::ldexp(1.0f, -14), 0x0400},                // smallest normal
        {std::ldexp(1.0f, -24), 0x0001},                // smallest subnormal
        {std::ldexp(1.0f, -25), 0x0000},                // tie with zero: even
        {std::ldexp(1.5f, -25), 0x0001},
        {std::ldexp(3.0f, -25), 0x0002},                // 1.5 units: tie to even 2
        {std::ldexp(1.0f, -30), 0x0000},
        {-std::ldexp(1.0f, -24), 0x8001},
        {std::ldexp(2047.0f, -25), 0x0400},             // rounds up out of the subnormals
        {std::bit_cast<float>(0x7f800001u), 0x7e00},               // signalling NaN with a low payload: quiet
        {std::bit_cast<float>(0xffc02000u), 0xfe01},
    };
    for (Route route : kRoutes) {
        for (const Case& c : cases) {
            uint16_t out = 0;
            narrow(std::span(&c.value, 1), std::span(&out, 1), route);
            EXPECT_EQ(out, c.half) << std::hex << std::bit_cast<uint32_t>(c.value) << " route " << int(route);
        }
    }
}

// The software route matches the instructions over a spread of single floats of every exponent.
TEST(HalfFloat, SoftwareNarrowingMatchesTheInstructions) {
    if (!has_f16c()) GTEST_SKIP() << "this processor has no half conversion instructions";
    std::vector<float> values;
    for (uint64_t b = 0; b <= 0xffffffffull; b += 4093) values.push_back(std::bit_cast<float>(uint32_t(b)));
    std::vector<uint16_t> soft(values.size()), hard(values.size());
    narrow(values, soft, Route::Software);
    narrow(values, hard, Route::Instructions);
    for (size_t i = 0; i < values.size(); ++i) {
        ASSERT_EQ(soft[i], hard[i]) << std::hex << std::bit_cast<uint32_t>(values[i]);
    }
}

TEST(ReadbackPlan, BandsFitTheStagingCap) {
    struct Case {
        uint32_t width;
        uint64_t rows;
        uint64_t max_buffer;
        ReadbackPlan plan;
    } cases[] = {
        {1920, 1080, 256ull << 20, {15360, 1080, 1, 1080ull * 15360}},
        {33, 10, 256ull << 20, {512, 10, 1, 5120}},
        {16384, 16384, 256ull << 20, {131072, 512, 32, 512ull * 131072}},
        {1, 1, 256ull << 20, {256, 1, 1, 256}},
        {16384, 100, 65536, {131072, 1, 100, 131072}},  // a row beyond the cap: one row a band
        {1920, 1080, 1 << 20, {15360, 68, 16, 68ull * 15360}},  // a device with smaller buffers
    };
    for (const Case& c : cases) {
        ReadbackPlan p = plan_readback(c.width, c.rows, c.max_buffer);
        EXPECT_EQ(p.row_pitch, c.plan.row_pitch) << c.width;
        EXPECT_EQ(p.rows_per_piece, c.plan.rows_per_piece) << c.width;
        EXPECT_EQ(p.pieces, c.plan.pieces) << c.width;
        EXPECT_EQ(p.buffer_size, c.plan.buffer_size) << c.width;
    }
}

}  // namespace
}  // namespace compositor::gpu::transfer
