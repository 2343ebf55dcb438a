#include <gtest/gtest.h>

#include <tbb/global_control.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <numbers>
#include <tuple>
#include <vector>

#include "raster-core/blend/blend.h"
#include "raster-core/blend/blur.h"
#include "raster-core/blend/filter_kernel.h"

namespace raster_core::blend {
namespace {

using frame::LinearFrame;

// A premultiplied test picture with varied colour and alpha.
LinearFrame pattern(std::uint64_t w, std::uint64_t h) {
    LinearFrame f = LinearFrame::zeroed(w, h, 4);
    for (std::uint64_t y = 0; y < h; ++y) {
        for (std::uint64_t x = 0; x < w; ++x) {
            float* p = f.pixels.data() + f.index(x, y);
            const float a = 0.25f + 0.75f * static_cast<float>((x * 3 + y * 5) % 7) / 6.0f;
            p[0] = a * static_cast<float>((x * 7 + y) % 10) / 9.0f;
            p[1] = a * static_cast<float>((x + y * 3) % 5) / 4.0f;
            p[2] = a * static_cast<float>((x * y) % 3) / 2.0f;
            p[3] = a;
        }
    }
    return f;
}

TEST(FilterKernel, IdentitySettingsReturnTheInput) {
    const LinearFrame f = pattern(12, 9);
    const FilterOp identities[] = {
        GaussianBlur{0.29f},
        BoxBlur{0},
        DirectionalBlur{37.0f, 0.0f},
        // A direction that is not a number has no line to blur along.
        DirectionalBlur{std::numeric_limits<float>::quiet_NaN(), 20.0f},
        DirectionalBlur{std::numeric_limits<float>::infinity(), 20.0f},
        UnsharpMask{0.0f, 2.0f, 0.0f},
        Noise{false, false, 0.0f, 9},
        Noise{true, true, 0.0f, 9},
        MedianFilter{0},
        Pixelate{0},
        Pixelate{1},
    };
    for (const FilterOp& op : identities) {
        EXPECT_EQ(cpu_filter_kernel(op, f), f) << "kind " << op.index();
    }
}

TEST(FilterKernel, EmptyAndOneChannelFrames) {
    const LinearFrame empty = LinearFrame::zeroed(0, 4, 4);
    for (std::size_t kind = 0; kind < std::variant_size_v<FilterOp>; ++kind) {
        const FilterOp ops[] = {GaussianBlur{2},        BoxBlur{2},         DirectionalBlur{0, 4},
                                UnsharpMask{100, 2, 0}, HighPass{2},        Noise{false, false, 50, 1},
                                MedianFilter{2},        Emboss{45, 2, 100}, Pixelate{3}};
        EXPECT_EQ(cpu_filter_kernel(ops[kind], empty), empty);
    }
    LinearFrame mask = LinearFrame::zeroed(6, 6, 1);
    mask.pixels[14] = 1.0f;
    for (const FilterOp& op : {FilterOp{UnsharpMask{100, 2, 0}}, FilterOp{HighPass{2}},
                               FilterOp{Noise{false, false, 50, 1}}, FilterOp{Emboss{45, 2, 100}}}) {
        EXPECT_EQ(cpu_filter_kernel(op, mask), mask) << "kind " << op.index();
    }
}

TEST(FilterKernel, BoxBlurRadiusIsCappedAt1000) {
    LinearFrame f = LinearFrame::zeroed(3000, 1, 1);
    f.pixels[10] = 1.0f;
    EXPECT_EQ(cpu_filter_kernel(BoxBlur{5000}, f), cpu_filter_kernel(BoxBlur{1000}, f));
    EXPECT_NE(cpu_filter_kernel(BoxBlur{999}, f), cpu_filter_kernel(BoxBlur{1000}, f));
}

TEST(FilterKernel, DirectionalBlurAveragesAlongTheAngle) {
    LinearFrame ramp = LinearFrame::zeroed(8, 3, 4);
    for (std::uint64_t y = 0; y < 3; ++y) {
        for (std::uint64_t x = 0; x < 8; ++x) {
            float* p = ramp.pixels.data() + ramp.index(x, y);
            p[0] = static_cast<float>(x) / 8.0f;
            p[3] = 1.0f;
        }
    }
    // Along the ramp (0°) samples at x − 1, x, x + 1 keep the interior; across it (90°) nothing moves.
    const LinearFrame along = cpu_filter_kernel(DirectionalBlur{0.0f, 2.0f}, ramp);
    EXPECT_FLOAT_EQ(along.pixels[along.index(4, 1)], 0.5f);
    EXPECT_FLOAT_EQ(along.pixels[along.index(0, 1)], (0.0f + 0.0f + 0.125f) / 3.0f);
    const LinearFrame across = cpu_filter_kernel(DirectionalBlur{90.0f, 2.0f}, ramp);
    EXPECT_NEAR(across.pixels[across.index(4, 1)], 0.5f, 1e-6f);
    EXPECT_EQ(cpu_filter_kernel(DirectionalBlur{0.0f, 5000.0f}, ramp),
              cpu_filter_kernel(DirectionalBlur{0.0f, 1000.0f}, ramp));
}

TEST(FilterKernel, UnsharpAndHighPassKeepColourWithinAlpha) {
    const LinearFrame f = pattern(16, 16);
    const LinearFrame sharp = cpu_filter_kernel(UnsharpMask{1000.0f, 1.5f, 0.0f}, f);
    const LinearFrame high = cpu_filter_kernel(HighPass{1.5f}, f);
    for (std::size_t p = 0; p < f.pixels.size(); p += 4) {
        const float a = f.pixels[p + 3];
        EXPECT_EQ(sharp.pixels[p + 3], a);
        EXPECT_EQ(high.pixels[p + 3], a);
        for (int c = 0; c < 3; ++c) {
            EXPECT_GE(sharp.pixels[p + c], 0.0f);
            EXPECT_LE(sharp.pixels[p + c], std::max(a, f.pixels[p + c]));
            EXPECT_GE(high.pixels[p + c], 0.0f);
            EXPECT_LE(high.pixels[p + c], a);
        }
    }
    // A flat picture has no detail: high pass gives half alpha, unsharp mask changes nothing.
    LinearFrame flat = LinearFrame::zeroed(5, 5, 4);
    for (std::size_t p = 0; p < flat.pixels.size(); p += 4) {
        flat.pixels[p] = flat.pixels[p + 1] = flat.pixels[p + 2] = 0.3f;
        flat.pixels[p + 3] = 0.8f;
    }
    EXPECT_NEAR(cpu_filter_kernel(HighPass{2.0f}, flat).pixels[12], 0.4f, 1e-6f);
    EXPECT_EQ(cpu_filter_kernel(UnsharpMask{300.0f, 2.0f, 10.0f}, flat), flat);
    // Colour within half its alpha differs from its blur by less than alpha: the full threshold
    // leaves it alone.
    LinearFrame soft = f;
    for (std::size_t p = 0; p < soft.pixels.size(); ++p) {
        soft.pixels[p] *= p % 4 == 3 ? 1.0f : 0.5f;
    }
    EXPECT_EQ(cpu_filter_kernel(UnsharpMask{300.0f, 1.0f, 255.0f}, soft), soft);
    EXPECT_NE(cpu_filter_kernel(UnsharpMask{300.0f, 1.0f, 20.0f}, soft), soft);
}

TEST(FilterKernel, NoiseIsRepeatableBoundedAndMonochromeMovesChannelsAlike) {
    LinearFrame grey = LinearFrame::zeroed(20, 20, 4);
    for (std::size_t p = 0; p < grey.pixels.size(); p += 4) {
        grey.pixels[p] = grey.pixels[p + 1] = grey.pixels[p + 2] = 0.25f;
        grey.pixels[p + 3] = 0.5f;
    }
    grey.pixels[3] = 0.0f;  // one transparent pixel
    for (const bool gaussian : {false, true}) {
        const LinearFrame a = cpu_filter_kernel(Noise{gaussian, true, 80.0f, 42}, grey);
        EXPECT_EQ(a, cpu_filter_kernel(Noise{gaussian, true, 80.0f, 42}, grey));
        EXPECT_NE(a, cpu_filter_kernel(Noise{gaussian, true, 80.0f, 43}, grey));
        EXPECT_EQ(a.pixels[0], 0.25f);  // the transparent pixel stays
        int moved = 0;
        for (std::size_t p = 4; p < a.pixels.size(); p += 4) {
            EXPECT_EQ(a.pixels[p], a.pixels[p + 1]);
            EXPECT_EQ(a.pixels[p], a.pixels[p + 2]);
            EXPECT_GE(a.pixels[p], 0.0f);
            EXPECT_LE(a.pixels[p], 0.5f);
            moved += a.pixels[p] != 0.25f;
        }
        EXPECT_GT(moved, 300);
        const LinearFrame colour = cpu_filter_kernel(Noise{gaussian, false, 80.0f, 42}, grey);
        int differ = 0;
        for (std::size_t p = 4; p < colour.pixels.size(); p += 4) {
            differ += colour.pixels[p] != colour.pixels[p + 1];
        }
        EXPECT_GT(differ, 300);
    }
    // Uniform noise: channel + (2u − 1) × k × alpha at the pixel's own hash.
    const LinearFrame u = cpu_filter_kernel(Noise{false, false, 100.0f, 5}, grey);
    const float h = hash01(3, 2, 5 + 7919 * 1);
    EXPECT_FLOAT_EQ(u.pixels[grey.index(3, 2) + 1],
                    std::clamp(0.25f + (2 * h - 1) * 0.5f * 0.5f, 0.0f, 0.5f));
}

TEST(FilterKernel, MedianRemovesASpeckAndGivesBinCentres) {
    LinearFrame f = LinearFrame::zeroed(7, 7, 4);
    for (std::size_t p = 0; p < f.pixels.size(); p += 4) {
        f.pixels[p + 3] = 1.0f;
    }
    f.pixels[f.index(3, 3)] = 1.0f;
    const LinearFrame m = cpu_filter_kernel(MedianFilter{1}, f);
    EXPECT_FLOAT_EQ(m.pixels[m.index(3, 3)], 0.5f / 1024.0f);
    EXPECT_FLOAT_EQ(m.pixels[m.index(3, 3) + 3], 1023.5f / 1024.0f);

    const LinearFrame p = pattern(9, 8);
    const LinearFrame med = cpu_filter_kernel(MedianFilter{2}, p);
    for (std::size_t i = 0; i < med.pixels.size(); ++i) {
        const float bin = med.pixels[i] * 1024.0f - 0.5f;
        EXPECT_EQ(bin, std::floor(bin)) << i;
        if (i % 4 != 3) {
            EXPECT_LE(med.pixels[i], med.pixels[i - i % 4 + 3]);
        }
    }
    EXPECT_EQ(cpu_filter_kernel(MedianFilter{500}, p), cpu_filter_kernel(MedianFilter{64}, p));
}

TEST(FilterKernel, MedianMatchesASortedWindow) {
    const LinearFrame p = pattern(11, 6);
    const LinearFrame med = cpu_filter_kernel(MedianFilter{1}, p);
    for (std::int64_t y = 0; y < 6; ++y) {
        for (std::int64_t x = 0; x < 11; ++x) {
            std::vector<int> bins;
            for (std::int64_t dy = -1; dy <= 1; ++dy) {
                for (std::int64_t dx = -1; dx <= 1; ++dx) {
                    const auto xx = static_cast<std::uint64_t>(std::clamp<std::int64_t>(x + dx, 0, 10));
                    const auto yy = static_cast<std::uint64_t>(std::clamp<std::int64_t>(y + dy, 0, 5));
                    bins.push_back(static_cast<int>(p.pixels[p.index(xx, yy) + 3] * 1023.999f));
                }
            }
            std::sort(bins.begin(), bins.end());
            const auto idx = med.index(static_cast<std::uint64_t>(x), static_cast<std::uint64_t>(y)) + 3;
            EXPECT_FLOAT_EQ(med.pixels[idx], (bins[4] + 0.5f) / 1024.0f);
        }
    }
}

TEST(FilterKernel, EmbossOfAFlatPictureIsMidGrey) {
    LinearFrame flat = LinearFrame::zeroed(6, 6, 4);
    for (std::size_t p = 0; p < flat.pixels.size(); p += 4) {
        flat.pixels[p] = 0.2f;
        flat.pixels[p + 1] = 0.4f;
        flat.pixels[p + 2] = 0.1f;
        flat.pixels[p + 3] = 0.8f;
    }
    const LinearFrame e = cpu_filter_kernel(Emboss{30.0f, 3, 250.0f}, flat);
    for (std::size_t p = 0; p < e.pixels.size(); p += 4) {
        EXPECT_FLOAT_EQ(e.pixels[p], 0.4f);
        EXPECT_FLOAT_EQ(e.pixels[p + 2], 0.4f);
        EXPECT_EQ(e.pixels[p + 3], 0.8f);
    }
    // A step from dark to light, seen along 0°, lifts the edge above mid grey.
    LinearFrame step = flat;
    for (std::uint64_t y = 0; y < 6; ++y) {
        for (std::uint64_t x = 3; x < 6; ++x) {
            step.pixels[step.index(x, y)] = 0.8f;
        }
    }
    const LinearFrame s = cpu_filter_kernel(Emboss{0.0f, 1, 100.0f}, step);
    EXPECT_GT(s.pixels[s.index(2, 2)], 0.4f);
    EXPECT_FLOAT_EQ(s.pixels[s.index(0, 2)], 0.4f);
}

TEST(FilterKernel, PixelateCellsAreCutAtTheEdges) {
    LinearFrame f = LinearFrame::zeroed(10, 10, 1);
    for (std::uint64_t y = 0; y < 10; ++y) {
        for (std::uint64_t x = 0; x < 10; ++x) {
            f.pixels[f.index(x, y)] = static_cast<float>(x);
        }
    }
    const LinearFrame p = cpu_filter_kernel(Pixelate{4}, f);
    EXPECT_FLOAT_EQ(p.pixels[p.index(0, 0)], 1.5f);
    EXPECT_FLOAT_EQ(p.pixels[p.index(3, 9)], 1.5f);
    EXPECT_FLOAT_EQ(p.pixels[p.index(4, 5)], 5.5f);
    EXPECT_FLOAT_EQ(p.pixels[p.index(8, 8)], 8.5f);
    EXPECT_FLOAT_EQ(p.pixels[p.index(9, 0)], 8.5f);
}

TEST(FilterKernel, NotANumberAlphaGetsNumericBounds) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    LinearFrame f = pattern(7, 7);
    float* hole = f.pixels.data() + f.index(3, 3);
    hole[3] = nan;
    const FilterOp ops[] = {UnsharpMask{200.0f, 1.0f, 0.0f}, HighPass{1.0f},  Noise{false, false, 100.0f, 3},
                            Noise{true, false, 100.0f, 3},   MedianFilter{1}, Emboss{45.0f, 1, 200.0f}};
    for (const FilterOp& op : ops) {
        const LinearFrame out = cpu_filter_kernel(op, f);
        const float* px = out.pixels.data() + out.index(3, 3);
        for (int c = 0; c < 3; ++c) {
            EXPECT_FALSE(std::isnan(px[c])) << "kind " << op.index() << " channel " << c;
            EXPECT_GE(px[c], 0.0f) << "kind " << op.index();
        }
    }
    // High pass bounds colour by alpha: a pixel whose alpha is not a number is bounded as transparent.
    const LinearFrame high = cpu_filter_kernel(HighPass{1.0f}, f);
    EXPECT_EQ(high.pixels[high.index(3, 3)], 0.0f);
    // The median sorts a not-a-number value into the lowest bin.
    const LinearFrame med = cpu_filter_kernel(MedianFilter{1}, LinearFrame{{nan}, 1, 1, 1});
    EXPECT_FLOAT_EQ(med.pixels[0], 0.5f / 1024.0f);
}

// A card with hard edges, a diagonal, fine stripes and values beyond 1.
LinearFrame card(std::uint64_t w, std::uint64_t h) {
    LinearFrame f = LinearFrame::zeroed(w, h, 4);
    for (std::uint64_t y = 0; y < h; ++y) {
        for (std::uint64_t x = 0; x < w; ++x) {
            float* p = f.pixels.data() + f.index(x, y);
            const bool box = x > w / 4 && x < w / 2 && y > h / 5 && y < h / 2;
            const bool stripe = y > h * 2 / 3 && x % 2 == 0;
            const bool diagonal = x + 2 * y < w;
            const float a = diagonal ? 1.0f : 0.6f;
            p[0] = a * (box ? 4.0f : stripe ? 1.0f : 0.1f);
            p[1] = a * (diagonal ? 0.8f : 0.05f);
            p[2] = a * static_cast<float>(x) / static_cast<float>(w);
            p[3] = a;
        }
    }
    return f;
}

// The blur as defined: n + 1 held bilinear samples per pixel, one at a time.
LinearFrame directional_reference(const LinearFrame& in, float angle, float length) {
    LinearFrame out = in;
    const std::size_t n = std::max<std::size_t>(static_cast<std::size_t>(std::ceil(length)), 1);
    const float theta = angle * std::numbers::pi_v<float> / 180.0f;
    for (std::uint64_t y = 0; y < in.height; ++y) {
        for (std::uint64_t x = 0; x < in.width; ++x) {
            float sum[4] = {};
            for (std::size_t u = 0; u <= n; ++u) {
                const float t = (static_cast<float>(u) / static_cast<float>(n) - 0.5f) * length;
                const auto s = sample_bilinear(in, static_cast<float>(x) + std::cos(theta) * t,
                                               static_cast<float>(y) - std::sin(theta) * t);
                for (std::size_t c = 0; c < in.channels; ++c) sum[c] += s[c];
            }
            for (std::size_t c = 0; c < in.channels; ++c) {
                out.pixels[in.index(x, y) + c] = sum[c] / static_cast<float>(n + 1);
            }
        }
    }
    return out;
}

std::uint8_t level(float v) {
    return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
}

// Lines of under 12 samples, and lines along either axis at any length, are the sample sum.
TEST(FilterKernel, DirectionalBlurMatchesTheSampleSum) {
    const LinearFrame in = card(97, 61);
    const struct {
        float angle, length;
    } cases[] = {{0, 20}, {90, 7.5f}, {200, 3}, {30, 7.5f}, {-135, 10.5f}, {90, 150}, {180, 1000}, {-90, 33}};
    for (const auto& c : cases) {
        const LinearFrame got = cpu_filter_kernel(DirectionalBlur{c.angle, c.length}, in);
        const LinearFrame want = directional_reference(in, c.angle, c.length);
        int worst = 0;
        for (std::size_t i = 0; i < got.pixels.size(); ++i) {
            worst = std::max(worst, std::abs(int{level(got.pixels[i])} - int{level(want.pixels[i])}));
            ASSERT_NEAR(got.pixels[i], want.pixels[i], 2e-5f * std::max(1.0f, std::fabs(want.pixels[i])))
                << c.angle << " " << c.length << " at " << i;
        }
        EXPECT_LE(worst, 1) << c.angle << " " << c.length;  // a rounding tie at most
    }
}

// Longer lines take sheared running sums. Against the sample sum they differ by at most a
// quarter of the card's largest step between neighbouring pixels over the number of samples
// (the sums treat the samples as spread evenly along the line): at 20 samples up to 9 8-bit
// levels of linear value next to the HDR box, about 0.2 levels on average. A frame smaller
// than the line is held at its edges the same way. A frame with an infinity or not a number
// keeps the samples themselves, so such a value spoils only the pixels whose samples reach it.
TEST(FilterKernel, DirectionalBlurStaysNearTheSampleSumAtEveryAngle) {
    const LinearFrame in = card(61, 37);
    float step = 0.0f;
    for (std::uint64_t y = 0; y < in.height; ++y) {
        for (std::uint64_t x = 0; x < in.width; ++x) {
            for (std::size_t c = 0; c < 4; ++c) {
                const float v = in.pixels[in.index(x, y) + c];
                if (x + 1 < in.width) step = std::max(step, std::fabs(in.pixels[in.index(x + 1, y) + c] - v));
                if (y + 1 < in.height) step = std::max(step, std::fabs(in.pixels[in.index(x, y + 1) + c] - v));
            }
        }
    }
    const float angles[] = {0, 1, 12, 30, 41, 45, 77, 90, -135, 200};
    const float lengths[] = {3, 7.5f, 20, 33, 80, 150, 1000};
    for (const float angle : angles) {
        for (const float length : lengths) {
            const LinearFrame got = cpu_filter_kernel(DirectionalBlur{angle, length}, in);
            const LinearFrame want = directional_reference(in, angle, length);
            const float samples = std::ceil(length) + 1.0f;
            double total = 0.0;
            for (std::size_t i = 0; i < got.pixels.size(); ++i) {
                ASSERT_LE(std::fabs(got.pixels[i] - want.pixels[i]), 0.25f * step / samples + 2e-5f)
                    << angle << " " << length << " at " << i;
                total += std::abs(int{level(got.pixels[i])} - int{level(want.pixels[i])});
            }
            EXPECT_LT(total / static_cast<double>(got.pixels.size()), 0.25) << angle << " " << length;
        }
    }
    // Frames of one to three channels (sums one pixel at a time).
    for (const std::uint64_t channels : {1u, 3u}) {
        LinearFrame fewer = LinearFrame::zeroed(in.width, in.height, channels);
        for (std::size_t p = 0; p < in.width * in.height; ++p) {
            std::copy_n(in.pixels.data() + p * 4 + (4 - channels), channels, fewer.pixels.data() + p * channels);
        }
        for (const float angle : {1.0f, 30.0f, 100.0f}) {
            const LinearFrame got = cpu_filter_kernel(DirectionalBlur{angle, 40}, fewer);
            const LinearFrame want = directional_reference(fewer, angle, 40);
            for (std::size_t i = 0; i < got.pixels.size(); ++i) {
                ASSERT_NEAR(got.pixels[i], want.pixels[i], 0.25f * step / 41.0f + 2e-5f) << channels << " " << angle << " at " << i;
            }
        }
    }
    // Frames much longer than the line along it, where the running sums go a long way.
    for (const auto& [w, h, angle] : {std::tuple{700u, 23u, 30.0f}, std::tuple{23u, 700u, 100.0f}}) {
        const LinearFrame long_frame = card(w, h);
        const LinearFrame got = cpu_filter_kernel(DirectionalBlur{angle, 20}, long_frame);
        const LinearFrame want = directional_reference(long_frame, angle, 20);
        for (std::size_t i = 0; i < got.pixels.size(); ++i) {
            ASSERT_NEAR(got.pixels[i], want.pixels[i], 0.25f * step / 21.0f + 2e-5f)
                << w << " " << angle << " at " << i;
        }
    }
    const LinearFrame tiny = card(5, 3);
    for (const float angle : {30.0f, 80.0f}) {
        const LinearFrame got = cpu_filter_kernel(DirectionalBlur{angle, 400}, tiny);
        const LinearFrame want = directional_reference(tiny, angle, 400);
        for (std::size_t i = 0; i < got.pixels.size(); ++i) {
            EXPECT_NEAR(got.pixels[i], want.pixels[i], 0.25f * step / 401.0f + 2e-5f) << angle << " at " << i;
        }
    }
    // Inside the frame and at its corners, where only the rows held beyond the edge reach it.
    const struct {
        float angle, length;
        std::uint64_t x, y;
        float value;
    } odd_cases[] = {{30, 20, 30, 18, std::numeric_limits<float>::quiet_NaN()},
                     {30, 20, 5, 30, std::numeric_limits<float>::infinity()},
                     {100, 40, 0, 0, std::numeric_limits<float>::quiet_NaN()},
                     {30, 40, 60, 36, -std::numeric_limits<float>::infinity()},
                     {-135, 30, 0, 36, std::numeric_limits<float>::infinity()}};
    for (const auto& c : odd_cases) {
        LinearFrame odd = in;
        odd.pixels[odd.index(c.x, c.y) + 1] = c.value;
        const LinearFrame got = cpu_filter_kernel(DirectionalBlur{c.angle, c.length}, odd);
        const LinearFrame want = directional_reference(odd, c.angle, c.length);
        int spoiled = 0;
        for (std::uint64_t y = 0; y < odd.height; ++y) {
            for (std::uint64_t x = 0; x < odd.width; ++x) {
                const bool near = std::hypot(static_cast<double>(x) - static_cast<double>(c.x),
                                             static_cast<double>(y) - static_cast<double>(c.y)) <=
                                  c.length / 2 + 2;
                for (std::size_t k = 0; k < 4; ++k) {
                    const float g = got.pixels[odd.index(x, y) + k], w = want.pixels[odd.index(x, y) + k];
                    spoiled += !std::isfinite(g);
                    if (!near) {
                        ASSERT_NEAR(g, w, 1e-4f * std::max(1.0f, std::fabs(w)))
                            << c.angle << " " << c.x << " " << c.y << ": " << x << " " << y << " " << k;
                    }
                }
            }
        }
        EXPECT_GT(spoiled, 0) << c.angle << " " << c.x << " " << c.y;
        EXPECT_LT(spoiled, 200) << c.angle << " " << c.x << " " << c.y;
    }
}

// Written into storage left from before (here all not-a-number), the blur overwrites every value
// with the filtered copy's bytes: along and across the rows, nearly flat, shorter and longer than
// the frame, of every channel count, and on frames holding an infinity; a direction that is not a
// number gives the frame itself.
TEST(FilterKernel, DirectionalBlurIntoStorageGivesTheFilteredCopy) {
    const LinearFrame four = card(97, 61);
    LinearFrame odd = four;
    odd.pixels[odd.index(40, 20) + 2] = std::numeric_limits<float>::infinity();
    const struct {
        float angle, length;
    } cases[] = {{30, 20}, {100, 150}, {0.3f, 150},
                 {1, 200}, {45, 1000}, {-135, 33},
                 {30, 5},  {180, 60},  {std::numeric_limits<float>::quiet_NaN(), 40}};
    for (const std::uint64_t channels : {1u, 3u, 4u}) {
        for (const LinearFrame* source : {&four, static_cast<const LinearFrame*>(&odd)}) {
            LinearFrame in = LinearFrame::zeroed(source->width, source->height, channels);
            for (std::size_t p = 0; p < in.width * in.height; ++p) {
                std::copy_n(source->pixels.data() + p * 4 + (4 - channels), channels,
                            in.pixels.data() + p * channels);
            }
            for (const auto& c : cases) {
                const LinearFrame want = cpu_filter_kernel(DirectionalBlur{c.angle, c.length}, in);
                std::vector<float> got(in.pixels.size(), std::numeric_limits<float>::quiet_NaN());
                directional_blur_into(DirectionalBlur{c.angle, c.length}, in, got.data());
                ASSERT_EQ(got.size(), want.pixels.size());
                EXPECT_EQ(std::memcmp(got.data(), want.pixels.data(), got.size() * sizeof(float)), 0)
                    << channels << " channels, " << c.angle << " " << c.length
                    << (source == &odd ? ", odd" : "");
            }
        }
    }
}

// Where the processor has registers of sixteen floats the directional blur uses them; without
// them it gives the same values, on a frame wider than its bands' rings, at flat and steep,
// rising and falling angles, four and eight phases.
TEST(FilterKernel, DirectionalBlurIsTheSameInNarrowerRegisters) {
    const LinearFrame in = card(300, 170);
    for (const float angle : {30.0f, 5.0f, 100.0f, -135.0f}) {
        for (const float length : {20.0f, 1000.0f}) {
            const LinearFrame wide = cpu_filter_kernel(DirectionalBlur{angle, length}, in);
            allow_wide_registers(false);
            const LinearFrame narrow = cpu_filter_kernel(DirectionalBlur{angle, length}, in);
            allow_wide_registers(true);
            EXPECT_EQ(std::memcmp(wide.pixels.data(), narrow.pixels.data(), wide.pixels.size() * sizeof(float)), 0)
                << angle << " " << length;
        }
    }
}

// The filters run on the data-parallel pool; their values are the same on one thread.
TEST(FilterKernel, ResultsDoNotDependOnTheThreads) {
    const LinearFrame in = card(131, 77);
    const FilterOp ops[] = {GaussianBlur{2.5f},          GaussianBlur{12},       BoxBlur{4},
                            DirectionalBlur{41, 25},     UnsharpMask{150, 2, 3}, HighPass{3},
                            Noise{true, false, 60, 4},   Emboss{30, 3, 200},     Pixelate{5}};
    for (const FilterOp& op : ops) {
        const LinearFrame parallel = cpu_filter_kernel(op, in);
        LinearFrame single;
        {
            tbb::global_control one(tbb::global_control::max_allowed_parallelism, 1);
            single = cpu_filter_kernel(op, in);
        }
        EXPECT_EQ(std::memcmp(parallel.pixels.data(), single.pixels.data(), parallel.pixels.size() * sizeof(float)), 0)
            << op.index();
    }
}

TEST(SampleBilinear, BlendsAndHoldsEdges) {
    LinearFrame f = LinearFrame::zeroed(2, 2, 1);
    f.pixels = {0.0f, 1.0f, 2.0f, 3.0f};
    EXPECT_FLOAT_EQ(sample_bilinear(f, 0.5f, 0.5f)[0], 1.5f);
    EXPECT_FLOAT_EQ(sample_bilinear(f, 0.25f, 0.0f)[0], 0.25f);
    EXPECT_FLOAT_EQ(sample_bilinear(f, -5.0f, -5.0f)[0], 0.0f);
    EXPECT_FLOAT_EQ(sample_bilinear(f, 9.0f, 9.0f)[0], 3.0f);
    EXPECT_FLOAT_EQ(sample_bilinear(f, std::nanf(""), 1.0f)[0], 2.0f);
    EXPECT_EQ(sample_bilinear(LinearFrame::zeroed(0, 0, 4), 0, 0), (std::array<float, 4>{}));
}

}  // namespace
}  // namespace raster_core::blend
