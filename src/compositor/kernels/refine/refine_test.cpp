#include "compositor/kernels/refine/refine.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "compositor/kernels/core/kernel_testing.h"

namespace compositor::kernels::refine {
namespace {

using testing::same_bits;
using testing::same_on_any_thread_count;
using testing::varied_picture;

// An opaque white square of side n with its corner at (x0, y0) on a transparent picture.
LinearFrame square(std::uint64_t w, std::uint64_t h, std::uint64_t x0, std::uint64_t y0, std::uint64_t n) {
    LinearFrame f = LinearFrame::zeroed(w, h, 4);
    for (std::uint64_t y = y0; y < y0 + n; ++y)
        for (std::uint64_t x = x0; x < x0 + n; ++x)
            for (int c = 0; c < 4; ++c) f.pixels[f.index(x, y) + c] = 1;
    return f;
}

TEST(Refine, SettingsThatDoNothing) {
    const LinearFrame input = varied_picture(20, 14);
    struct Case {
        const char* what;
        std::function<void(LinearFrame&)> run;
    };
    for (const Case& c : {
             Case{"outline under a quarter pixel", [](LinearFrame& f) { apply_outline({.color = {1, 0, 0, 1}, .width = 0.2f}, f, {}); }},
             Case{"outline of a clear colour", [](LinearFrame& f) { apply_outline({.color = {0, 0, 0, 0}, .width = 3}, f, {}); }},
             Case{"choker 0.4 rounds to 0", [](LinearFrame& f) { apply_choker({.amount = 0.4f}, f, {}); }},
             Case{"bevel intensity 0", [](LinearFrame& f) { apply_bevel({.thickness = 3, .angle = 0, .intensity = 0}, f, {}); }},
             Case{"median radius 0", [](LinearFrame& f) { apply_median({.radius = 0}, f, {}); }},
             Case{"denoise amount 0", [](LinearFrame& f) { apply_denoise({.amount = 0}, f); }},
         }) {
        LinearFrame f = input;
        c.run(f);
        EXPECT_TRUE(same_bits(f, input)) << c.what;
    }
    EXPECT_EQ(outline_margin({.width = 1.5f}, {}), 4u);
    EXPECT_EQ(choker_margin({.amount = -3}, {}), 3u);
    EXPECT_EQ(choker_margin({.amount = -100}, {}), 64u);
    EXPECT_EQ(choker_margin({.amount = 3}, {}), 0u);
}

TEST(Refine, OutlineLiesBehindTheLayer) {
    LinearFrame f = square(20, 20, 8, 8, 4);
    const LinearFrame in = f;
    apply_outline({.color = {0, 0, 1, 1}, .width = 2}, f, {});
    EXPECT_EQ(f.pixels[f.index(9, 9)], in.pixels[in.index(9, 9)]);  // opaque: unchanged
    EXPECT_GT(f.pixels[f.index(7, 9) + 2], 0.5f);                      // next to the shape: rimmed
    EXPECT_EQ(f.pixels[f.index(0, 0) + 3], 0.0f);                      // far away: nothing
}

TEST(Refine, ChokerGrowsAndShrinksASquareWindow) {
    LinearFrame grown = square(15, 15, 7, 7, 1);
    apply_choker({.amount = -3}, grown, {});
    for (std::uint64_t y = 0; y < 15; ++y)
        for (std::uint64_t x = 0; x < 15; ++x) {
            const bool in = x >= 4 && x <= 10 && y >= 4 && y <= 10;
            ASSERT_EQ(grown.pixels[grown.index(x, y) + 3], in ? 1.0f : 0.0f) << x << "," << y;
        }
    LinearFrame shrunk = square(15, 15, 0, 0, 10);
    apply_choker({.amount = 3}, shrunk, {});
    // Within 3 of the border or of a transparent pixel goes: only x, y in 3..6 remain.
    for (std::uint64_t y = 0; y < 15; ++y)
        for (std::uint64_t x = 0; x < 15; ++x) {
            const bool in = x >= 3 && x <= 6 && y >= 3 && y <= 6;
            ASSERT_EQ(shrunk.pixels[shrunk.index(x, y) + 3], in ? 1.0f : 0.0f) << x << "," << y;
        }
}

TEST(Refine, BevelNeedsASlopeMedianPicksTheMiddle) {
    LinearFrame uniform = LinearFrame::zeroed(8, 8, 4);
    for (std::size_t i = 0; i < uniform.pixels.size(); i += 4) uniform.pixels[i] = 0.3f, uniform.pixels[i + 3] = 1;
    LinearFrame bevelled = uniform;
    apply_bevel({.thickness = 2, .angle = 30, .intensity = 2}, bevelled, {});
    for (std::size_t i = 0; i < 64 * 4; ++i) EXPECT_NEAR(bevelled.pixels[i], uniform.pixels[i], 1e-6f);

    LinearFrame lit = square(20, 20, 5, 5, 10), lit2 = lit;
    apply_bevel({.thickness = 3, .angle = 0, .intensity = 1}, lit, {});
    apply_bevel({.thickness = 3, .angle = 0, .intensity = 2}, lit2, {});
    EXPECT_TRUE(same_bits(lit, lit2));
    EXPECT_LT(lit.pixels[lit.index(10, 14)], 1.0f);  // lit from the top: the bottom edge darkens

    // Equal lumas: the centre, the fifth collected, wins.
    LinearFrame ties = LinearFrame::zeroed(3, 3, 4);
    for (std::size_t i = 0; i < 9; ++i) ties.pixels[i * 4] = 0.5f, ties.pixels[i * 4 + 3] = static_cast<float>(i) / 8;
    apply_median({.radius = 1}, ties, {});
    EXPECT_EQ(ties.pixels[ties.index(1, 1) + 3], 0.5f);

    // A not-a-number luma never counts as below another: of the eight others, the one with four
    // below it wins.
    LinearFrame nan_centre = LinearFrame::zeroed(3, 3, 4);
    for (std::size_t i = 0; i < 9; ++i) nan_centre.pixels[i * 4] = static_cast<float>(i) / 10, nan_centre.pixels[i * 4 + 3] = 1;
    nan_centre.pixels[4 * 4] = std::nanf("");
    apply_median({.radius = 1}, nan_centre, {});
    EXPECT_FLOAT_EQ(nan_centre.pixels[nan_centre.index(1, 1)], 0.5f);

    // A bright band two rows high: a 3 × 3 window keeps it (6 of 9 bright), a 5 × 5 one does
    // not (10 of 25), so radius 1.4 and 1.5 differ.
    LinearFrame band = LinearFrame::zeroed(7, 7, 4);
    for (std::uint64_t x = 0; x < 7; ++x)
        for (std::uint64_t y = 3; y < 5; ++y) band.pixels[band.index(x, y)] = 1;
    LinearFrame b3 = band, b5 = band;
    apply_median({.radius = 1.4f}, b3, {});
    apply_median({.radius = 1.5f}, b5, {});
    EXPECT_EQ(b3.pixels[b3.index(3, 3)], 1.0f);
    EXPECT_EQ(b5.pixels[b5.index(3, 3)], 0.0f);
}

// Alpha rising by a fixed step along x: the blurred alpha is the same ramp away from the sides, so
// the slope across is the step and none runs down, and light from the right (angle 90) darkens
// every pixel there by the same shade, on every row, those at the top and bottom too.
// Lit from the low side of the ramp the colours go towards 1, from the high side towards 0, each by
// the slope times the strength, whatever the colour.
TEST(Refine, BevelShadesARampByItsSlope) {
    constexpr std::uint64_t kW = 64, kH = 5;
    constexpr float kStep = 0.012f;
    for (const float grey : {0.5f, 0.2f}) {
        for (const float angle : {90.0f, 270.0f}) {
            SCOPED_TRACE(::testing::Message() << "grey " << grey << ", angle " << angle);
            LinearFrame ramp = LinearFrame::zeroed(kW, kH, 4);
            for (std::uint64_t y = 0; y < kH; ++y)
                for (std::uint64_t x = 0; x < kW; ++x) {
                    float* p = ramp.pixels.data() + ramp.index(x, y);
                    p[3] = 0.05f + kStep * static_cast<float>(x);
                    for (int c = 0; c < 3; ++c) p[c] = core::to_linear(grey) * p[3];
                }
            apply_bevel({.thickness = 6, .angle = angle, .intensity = 1}, ramp, {});
            // sigma 3, strength 2.5 sigma; lit from 90 degrees the ramp faces away.
            const float shade = (angle == 90.0f ? -1.0f : 1.0f) * (3.0f * 2.5f) * kStep;
            const float expected = core::to_linear(shade >= 0 ? grey + (1.0f - grey) * shade : grey * (1.0f + shade));
            for (std::uint64_t y = 0; y < kH; ++y)
                for (std::uint64_t x = 14; x < kW - 14; ++x) {
                    const float* p = ramp.pixels.data() + ramp.index(x, y);
                    EXPECT_NEAR(p[0] / p[3], expected, 1e-3f) << x << ", " << y;
                }
        }
    }
}

TEST(Refine, DenoiseKeepsUniformPictures) {
    LinearFrame f = LinearFrame::zeroed(9, 9, 4);
    for (std::size_t i = 0; i < f.pixels.size(); ++i) f.pixels[i] = 0.25f;
    const LinearFrame in = f;
    apply_denoise({.amount = 5}, f);
    for (std::size_t i = 0; i < f.pixels.size(); ++i) EXPECT_NEAR(f.pixels[i], in.pixels[i], 1e-6f);
    const LinearFrame noisy = varied_picture(12, 12);
    LinearFrame one = noisy, five = noisy;
    apply_denoise({.amount = 1}, one);
    apply_denoise({.amount = 5}, five);
    EXPECT_TRUE(same_bits(one, five));
}

// Weights from tables give the window's weighted mean with the exponential worked out per tap,
// within float rounding, at every strength and at the picture's edges; a taller picture is worked
// in several bands of rows.
TEST(Refine, DenoiseIsTheWeightedMeanOfItsWindow) {
    for (const auto& [w, h] : {std::pair<std::int64_t, std::int64_t>{23, 17}, {30, 75}}) {
        const LinearFrame input =
            varied_picture(static_cast<std::uint64_t>(w), static_cast<std::uint64_t>(h));
        for (const float amount : {0.05f, 0.5f, 1.0f}) {
            const float sr = std::fmin(amount, 1.0f) * 0.15f + 0.01f;
            LinearFrame got = input;
            apply_denoise({.amount = amount}, got);
            for (std::int64_t y = 0; y < h; ++y) {
                for (std::int64_t x = 0; x < w; ++x) {
                    const auto at = [&](std::int64_t i, std::int64_t j) {
                        return input.pixels.data() +
                               input.index(static_cast<std::uint64_t>(std::clamp<std::int64_t>(i, 0, w - 1)),
                                           static_cast<std::uint64_t>(std::clamp<std::int64_t>(j, 0, h - 1)));
                    };
                    const float* centre = at(x, y);
                    const double lc = 0.2126 * centre[0] + 0.7152 * centre[1] + 0.0722 * centre[2];
                    double acc[4] = {}, total = 0;
                    for (std::int64_t j = -2; j <= 2; ++j) {
                        for (std::int64_t i = -2; i <= 2; ++i) {
                            const float* c = at(x + i, y + j);
                            const double dl = 0.2126 * c[0] + 0.7152 * c[1] + 0.0722 * c[2] - lc;
                            const double wt = std::exp(-static_cast<double>(i * i + j * j) / 4.5 -
                                                       dl * dl / (2.0 * sr * sr));
                            for (int k = 0; k < 4; ++k)
                                acc[k] += c[k] * wt;
                            total += wt;
                        }
                    }
                    for (int k = 0; k < 4; ++k) {
                        const float g = got.pixels[got.index(static_cast<std::uint64_t>(x),
                                                             static_cast<std::uint64_t>(y)) +
                                                   static_cast<std::size_t>(k)];
                        ASSERT_NEAR(g, acc[k] / total, 1e-5)
                            << w << "x" << h << ", " << amount << " at " << x << "," << y << " channel " << k;
                    }
                }
            }
        }
    }
}

// The choker's values are those of each pixel's window folded in order, the larger or smaller
// kept and the later value taken on a tie (zero and negative zero), values that are not numbers
// skipped and pixels beyond the picture transparent: growing and shrinking, by windows narrower
// and wider than the picture.
TEST(Refine, ChokerIsTheMinimumOrMaximumOfEachWindow) {
    LinearFrame input = varied_picture(13, 9);
    input.pixels[input.index(4, 4) + 1] = std::numeric_limits<float>::quiet_NaN();
    for (std::uint64_t y = 0; y < 9; ++y)
        for (std::uint64_t x = 5; x < 13; ++x)
            for (std::uint64_t c = 0; c < 4; ++c) input.pixels[input.index(x, y) + c] = (x + y + c) % 3 == 0 ? -0.0f : 0.0f;
    for (const float amount : {-2.0f, 2.0f, -9.0f, 9.0f}) {
        const auto r = static_cast<std::int64_t>(std::fabs(amount));
        const bool grow = amount < 0;
        LinearFrame want = input;
        for (const bool down : {false, true}) {
            const LinearFrame before = want;
            for (std::int64_t y = 0; y < 9; ++y) {
                for (std::int64_t x = 0; x < 13; ++x) {
                    for (std::size_t c = 0; c < 4; ++c) {
                        float acc = grow ? 0.0f : std::numeric_limits<float>::max();
                        for (std::int64_t k = -r; k <= r; ++k) {
                            const std::int64_t sx = down ? x : x + k, sy = down ? y + k : y;
                            const bool inside = sx >= 0 && sy >= 0 && sx < 13 && sy < 9;
                            const float v = inside
                                                ? before.pixels[before.index(static_cast<std::uint64_t>(sx),
                                                                             static_cast<std::uint64_t>(sy)) +
                                                                c]
                                                : 0.0f;
                            if (std::isnan(v))
                                continue;
                            acc = (grow ? v >= acc : v <= acc) ? v : acc;
                        }
                        want.pixels[want.index(static_cast<std::uint64_t>(x), static_cast<std::uint64_t>(y)) +
                                    c] = acc;
                    }
                }
            }
        }
        LinearFrame got = input;
        apply_choker({.amount = amount}, got, {});
        EXPECT_TRUE(same_bits(got, want)) << amount;
    }
}

// The median orders its candidates on keys of their luma and place; the pixel it picks is the one
// with as many candidates before it as after in (luma, place) order: among ties of luma
// (colours of one luma, zero and negative zero), and beside a luma that is not a number. Rows of
// windows are worked eight at a time up to the row's end where the width allows (23), and a taller
// picture in several bands of rows.
TEST(Refine, MedianPicksTheMiddleOfItsWindowInLumaThenPlace) {
    for (const auto& [w, h] : {std::pair<std::int64_t, std::int64_t>{17, 11}, {23, 40}}) {
        const auto uw = static_cast<std::uint64_t>(w), uh = static_cast<std::uint64_t>(h);
        LinearFrame input = varied_picture(uw, uh);
        for (std::uint64_t x = 0; x < uw; x += 2) {
            float* p = input.pixels.data() + input.index(x, 5);
            p[0] = 0.7152f, p[1] = 0.2126f, p[2] = 0.0f;  // the luma of (0.2126, 0.7152, 0)
            float* q = input.pixels.data() + input.index(x, 6);
            q[0] = -0.0f, q[1] = 0.0f, q[2] = x % 4 == 0 ? -0.0f : 0.0f;
        }
        input.pixels[input.index(8, 2) + 1] = std::numeric_limits<float>::quiet_NaN();
        for (const float radius : {1.0f, 2.0f}) {
            const std::int64_t r = radius < 2 ? 1 : 2, side = 2 * r + 1;
            const std::size_t count = static_cast<std::size_t>(side * side);
            LinearFrame want = input;
            for (std::int64_t y = 0; y < h; ++y) {
                for (std::int64_t x = 0; x < w; ++x) {
                    std::vector<const float*> cand;
                    for (std::int64_t j = -r; j <= r; ++j) {
                        for (std::int64_t i = -r; i <= r; ++i) {
                            cand.push_back(
                                input.pixels.data() +
                                input.index(static_cast<std::uint64_t>(std::clamp<std::int64_t>(x + i, 0, w - 1)),
                                            static_cast<std::uint64_t>(std::clamp<std::int64_t>(y + j, 0, h - 1))));
                        }
                    }
                    const auto luma = [&](std::size_t a) {
                        return core::luma709(cand[a][0], cand[a][1], cand[a][2]);
                    };
                    std::size_t chosen = count;
                    for (std::size_t a = 0; a < count && chosen == count; ++a) {
                        std::size_t below = 0;
                        for (std::size_t b = 0; b < count; ++b)
                            below += luma(b) < luma(a) || (luma(b) == luma(a) && b < a);
                        if (below == count / 2)
                            chosen = a;
                    }
                    const float* from = chosen < count
                                            ? cand[chosen]
                                            : input.pixels.data() + input.index(static_cast<std::uint64_t>(x),
                                                                                static_cast<std::uint64_t>(y));
                    std::copy_n(from, 4,
                                want.pixels.data() +
                                    want.index(static_cast<std::uint64_t>(x), static_cast<std::uint64_t>(y)));
                }
            }
            LinearFrame got = input;
            apply_median({.radius = radius}, got, {});
            EXPECT_TRUE(same_bits(got, want)) << w << "x" << h << " radius " << radius;
        }
    }
}

TEST(Refine, SameBytesOnAnyThreadCount) {
    const LinearFrame input = varied_picture(37, 23);
    EXPECT_TRUE(same_on_any_thread_count(input, [](LinearFrame& f) { apply_outline({.color = {1, 1, 0, 1}, .width = 3}, f, {}); }));
    EXPECT_TRUE(same_on_any_thread_count(input, [](LinearFrame& f) { apply_choker({.amount = -2}, f, {}); }));
    EXPECT_TRUE(same_on_any_thread_count(input, [](LinearFrame& f) { apply_bevel({.thickness = 4, .angle = 45, .intensity = 0.8f}, f, {}); }));
    EXPECT_TRUE(same_on_any_thread_count(input, [](LinearFrame& f) { apply_median({.radius = 2}, f, {}); }));
    EXPECT_TRUE(same_on_any_thread_count(input, [](LinearFrame& f) { apply_denoise({.amount = 0.5f}, f); }));
}

}  // namespace
}  // namespace compositor::kernels::refine
