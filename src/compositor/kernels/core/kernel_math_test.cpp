#include "compositor/kernels/core/kernel_math.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <limits>
#include <utility>
#include <vector>

#include "compositor/kernels/core/kernel_testing.h"
#include "raster-core/blend/blend.h"

#include <gtest/gtest.h>

namespace compositor::kernels::core {
namespace {

TEST(KernelMath, HashValuesAreExact) {
    struct Case {
        std::int32_t x, y;
        std::uint32_t seed;
        double want;
    };
    for (const Case& c : {Case{0, 0, 0, 0.0}, Case{1, 0, 0, 0.1264498233795166015625},
                          Case{0, 1, 0, 0.274665653705596923828125}, Case{1, 2, 3, 0.979349792003631591796875},
                          Case{-1, -1, 7, 0.71401560306549072265625}}) {
        EXPECT_EQ(static_cast<double>(hash01(c.x, c.y, c.seed)), c.want) << c.x << "," << c.y << "," << c.seed;
    }
}

// The noise's hash is the blend modes' hash01, bit for bit.
TEST(KernelMath, HashIsTheBlendModesHash) {
    const std::int32_t edges[] = {std::numeric_limits<std::int32_t>::min(), -65537, -1, 0, 1, 977, 1 << 20,
                                  std::numeric_limits<std::int32_t>::max()};
    for (const std::int32_t x : edges) {
        for (const std::int32_t y : edges) {
            for (const std::uint32_t seed : {0u, 5u, 0xA5A55A5Au, 0xFFFFFFFFu}) {
                EXPECT_EQ(std::bit_cast<std::uint32_t>(hash01(x, y, seed)),
                          std::bit_cast<std::uint32_t>(raster_core::blend::hash01(x, y, seed)))
                    << x << "," << y << "," << seed;
            }
        }
    }
    for (std::int32_t y = -40; y < 40; ++y) {
        for (std::int32_t x = -40; x < 40; ++x) {
            ASSERT_EQ(hash01(x * 7919, y * 131, 3), raster_core::blend::hash01(x * 7919, y * 131, 3))
                << x << "," << y;
        }
    }
}

TEST(KernelMath, NoiseMeetsTheHashAtCornersAndSeedsAtWholeSteps) {
    EXPECT_EQ(vnoise(0, 0, 0), 0.0f);
    EXPECT_EQ(vnoise(1, 2, 3), hash01(1, 2, 3));
    EXPECT_EQ(vnoise(-1, -1, 7), hash01(-1, -1, 7));
    EXPECT_EQ(evolving(0.3f, 0.7f, 5, 2), vnoise(0.3f, 0.7f, 5 + 7919 * 2));
    EXPECT_EQ(evolving(0.3f, 0.7f, 5, -1), vnoise(0.3f, 0.7f, 5u - 7919u));
    // The corner after the largest coordinate wraps instead of overflowing.
    EXPECT_GE(vnoise(3e9f, 3e9f, 1), 0.0f);
    EXPECT_EQ(fractal(0.4f, 0.6f, 9, 0.5f, 0), fractal(0.4f, 0.6f, 9, 0.5f, 1));
    EXPECT_EQ(fractal(0.4f, 0.6f, 9, 0.5f, 20), fractal(0.4f, 0.6f, 9, 0.5f, 10));
    EXPECT_NE(fractal(0.4f, 0.6f, 9, 0.5f, 2), fractal(0.4f, 0.6f, 9, 0.5f, 1));
}

// A row's noise, eight points at a time, is the noise of each point bit for bit: across cells and
// their wrapping ends, at huge, infinite and not-a-number positions, for any octaves and evolution;
// and along rows of pixels whose lattice corners are shared (rising, with odd points among them,
// falling, next to the last column), whatever the row's ends are.
TEST(KernelMath, RowNoiseIsEachPointsNoise) {
    const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
    std::vector<std::vector<float>> rows(5);
    for (int i = 0; i < 203; ++i)
        rows[0].push_back(static_cast<float>(i) * 0.37f - 30.0f);
    for (const float x : {2147483520.0f, 2147483648.0f, -2147483648.0f, -3e9f, 1e30f, -1e30f, inf, -inf, nan, -0.0f,
                          16777216.5f})
        rows[0].push_back(x);
    for (int i = 0; i < 301; ++i) {
        rows[1].push_back((static_cast<float>(i) + 0.5f + 17.25f) / 7.0f);
        rows[3].push_back(-rows[1].back());
    }
    rows[2] = rows[1];
    for (const auto& [at, x] : {std::pair{9, -1e30f}, {40, nan}, {41, inf}, {130, -3e9f}, {200, -inf}, {250, 3.0f}})
        rows[2][static_cast<std::size_t>(at)] = x;
    for (int i = 0; i < 90; ++i)
        rows[4].push_back(2147483000.0f + static_cast<float>(i) * 64.0f);
    for (const std::vector<float>& xs : rows) {
        std::vector<float> got(xs.size());
        for (const float y : {0.3f, -7.9f, 3e9f, nan}) {
            for (const std::uint32_t octaves : {0u, 1u, 2u, 4u, 10u}) {
                for (const float z : {0.0f, 2.6f, -1.25f}) {
                    fractal_row(xs.data(), xs.size(), y, 77u, z, octaves, got.data());
                    for (std::size_t i = 0; i < xs.size(); ++i) {
                        const float want = fractal(xs[i], y, 77u, z, octaves);
                        EXPECT_EQ(std::bit_cast<std::uint32_t>(got[i]), std::bit_cast<std::uint32_t>(want))
                            << "x " << xs[i] << " at " << i << " y " << y << " octaves " << octaves << " z " << z;
                    }
                }
            }
        }
    }
}

TEST(KernelMath, BilinearBetweenCentresTransparentOutside) {
    LinearFrame f = LinearFrame::zeroed(2, 1, 4);
    for (int i = 0; i < 4; ++i) {
        f.pixels[i] = 0.8f;
        f.pixels[4 + i] = 0.4f;
    }
    EXPECT_EQ(bilinear(f, 0.5f, 0.5f), (Rgba{0.8f, 0.8f, 0.8f, 0.8f}));
    EXPECT_EQ(bilinear(f, 1.5f, 0.5f), (Rgba{0.4f, 0.4f, 0.4f, 0.4f}));
    // At the left border the outside neighbour is transparent; above the row too.
    EXPECT_FLOAT_EQ(bilinear(f, 0.0f, 0.5f)[0], 0.4f);
    EXPECT_FLOAT_EQ(bilinear(f, 1.0f, 0.5f)[3], 0.6f);
    EXPECT_EQ(bilinear(f, -10, -10), (Rgba{0, 0, 0, 0}));
}

TEST(KernelMath, StraightAndRejoinClamp) {
    const float over[4] = {0.9f, 0.25f, 0.0f, 0.5f};
    const Rgb s = straight(over);
    EXPECT_EQ(s[0], to_srgb(1.0f));
    EXPECT_FLOAT_EQ(s[1], to_srgb(0.5f));
    float p[4];
    rejoin({2.0f, 0.5f, -1.0f}, 1.5f, p);
    EXPECT_EQ(p[3], 1.0f);
    EXPECT_EQ(p[0], to_linear(1.0f));
    EXPECT_EQ(p[2], 0.0f);
    EXPECT_NEAR(to_linear(to_srgb(0.2f)), 0.2f, 1e-6f);
}

// The table curves must stay far inside one 16-bit level of the exact curves (1.5e-5) over the 8-bit
// codes, the colours between them, and the bright values beyond 1.
TEST(KernelMath, FastSrgbCurvesFollowTheExactCurves) {
    const auto encode = [](double c) { return c <= 0.0031308 ? 12.92 * c : 1.055 * std::pow(c, 1 / 2.4) - 0.055; };
    const auto decode = [](double c) { return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
    double worst_encode = 0, worst_decode = 0;
    const auto check = [&](float c) {
        const double e = encode(c), d = decode(c);
        worst_encode = std::max(worst_encode, std::fabs(to_srgb_fast(c) - e) / std::max(e, 1.0));
        worst_decode = std::max(worst_decode, std::fabs(to_linear_fast(c) - d) / std::max(d, 1.0));
    };
    for (int code = 0; code < 256; ++code) {
        check(static_cast<float>(code / 255.0));
        check(static_cast<float>(decode(code / 255.0)));
    }
    // Every 64th float from 2^-12 to 64: each table step is met many times, with its ends.
    for (std::uint32_t bits = std::bit_cast<std::uint32_t>(0x1p-12f); bits <= std::bit_cast<std::uint32_t>(64.0f);
         bits += 64) {
        check(std::bit_cast<float>(bits));
    }
    EXPECT_LT(worst_encode, 1e-6);
    EXPECT_LT(worst_decode, 1e-6);
    // What the table cannot hold still goes through the curve.
    EXPECT_TRUE(std::isnan(to_srgb_fast(std::numeric_limits<float>::quiet_NaN())));
    EXPECT_TRUE(std::isnan(to_linear_fast(std::numeric_limits<float>::quiet_NaN())));
    EXPECT_EQ(to_srgb_fast(std::numeric_limits<float>::infinity()), std::numeric_limits<float>::infinity());
    EXPECT_EQ(to_linear_fast(1e30f), std::numeric_limits<float>::infinity());
    EXPECT_EQ(to_srgb_fast(0.0f), 0.0f);
    EXPECT_FLOAT_EQ(to_srgb_fast(1.0f), 1.0f);
    EXPECT_FLOAT_EQ(to_linear_fast(1.0f), 1.0f);
    std::printf("largest relative differences from the exact curves: encode %.3g, decode %.3g\n", worst_encode,
                worst_decode);
}

// The row forms of the four curves against the one-value forms, bit for bit.
struct CurvePair {
    const char* name;
    CurveRow row;
    float (*one)(float);
};
const CurvePair kCurvePairs[] = {{"to_srgb", to_srgb_n, to_srgb},
                                 {"to_linear", to_linear_n, to_linear},
                                 {"to_srgb_fast", to_srgb_fast_n, to_srgb_fast},
                                 {"to_linear_fast", to_linear_fast_n, to_linear_fast}};

// Every float from 2^-9 to 1, the whole domain where the curves raise to a power (from 0.0031308
// and 0.04045 up), and every 97th float from 0 to there, where they are straight lines: the row
// forms decide in double where they may and take powf's own result where its rounding is in doubt.
TEST(KernelMath, RowCurvesEqualTheCurvesFromZeroToOne) {
    constexpr std::uint64_t kBlock = 1 << 16;
    constexpr std::uint64_t kLowStride = 97;
    const std::uint64_t low = std::bit_cast<std::uint32_t>(0x1p-9f);
    const std::uint64_t lows = low / kLowStride;
    const std::uint64_t count = lows + std::bit_cast<std::uint32_t>(1.0f) + 1 - low;
    const auto nth = [&](std::uint64_t i) {
        return std::bit_cast<float>(static_cast<std::uint32_t>(i < lows ? i * kLowStride : low + (i - lows)));
    };
    std::atomic<std::uint64_t> mismatches[4] = {};
    std::atomic<std::uint32_t> first[4];
    for (auto& f : first)
        f = std::numeric_limits<std::uint32_t>::max();
    frame::for_rows((count + kBlock - 1) / kBlock, [&](std::uint64_t block) {
        const std::uint64_t begin = block * kBlock, n = std::min(kBlock, count - begin);
        std::vector<float> in(n), out(n);
        for (std::uint64_t i = 0; i < n; ++i)
            in[i] = nth(begin + i);
        for (int k = 0; k < 4; ++k) {
            kCurvePairs[k].row(in.data(), out.data(), n);
            for (std::uint64_t i = 0; i < n; ++i) {
                if (std::bit_cast<std::uint32_t>(out[i]) ==
                    std::bit_cast<std::uint32_t>(kCurvePairs[k].one(in[i])))
                    continue;
                ++mismatches[k];
                std::uint32_t seen = first[k];
                const auto bits = std::bit_cast<std::uint32_t>(in[i]);
                while (bits < seen && !first[k].compare_exchange_weak(seen, bits)) {
                }
            }
        }
    });
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(mismatches[k], 0u) << kCurvePairs[k].name << ", first at "
                                     << std::bit_cast<float>(first[k].load());
    }
}

// Floats that rows of curves or powers treat apart: zeros of both signs, denormals, the ends of
// the normal range, both sides of 1, infinities, not-a-numbers (a signalling one too) and negatives.
std::vector<float> odd_floats() {
    const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
    return {-0.0f,
            0.0f,
            std::numeric_limits<float>::denorm_min(),
            1e-40f,
            std::numeric_limits<float>::min(),
            1e-30f,
            std::nextafter(1.0f, 0.0f),
            1.0f,
            std::nextafter(1.0f, 2.0f),
            1e30f,
            std::numeric_limits<float>::max(),
            inf,
            -inf,
            nan,
            -nan,
            std::bit_cast<float>(0x7f800001u),
            -1e-40f,
            -0.5f,
            -1.0f,
            -2.0f};
}

// Values outside 0..1 and the ones the curves treat apart, in every lane of a vector, in the
// tail after the last whole vector, and read and written in place.
TEST(KernelMath, RowCurvesEqualTheCurvesForSpecialValues) {
    std::vector<float> specials = odd_floats();
    for (const float v : {0.0031308f, std::nextafter(0.0031308f, 1.0f), 0.04045f, std::nextafter(0.04045f, 1.0f),
                          1.5f, 2.0f, 31.9f, 32.0f, 40.0f})
        specials.push_back(v);
    for (const CurvePair& curve : kCurvePairs) {
        for (std::size_t offset = 0; offset < 9; ++offset) {
            std::vector<float> values(offset, 0.5f);
            values.insert(values.end(), specials.begin(), specials.end());
            std::vector<float> want(values.size());
            for (std::size_t i = 0; i < values.size(); ++i)
                want[i] = curve.one(values[i]);
            curve.row(values.data(), values.data(), values.size());
            for (std::size_t i = 0; i < values.size(); ++i) {
                EXPECT_EQ(std::bit_cast<std::uint32_t>(values[i]), std::bit_cast<std::uint32_t>(want[i]))
                    << curve.name << " of " << (i < offset ? 0.5f : specials[i - offset]) << " at " << i;
            }
        }
    }
}

// PowerRow against std::pow bit for bit: special inputs in every lane and in the tail, results that
// overflow or come out denormal, and exact float midpoints (x^2 and x^3 of short mantissas, inside
// the pieces and past them), where only the band check keeps the double's rounding from
// differing from powf's.
TEST(KernelMath, RowPowerEqualsPowForSpecialAndMidpointValues) {
    const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
    std::vector<float> inputs = odd_floats();
    for (const float v : {std::nextafter(std::numeric_limits<float>::min(), 1.0f), 0.001f, 0.2f, 0.5f, 1.0001f, 2.0f,
                          3.0f, 1e10f})
        inputs.push_back(v);
    inputs.insert(inputs.end(), 9, 0.0f);
    for (std::uint32_t m = 1; m < 4096; m += 2) {
        inputs.push_back(1.0f + static_cast<float>(m) * 0x1p-12f);    // squares with 25 bits
        inputs.push_back(1024.0f + static_cast<float>(m) * 0x1p-2f);  // the same, past the pieces
    }
    for (std::uint32_t m = 1; m < 66; m += 2)
        inputs.push_back(0.5f + static_cast<float>(m) * 0x1p-9f);  // cubes with 25 bits
    const float powers[] = {1 / 1.2f, 1 / 2.2f, 2.2f, 2.0f,  3.0f,    0.5f, 1.0f,    0.0f, -0.0f, -1.5f, 0.01f,
                            100.0f,   12.0f,    1e-7f, 1e-30f, 3000.0f, 1e5f, -200.0f, inf,  -inf,  nan};
    for (const float power : powers) {
        for (std::size_t offset = 0; offset < 9; ++offset) {
            std::vector<float> values(offset, 0.75f);
            values.insert(values.end(), inputs.begin(), inputs.end());
            std::vector<float> want(values.size());
            for (std::size_t i = 0; i < values.size(); ++i)
                want[i] = std::pow(values[i], power);
            const PowerRow row(power);
            row(values.data(), values.data(), values.size());
            std::size_t wrong = 0;
            for (std::size_t i = 0; i < values.size(); ++i) {
                if (std::bit_cast<std::uint32_t>(values[i]) == std::bit_cast<std::uint32_t>(want[i]))
                    continue;
                if (++wrong <= 3)
                    ADD_FAILURE() << std::hexfloat << (i < offset ? 0.75f : inputs[i - offset]) << " ^ "
                                  << power << " gives " << values[i] << ", pow " << want[i] << " (offset "
                                  << offset << ")";
            }
            EXPECT_EQ(wrong, 0u) << "power " << power << ", offset " << offset;
        }
    }
}

// Every 61st float from 2^-30 to 2^8 at powers of the gamma's range and beyond it.
TEST(KernelMath, RowPowerEqualsPowOverManyFloats) {
    constexpr std::uint32_t kStride = 61, kBlock = 1 << 14;
    const std::uint32_t low = std::bit_cast<std::uint32_t>(0x1p-30f),
                        high = std::bit_cast<std::uint32_t>(0x1p8f);
    const std::uint32_t count = (high - low) / kStride;
    for (const float power : {1 / 1.2f, 1 / 2.2f, 2.2f, 0.1f, 10.0f, 0.01f, 100.0f, -0.7f}) {
        const PowerRow row(power);
        std::atomic<std::uint64_t> mismatches = 0;
        std::atomic<std::uint32_t> first = std::numeric_limits<std::uint32_t>::max();
        frame::for_rows((count + kBlock - 1) / kBlock, [&](std::uint64_t block) {
            const auto begin = static_cast<std::uint32_t>(block * kBlock);
            const std::uint32_t n = std::min(kBlock, count - begin);
            std::vector<float> in(n), out(n);
            for (std::uint32_t i = 0; i < n; ++i)
                in[i] = std::bit_cast<float>(low + (begin + i) * kStride);
            row(in.data(), out.data(), n);
            for (std::uint32_t i = 0; i < n; ++i) {
                if (std::bit_cast<std::uint32_t>(out[i]) ==
                    std::bit_cast<std::uint32_t>(std::pow(in[i], power)))
                    continue;
                ++mismatches;
                std::uint32_t seen = first;
                const auto bits = std::bit_cast<std::uint32_t>(in[i]);
                while (bits < seen && !first.compare_exchange_weak(seen, bits)) {
                }
            }
        });
        EXPECT_EQ(mismatches, 0u) << "power " << power << ", first at " << std::hexfloat
                                  << std::bit_cast<float>(first.load());
    }
}

// The walks take the curves a chunk of a row at a time: across chunk ends, with invisible pixels
// between, they give what straight, the look and rejoin give one pixel at a time.
TEST(KernelMath, ColourWalksEqualThePixelByPixelCurves) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    LinearFrame start = testing::varied_picture(2 * kCurveChunk + 37, 3);
    const float alphas[] = {0.0f, kVisibleAlpha, 2e-6f, 0.5f, 1.0f, 1.25f, nan, -0.5f};
    for (std::size_t i = 0; i < start.width * start.height; i += 7) {
        float* p = &start.pixels[i * 4];
        p[3] = alphas[(i / 7) % std::size(alphas)];
        p[0] = 1.5f * p[3];  // over its alpha
        p[2] = -0.25f;
    }
    const float odd[] = {nan, std::numeric_limits<float>::infinity(), -0.0f, 1e-30f};
    for (std::size_t i = 5; i < start.width * start.height; i += 11) start.pixels[i * 4 + 1] = odd[(i / 11) % 4];
    const auto look = [](Rgb& c, std::uint64_t x, std::uint64_t y) {
        for (float& v : c)
            v = v * 0.7f + static_cast<float>(x) * 0.001f + static_cast<float>(y) * 0.01f;
    };
    const auto by_pixel = [&](LinearFrame& f, Rgb (*straighten)(const float*),
                              void (*join)(const Rgb&, float, float*)) {
        for (std::uint64_t y = 0; y < f.height; ++y) {
            for (std::uint64_t x = 0; x < f.width; ++x) {
                float* p = &f.pixels[f.index(x, y)];
                if (!(p[3] > kVisibleAlpha))
                    continue;
                Rgb c = straighten(p);
                look(c, x, y);
                join(c, p[3], p);
            }
        }
    };
    // The gathers against what they promise, pixel by pixel.
    struct Gather {
        std::size_t (*gather)(const float*, std::uint64_t, std::uint64_t, float*, std::uint32_t*);
        float above, high;
        bool every;
        bool clamped = true;
    };
    const float inf = std::numeric_limits<float>::infinity();
    for (const Gather& g : {Gather{gather_visible_straight, kVisibleAlpha, 1.0f, false},
                            Gather{gather_covered_straight, 0.0f, inf, false},
                            Gather{gather_every_straight, 0.0f, inf, true},
                            Gather{gather_covered_divided, 0.0f, inf, false, false}}) {
        const float* row = start.pixels.data();
        float c[3 * kCurveChunk + 1];
        std::uint32_t at[kCurveChunk];
        const std::size_t n = g.gather(row, 3, kCurveChunk + 3, c, at);
        std::size_t k = 0;
        for (std::uint64_t x = 3; x < kCurveChunk + 3; ++x) {
            const float* p = row + x * 4;
            const bool taken = p[3] > g.above;
            if (!taken && !g.every) continue;
            ASSERT_LT(k, n);
            EXPECT_EQ(at[k], x - 3);
            for (int i = 0; i < 3; ++i) {
                const float want = !taken    ? 0.0f
                                   : g.clamped ? minf(maxf(p[i] / p[3], 0), g.high)
                                               : p[i] / p[3];
                EXPECT_EQ(std::bit_cast<std::uint32_t>(c[3 * k + i]), std::bit_cast<std::uint32_t>(want)) << x;
            }
            ++k;
        }
        EXPECT_EQ(k, n);
    }
    LinearFrame exact = start, want_exact = start, fast = start, want_fast = start;
    each_visible_straight(exact, look);
    by_pixel(want_exact, straight, rejoin);
    EXPECT_TRUE(testing::same_bits(exact, want_exact));
    each_visible_straight_fast(fast, look);
    by_pixel(want_fast, straight_fast, rejoin_fast);
    EXPECT_TRUE(testing::same_bits(fast, want_fast));
}

TEST(KernelMath, InlineRoundingIsTheLibrarys) {
    const float values[] = {0.0f, -0.0f, 0.49999997f, 0.5f, 0.50000006f, 1.5f, 2.5f, -0.5f, -0.49999997f, -2.5f,
                            1e-40f, -1e-40f, 8388607.5f, -8388607.5f, 8388608.0f, 16777215.0f, 1e30f, -1e30f,
                            std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity()};
    for (const float v : values)
        EXPECT_EQ(std::bit_cast<std::uint32_t>(round_half_away(v)), std::bit_cast<std::uint32_t>(std::round(v))) << v;
    for (const std::uint32_t nan : {0x7fc00000u, 0x7f800001u, 0xffa00000u}) {
        const float v = std::bit_cast<float>(nan);
        EXPECT_EQ(std::bit_cast<std::uint32_t>(round_half_away(v)), std::bit_cast<std::uint32_t>(std::round(v)));
    }
}

TEST(KernelMath, ConversionsSaturate) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_EQ(to_count(nan), 0u);
    EXPECT_EQ(to_count(-5), 0u);
    EXPECT_EQ(to_count(1e300), std::numeric_limits<std::uint64_t>::max());
    EXPECT_EQ(to_i32(3e9), std::numeric_limits<std::int32_t>::max());
    EXPECT_EQ(to_i32(-3e9), std::numeric_limits<std::int32_t>::min());
    EXPECT_EQ(to_i64(nan), 0);
    EXPECT_EQ(round_count(2.5), 3u);
    EXPECT_EQ(round_i32(-2.5f), -3);
}

