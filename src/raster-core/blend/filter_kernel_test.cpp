#include <gtest/gtest.h>

#include <tbb/global_control.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <numbers>
#include <tuple>
#include <utility>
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

// The blur as defined at one pixel, in double precision: n + 1 held bilinear samples, one at a time.
std::array<double, 4> directional_reference_at(const LinearFrame& in, float angle, float length, std::uint64_t x,
                                               std::uint64_t y) {
    const double l = std::clamp(static_cast<double>(length), 0.0, 1000.0);
    const std::size_t n = std::max<std::size_t>(static_cast<std::size_t>(std::ceil(l)), 1);
    const double theta = static_cast<double>(angle) * std::numbers::pi / 180.0;
    const double last_x = static_cast<double>(in.width - 1), last_y = static_cast<double>(in.height - 1);
    const auto at = [&](std::uint64_t x, std::uint64_t y, std::size_t c) {
        return static_cast<double>(
            in.pixels[in.index(std::min(x, in.width - 1), std::min(y, in.height - 1)) + c]);
    };
    std::array<double, 4> sum{};
    for (std::size_t u = 0; u <= n; ++u) {
        const double t = (static_cast<double>(u) / static_cast<double>(n) - 0.5) * l;
        const double sx = std::clamp(static_cast<double>(x) + std::cos(theta) * t, 0.0, last_x);
        const double sy = std::clamp(static_cast<double>(y) - std::sin(theta) * t, 0.0, last_y);
        const auto x0 = static_cast<std::uint64_t>(std::floor(sx)), y0 = static_cast<std::uint64_t>(std::floor(sy));
        const double fx = sx - std::floor(sx), fy = sy - std::floor(sy);
        for (std::size_t c = 0; c < in.channels; ++c) {
            const double top = at(x0, y0, c) + (at(x0 + 1, y0, c) - at(x0, y0, c)) * fx;
            const double bottom = at(x0, y0 + 1, c) + (at(x0 + 1, y0 + 1, c) - at(x0, y0 + 1, c)) * fx;
            sum[c] += top + (bottom - top) * fy;
        }
    }
    for (std::size_t c = 0; c < in.channels; ++c)
        sum[c] /= static_cast<double>(n + 1);
    return sum;
}

std::vector<double> directional_reference(const LinearFrame& in, float angle, float length) {
    std::vector<double> out(in.pixels.size());
    for (std::uint64_t y = 0; y < in.height; ++y) {
        for (std::uint64_t x = 0; x < in.width; ++x) {
            const std::array<double, 4> sum = directional_reference_at(in, angle, length, x, y);
            std::copy_n(sum.begin(), in.channels, out.begin() + static_cast<std::ptrdiff_t>(in.index(x, y)));
        }
    }
    return out;
}

// A black frame with one bright thing on it: a 3 x 3 highlight of the given linear value, or a
// line one pixel wide at 30 degrees.
LinearFrame highlight(std::uint64_t w, std::uint64_t h, float value) {
    LinearFrame f = LinearFrame::zeroed(w, h, 4);
    for (std::uint64_t y = h / 2 - 1; y <= h / 2 + 1; ++y) {
        for (std::uint64_t x = w / 2 - 1; x <= w / 2 + 1; ++x) {
            std::fill_n(f.pixels.data() + f.index(x, y), 4, value);
        }
    }
    return f;
}

LinearFrame line_at_30(std::uint64_t w, std::uint64_t h) {
    LinearFrame f = LinearFrame::zeroed(w, h, 4);
    for (std::uint64_t x = 0; x < w; ++x) {
        const double y = static_cast<double>(h) / 2 - (static_cast<double>(x) - static_cast<double>(w) / 2) *
                                                          std::tan(std::numbers::pi / 6);
        if (y >= 0 && y < static_cast<double>(h)) {
            std::fill_n(f.pixels.data() + f.index(x, static_cast<std::uint64_t>(y)), 4, 1.0f);
        }
    }
    return f;
}

