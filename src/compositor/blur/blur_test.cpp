#include "compositor/blur/blur.h"

#include <atomic>
#include <bit>
#include <cmath>
#include <cstring>
#include <vector>

#include <gtest/gtest.h>
#include <oneapi/tbb/task_arena.h>

#include "raster-core/blend/blur.h"

namespace compositor::blur {
namespace {

// Noise, with a band of negative zeros so that a sum started other than the serial way shows in
// the sign bits.
LinearFrame noise_frame(std::uint64_t w, std::uint64_t h, std::uint64_t ch) {
    LinearFrame f = LinearFrame::zeroed(w, h, ch);
    std::uint32_t s = 12345;
    for (std::size_t i = 0; i < f.pixels.size(); ++i) {
        s = s * 1664525u + 1013904223u;
        f.pixels[i] = i < f.pixels.size() / 3 ? -0.0f : static_cast<float>(s >> 8) / 16777216.0f;
    }
    return f;
}

bool same_bits(const LinearFrame& a, const LinearFrame& b) {
    return a.width == b.width && a.height == b.height && a.pixels.size() == b.pixels.size() &&
           std::memcmp(a.pixels.data(), b.pixels.data(), a.pixels.size() * sizeof(float)) == 0;
}

// The exact sampled Gaussian as one 2-D convolution with held edges, in double precision.
std::vector<double> direct_gaussian(const LinearFrame& f, double sigma) {
    const int r = static_cast<int>(std::ceil(3 * sigma));
    std::vector<double> w;
    double total = 0;
    for (int i = -r; i <= r; ++i) {
        w.push_back(std::exp(-(i * i) / (2 * sigma * sigma)));
        total += w.back();
    }
    for (double& v : w) v /= total;
    const int W = static_cast<int>(f.width), H = static_cast<int>(f.height), C = static_cast<int>(f.channels);
    std::vector<double> out(f.pixels.size());
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
            for (int c = 0; c < C; ++c) {
                double acc = 0;
                for (int j = -r; j <= r; ++j)
                    for (int i = -r; i <= r; ++i) {
                        const int sx = std::clamp(x + i, 0, W - 1), sy = std::clamp(y + j, 0, H - 1);
                        acc += w[i + r] * w[j + r] * f.pixels[(sy * W + sx) * C + c];
                    }
                out[(y * W + x) * C + c] = acc;
            }
    return out;
}

// Three box averages of the given radii, each along rows then columns, held edges, in double.
std::vector<double> direct_boxes(const LinearFrame& f, std::array<int, 3> radii) {
    const int W = static_cast<int>(f.width), H = static_cast<int>(f.height), C = static_cast<int>(f.channels);
    std::vector<double> v(f.pixels.begin(), f.pixels.end());
    for (int r : radii) {
        for (int pass = 0; pass < 2; ++pass) {
            std::vector<double> out(v.size());
            for (int y = 0; y < H; ++y)
                for (int x = 0; x < W; ++x)
                    for (int c = 0; c < C; ++c) {
                        double acc = 0;
                        for (int k = -r; k <= r; ++k) {
                            const int sx = pass == 0 ? std::clamp(x + k, 0, W - 1) : x;
                            const int sy = pass == 1 ? std::clamp(y + k, 0, H - 1) : y;
                            acc += v[(sy * W + sx) * C + c];
                        }
                        out[(y * W + x) * C + c] = acc / (2 * r + 1);
                    }
            v = std::move(out);
        }
    }
    return v;
}

TEST(Blur, MatchesDirectComputationsAndTheSerialBlurBitForBit) {
    struct Case {
        float sigma;
        std::uint64_t w, h, ch;
    };
    for (const Case& c : {Case{0.3f, 9, 7, 4}, Case{2.5f, 37, 23, 4}, Case{8.0f, 61, 50, 1}, Case{8.0001f, 45, 40, 4},
                          Case{12.5f, 70, 33, 2}, Case{20.0f, 90, 64, 3},
                          // Wider than one strip of columns: strips are blurred apart.
                          Case{5.0f, 200, 40, 4}}) {
        SCOPED_TRACE(c.sigma);
        const LinearFrame input = noise_frame(c.w, c.h, c.ch);
        LinearFrame parallel = input;
        gaussian_blur(parallel, c.sigma);
        LinearFrame serial = input;
        raster_core::blend::gaussian_blur(serial, c.sigma);
        EXPECT_TRUE(same_bits(parallel, serial));

        std::vector<double> expected;
        if (c.sigma <= 8) {
            expected = direct_gaussian(input, c.sigma);
        } else {
            const auto r = raster_core::blend::gaussian_box_radii(c.sigma);
            expected = direct_boxes(input, {int(r[0]), int(r[1]), int(r[2])});
        }
        double worst = 0;
        for (std::size_t i = 0; i < expected.size(); ++i) {
            worst = std::max(worst, std::fabs(expected[i] - parallel.pixels[i]));
        }
        EXPECT_LT(worst, 2e-5);
    }
}

// Sizes around the edges of the parallel split (strips of 256 values across, groups of 8 rows,
// windows of 2r + 1 rows down, rows wrapping round such a window), frames smaller than a kernel,
// and the standard deviations where the method changes; each on one thread and on all, bit for
// bit against the serial blur.
TEST(Blur, EqualsTheSerialBlurAcrossSplitBoundariesOnOneThreadAndAll) {
    struct Case {
        std::uint64_t w, h, ch;
    };
    const Case sizes[] = {{1, 1, 4},   {1, 57, 4},   {57, 1, 4},  {2, 3, 1},    {63, 31, 4},  {64, 33, 4},
                          {65, 65, 4}, {255, 17, 1}, {257, 9, 1}, {129, 47, 2}, {86, 97, 3},  {128, 130, 4}};
    for (const float sigma : {0.3f, 5.0f, 8.0f, 8.0001f, 20.0f}) {
        for (const Case& c : sizes) {
            SCOPED_TRACE(testing::Message() << "sigma " << sigma << ", " << c.w << "x" << c.h << "x" << c.ch);
            const LinearFrame input = noise_frame(c.w, c.h, c.ch);
            LinearFrame serial = input;
            raster_core::blend::gaussian_blur(serial, sigma);
            LinearFrame all = input;
            gaussian_blur(all, sigma);
            EXPECT_TRUE(same_bits(all, serial));
            LinearFrame one = input;
            tbb::task_arena(1).execute([&] { gaussian_blur(one, sigma); });
            EXPECT_TRUE(same_bits(one, serial));
        }
    }
}

TEST(Blur, LeavesSmallSigmaEmptyFramesAndUniformPicturesAlone) {
    LinearFrame f = noise_frame(5, 4, 4);
    const LinearFrame before = f;
    for (float sigma : {0.29f, -1.0f, std::nanf("")}) {
        gaussian_blur(f, sigma);
        EXPECT_EQ(f, before);
    }
    LinearFrame empty = LinearFrame::zeroed(0, 6, 4);
    gaussian_blur(empty, 3.0f);
    EXPECT_EQ(empty.width, 0u);
    EXPECT_EQ(empty.height, 6u);

    // Held edges: a uniform picture stays uniform up to rounding, with no dark border.
    for (float sigma : {3.0f, 30.0f}) {
        LinearFrame uniform = LinearFrame::zeroed(40, 30, 1);
        std::fill(uniform.pixels.begin(), uniform.pixels.end(), 0.75f);
        gaussian_blur(uniform, sigma);
        for (float v : uniform.pixels) {
            ASSERT_NEAR(v, 0.75f, 1e-5f);
        }
    }
}

TEST(Blur, BoxBlurAndTransposeAgreeWithTheSerialForms) {
    const LinearFrame input = noise_frame(130, 70, 4);
    for (std::uint32_t r : {0u, 1u, 9u, 200u}) {
        LinearFrame a = input, b = input;
        box_blur(a, r);
        raster_core::blend::box_blur(b, r);
        EXPECT_TRUE(same_bits(a, b)) << r;
    }
    for (std::uint64_t ch : {1u, 3u, 4u}) {
        const LinearFrame f = noise_frame(131, 67, ch);
        EXPECT_TRUE(same_bits(transposed(f), raster_core::blend::transposed(f)));
        EXPECT_TRUE(same_bits(transposed(transposed(f)), f));
    }
}

// Kernels that need only a blurred alpha blur it alone, in a buffer of their own: it must equal
// the alpha of the whole picture blurred.
TEST(Blur, OneChannelAloneEqualsThatChannelOfTheWholePicture) {
    const LinearFrame input = noise_frame(300, 41, 4);
    for (float sigma : {2.0f, 20.0f}) {
        LinearFrame whole = input;
        gaussian_blur(whole, sigma);
        std::vector<float> alpha(300 * 41);
        for (std::size_t i = 0; i < alpha.size(); ++i) alpha[i] = input.pixels[i * 4 + 3];
        gaussian_blur(PixelRows{alpha.data(), 300, 41, 1}, sigma);
        for (std::size_t i = 0; i < alpha.size(); ++i) {
            ASSERT_EQ(std::bit_cast<std::uint32_t>(alpha[i]), std::bit_cast<std::uint32_t>(whole.pixels[i * 4 + 3]))
                << sigma << " at " << i;
        }
    }
}

// Blurred from a picture held elsewhere, or made a row at a time, and handed on in pieces, every
// value comes exactly once and equals the in-place blur's, the source untouched and the buffer's
// old contents unread: below 0.3, with the exact kernel and with three boxes, for every channel
// count, across strips and bands. A made row is made once, before any piece of it.
TEST(Blur, PiecesOfABlurredSourceEqualTheBlurInPlace) {
    struct Case {
        float sigma;
        std::uint64_t w, h, ch;
    };
    for (const Case& c : {Case{0.2f, 9, 5, 4}, Case{2.5f, 300, 23, 4}, Case{5.0f, 129, 31, 3}, Case{1.0f, 70, 9, 2},
                          Case{8.0001f, 200, 40, 4}, Case{20.0f, 90, 64, 3}, Case{3.0f, 257, 9, 1},
                          // Tall enough that strips are cut into bands of rows.
                          Case{4.0f, 70, 777, 3}, Case{1.5f, 9, 1030, 4}}) {
        SCOPED_TRACE(testing::Message() << "sigma " << c.sigma << ", " << c.w << "x" << c.h << "x" << c.ch);
        const LinearFrame input = noise_frame(c.w, c.h, c.ch);
        LinearFrame want = input;
        gaussian_blur(want, c.sigma);
        const LinearFrame source = input;
        std::vector<float> buffer(input.pixels.size(), std::nanf(""));
        std::vector<float> got(input.pixels.size(), std::nanf(""));
        std::vector<std::atomic<int>> times(input.pixels.size());
        const std::uint64_t row_len = c.w * c.ch;
        gaussian_blur(source.pixels.data(), PixelRows{buffer.data(), c.w, c.h, c.ch}, c.sigma,
                      [&](std::uint64_t y, std::uint64_t first, std::uint64_t n, const float* values) {
                          ASSERT_LE(first + n, row_len);
                          for (std::uint64_t i = 0; i < n; ++i) {
                              got[y * row_len + first + i] = values[i];
                              ++times[y * row_len + first + i];
                          }
                      });
        EXPECT_EQ(source, input);
        const auto expect_each_once = [&] {
            for (std::size_t i = 0; i < got.size(); ++i) {
                ASSERT_EQ(times[i].load(), 1) << i;
                ASSERT_EQ(std::bit_cast<std::uint32_t>(got[i]), std::bit_cast<std::uint32_t>(want.pixels[i])) << i;
            }
        };
        expect_each_once();

        std::fill(buffer.begin(), buffer.end(), std::nanf(""));
        std::fill(got.begin(), got.end(), std::nanf(""));
        for (auto& t : times) t = 0;
        std::vector<std::atomic<int>> made(c.h);
        const MadeRows rows{.make =
                                [&](std::uint64_t y, float* to) {
                                    ++made[y];
                                    std::copy_n(input.pixels.data() + y * row_len, row_len, to);
                                },
                            .from = input.pixels.data()};
        gaussian_blur(rows, PixelRows{buffer.data(), c.w, c.h, c.ch}, c.sigma,
                      [&](std::uint64_t y, std::uint64_t first, std::uint64_t n, const float* values) {
                          ASSERT_EQ(made[y].load(), 1);
                          ASSERT_LE(first + n, row_len);
                          for (std::uint64_t i = 0; i < n; ++i) {
                              got[y * row_len + first + i] = values[i];
                              ++times[y * row_len + first + i];
                          }
                      });
        expect_each_once();
    }
}

}  // namespace
}  // namespace compositor::blur