TEST(KernelMath, ContentBoxInPixels) {
    LinearFrame f = LinearFrame::zeroed(40, 30, 4);
    const ContentBox whole = content_box({}, f);
    EXPECT_FALSE(whole.given);
    EXPECT_EQ(whole.width, 40);
    const ContentBox b = content_box({.content_x = 10, .content_y = 5, .content_width = 8, .content_height = 4,
                                      .frame_x = 6, .frame_y = 1, .scale = 2},
                                     f);
    EXPECT_TRUE(b.given);
    EXPECT_EQ(b.x, 8);
    EXPECT_EQ(b.y, 8);
    EXPECT_EQ(b.width, 16);
    EXPECT_EQ(b.height, 8);
}

TEST(FrameBuffer, RewrittenRowsReadThePictureAsItWasAndItsStorageIsReused) {
    // Large enough for its storage to be kept.
    const LinearFrame input = testing::varied_picture(512, 300);
    LinearFrame f = input;
    const float* former = f.pixels.data();
    // Each row mirrored, and moved one row down (the first row from the last): a result read from
    // rows already rewritten would differ.
    rewrite_rows(f, [](std::uint64_t y, float* out, const FrameView& before) {
        const std::uint64_t from = (y + before.height - 1) % before.height;
        for (std::uint64_t x = 0; x < before.width; ++x) {
            const float* p = before.pixels + (from * before.width + before.width - 1 - x) * 4;
            std::copy(p, p + 4, out + x * 4);
        }
    });
    for (std::uint64_t y : {0u, 1u, 299u}) {
        for (std::uint64_t x : {0u, 7u, 511u}) {
            const std::size_t from = input.index(511 - x, (y + 299) % 300);
            for (int c = 0; c < 4; ++c) ASSERT_EQ(f.pixels[f.index(x, y) + c], input.pixels[from + c]) << x << "," << y;
        }
    }
    // The picture's former storage is kept and given to the next buffer of that size.
    const FrameBuffer next(512, 300, 4);
    EXPECT_EQ(next.data(), former);
    EXPECT_EQ(next.view().width, 512u);
}


}  // namespace
}  // namespace compositor::kernels::core