// Every pixel is the average of its n + 1 held bilinear samples within 1e-4, at every angle and
// length: along and near the axes, steep and flat, rising and falling, shorter and far longer
// than the frame, on frames of odd sizes, one pixel wide or high, and of one to four channels.
TEST(FilterKernel, DirectionalBlurIsTheSampleSum) {
    const auto check = [](const LinearFrame& in, float angle, float length, const char* what) {
        const LinearFrame got = cpu_filter_kernel(DirectionalBlur{angle, length}, in);
        const std::vector<double> want = directional_reference(in, angle, length);
        ASSERT_EQ(got.pixels.size(), want.size());
        double worst = 0.0;
        std::size_t at = 0;
        for (std::size_t i = 0; i < want.size(); ++i) {
            const double e = std::fabs(static_cast<double>(got.pixels[i]) - want[i]);
            if (e > worst) {
                worst = e;
                at = i;
            }
        }
        EXPECT_LE(worst, 1e-4) << what << " " << in.width << "x" << in.height << "x" << in.channels
                               << ", angle " << angle << ", length " << length << ": worst at value " << at
                               << ", " << got.pixels[at] << " for " << want[at];
    };
    const LinearFrame odd = card(23, 13);
    for (const float angle :
         {0.0f, 0.02f, 1.0f, 12.0f, 30.0f, 41.0f, 45.0f, 77.0f, 90.0f, -30.0f, -135.0f, 200.0f}) {
        for (const float length : {0.0f, 0.4f, 3.0f, 7.5f, 20.0f, 46.0f, 115.0f, 400.0f}) {
            check(odd, angle, length, "card");
        }
    }
    const LinearFrame thin[] = {card(1, 29), card(29, 1), card(5, 3)};
    for (const LinearFrame& in : thin) {
        for (const float angle : {0.02f, 30.0f, 45.0f, 90.0f, -30.0f}) {
            for (const float length : {3.0f, 115.0f, 1000.0f}) {
                check(in, angle, length, "thin");
            }
        }
    }
    // Beside a highlight far brighter than white, and along a thin line, where the sums of
    // sheared rows gave five times the background and 8 % too little.
    check(highlight(41, 31, 20.0f), 30.0f, 46.0f, "highlight");
    check(highlight(41, 31, 1000.0f), 12.0f, 23.0f, "highlight");
    check(line_at_30(61, 41), 30.0f, 400.0f, "line");
    // Near an axis, running sums along a wide frame and down a tall one, beside a highlight too.
    check(highlight(41, 31, 1000.0f), 0.02f, 400.0f, "highlight");
    check(card(400, 3), 0.5f, 1000.0f, "wide");
    check(card(3, 300), 90.3f, 999.3f, "tall");
    for (const std::uint64_t channels : {1u, 2u, 3u}) {
        LinearFrame fewer = LinearFrame::zeroed(odd.width, odd.height, channels);
        for (std::size_t p = 0; p < odd.width * odd.height; ++p) {
            std::copy_n(odd.pixels.data() + p * 4 + (4 - channels), channels,
                        fewer.pixels.data() + p * channels);
        }
        for (const float angle : {1.0f, 30.0f, 100.0f})
            check(fewer, angle, 40.0f, "channels");
    }
}

// Long lines off the axes over a frame large enough for the transforms to pay: every value is the
// sum of its samples to a float's rounding (checked at a spread of pixels, the edges among them),
// the same written into storage left from before, and the same on one thread.
TEST(FilterKernel, DirectionalBlurOverALargeFrameIsTheSampleSum) {
    const LinearFrame in = card(480, 270);
    for (const auto& [angle, length] : {std::pair{30.0f, 300.0f}, std::pair{100.0f, 400.0f}}) {
        const LinearFrame got = cpu_filter_kernel(DirectionalBlur{angle, length}, in);
        double worst = 0.0;
        for (std::uint64_t y = 0; y < in.height; y += 7) {
            for (std::uint64_t x = y % 11; x < in.width; x += 11) {
                const std::array<double, 4> want = directional_reference_at(in, angle, length, x, y);
                for (std::size_t c = 0; c < 4; ++c) {
                    worst = std::max(worst, std::fabs(static_cast<double>(got.pixels[in.index(x, y) + c]) - want[c]) /
                                                std::max(1.0, std::fabs(want[c])));
                }
            }
        }
        EXPECT_LE(worst, 3e-7) << angle << " " << length;
        std::vector<float> into(in.pixels.size(), std::numeric_limits<float>::quiet_NaN());
        directional_blur_into(DirectionalBlur{angle, length}, in, into.data());
        EXPECT_EQ(std::memcmp(into.data(), got.pixels.data(), into.size() * sizeof(float)), 0) << angle << " " << length;
        tbb::global_control one(tbb::global_control::max_allowed_parallelism, 1);
        const LinearFrame single = cpu_filter_kernel(DirectionalBlur{angle, length}, in);
        EXPECT_EQ(std::memcmp(got.pixels.data(), single.pixels.data(), got.pixels.size() * sizeof(float)), 0)
            << angle << " " << length;
    }
}

// A long line over a frame the transforms would take, but for one value beyond what they take
// (far brighter than any picture, or not a number): the blur takes the taps instead, so every
// pixel is still the sum of its samples to the taps' float sums (the transforms would be some
// 1e-3 off), the ones the odd value reaches aside where it is not a number.
TEST(FilterKernel, DirectionalBlurOverALargeFrameWithAnOddValueTakesTheTaps) {
    const LinearFrame in = card(480, 270);
    const float angle = 30.0f, length = 300.0f;
    for (const float value : {1.0e7f, std::numeric_limits<float>::quiet_NaN()}) {
        LinearFrame odd = in;
        odd.pixels[odd.index(240, 135) + 2] = value;
        const LinearFrame got = cpu_filter_kernel(DirectionalBlur{angle, length}, odd);
        double worst = 0.0;
        int spoiled = 0;
        for (std::uint64_t y = 0; y < in.height; y += 7) {
            for (std::uint64_t x = y % 11; x < in.width; x += 11) {
                const bool near = std::hypot(static_cast<double>(x) - 240.0, static_cast<double>(y) - 135.0) <=
                                  length / 2 + 2;
                const std::array<double, 4> want = directional_reference_at(odd, angle, length, x, y);
                for (std::size_t c = 0; c < 4; ++c) {
                    const float g = got.pixels[in.index(x, y) + c];
                    if (std::isnan(value) && near && c == 2) {
                        spoiled += std::isnan(g);
                        continue;
                    }
                    const double e = std::fabs(static_cast<double>(g) - want[c]) / std::max(1.0, std::fabs(want[c]));
                    worst = std::isnan(e) ? std::numeric_limits<double>::infinity() : std::max(worst, e);
                }
            }
        }
        EXPECT_LE(worst, 1e-5) << value;
        EXPECT_EQ(spoiled > 0, std::isnan(value)) << value;
    }
}

// An infinity or a value that is not a number spoils only the pixels whose samples reach it:
// inside the frame and at its corners, where only the rows held beyond the edge reach it.
TEST(FilterKernel, DirectionalBlurKeepsAnOddValueToItsReach) {
    const LinearFrame in = card(61, 37);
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
        const std::vector<double> want = directional_reference(in, c.angle, c.length);
        int spoiled = 0;
        for (std::uint64_t y = 0; y < odd.height; ++y) {
            for (std::uint64_t x = 0; x < odd.width; ++x) {
                const bool near = std::hypot(static_cast<double>(x) - static_cast<double>(c.x),
                                             static_cast<double>(y) - static_cast<double>(c.y)) <=
                                  c.length / 2 + 2;
                for (std::size_t k = 0; k < 4; ++k) {
                    const float g = got.pixels[odd.index(x, y) + k];
                    spoiled += !std::isfinite(g);
                    if (!near || k != 1) {
                        ASSERT_NEAR(g, want[odd.index(x, y) + k], 1e-4)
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
// them it gives the same values, on a frame wider than a strip of its columns, at flat and steep,
// rising and falling angles.
TEST(FilterKernel, DirectionalBlurIsTheSameInNarrowerRegisters) {
    if (!__builtin_cpu_supports("avx512f") || !__builtin_cpu_supports("avx2") ||
        !__builtin_cpu_supports("fma")) {
        GTEST_SKIP()
            << "this processor lacks registers of sixteen floats (AVX-512) or of eight (AVX2 with FMA): "
               "only one width runs here, so there is nothing to compare";
    }
    const LinearFrame in = card(300, 170);
    for (const float angle : {30.0f, 5.0f, 0.02f, 100.0f, -135.0f}) {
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
