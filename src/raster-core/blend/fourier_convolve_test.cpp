#include <gtest/gtest.h>

#include <tbb/global_control.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "raster-core/blend/fourier_convolve.h"

namespace raster_core::blend {
namespace {

using frame::LinearFrame;

LinearFrame ramps(std::uint64_t w, std::uint64_t h, std::uint64_t channels) {
    LinearFrame f = LinearFrame::zeroed(w, h, channels);
    for (std::uint64_t y = 0; y < h; ++y) {
        for (std::uint64_t x = 0; x < w; ++x) {
            for (std::uint64_t c = 0; c < channels; ++c) {
                f.pixels[f.index(x, y) + c] =
                    static_cast<float>((x * (3 + c) + y * (5 + 2 * c) + x * y) % 17) / 4.0f;
            }
        }
    }
    return f;
}

// The kernel's sum in double precision, one weight at a time, the edges held.
std::vector<double> direct_sum(const LinearFrame& in, const std::vector<KernelWeight>& kernel) {
    std::vector<double> out(in.pixels.size());
    const auto w = static_cast<std::int64_t>(in.width), h = static_cast<std::int64_t>(in.height);
    for (std::int64_t y = 0; y < h; ++y) {
        for (std::int64_t x = 0; x < w; ++x) {
            for (const KernelWeight& k : kernel) {
                const auto sx = static_cast<std::uint64_t>(std::clamp<std::int64_t>(x + k.dx, 0, w - 1));
                const auto sy = static_cast<std::uint64_t>(std::clamp<std::int64_t>(y + k.dy, 0, h - 1));
                for (std::size_t c = 0; c < in.channels; ++c) {
                    out[in.index(static_cast<std::uint64_t>(x), static_cast<std::uint64_t>(y)) + c] +=
                        k.w * static_cast<double>(in.pixels[in.index(sx, sy) + c]);
                }
            }
        }
    }
    return out;
}

// Kernels reaching one way only, far beyond the frame, a single weight off the pixel, and a
// long slanted line, on frames of odd sizes (one row or column too) and one to four channels: every
// value is the kernel's sum to a float's rounding, and the same on one thread.
TEST(FourierConvolve, IsTheKernelsSum) {
    std::vector<KernelWeight> line;
    for (std::int64_t i = -40; i <= 40; ++i) {
        line.push_back({i / 3, i, 0.01 + 0.001 * static_cast<double>(i + 40)});
        line.push_back({i / 3 + 1, i, 0.002});
    }
    std::sort(line.begin(), line.end(), [](const KernelWeight& a, const KernelWeight& b) {
        return a.dy != b.dy ? a.dy < b.dy : a.dx < b.dx;
    });
    const std::vector<KernelWeight> kernels[] = {
        {{0, 0, 1.0}},
        {{-3, 7, 0.5}},
        {{0, 1, 0.25}, {0, 2, 0.25}, {1, 1, 0.25}, {4, 3, 0.25}},
        {{-2, -60, 0.3}, {-1, -59, 0.3}, {0, -1, 0.4}},
        line,
    };
    const LinearFrame frames[] = {ramps(37, 23, 4), ramps(1, 19, 3), ramps(29, 1, 2), ramps(53, 31, 1)};
    for (const LinearFrame& in : frames) {
        for (const std::vector<KernelWeight>& kernel : kernels) {
            const std::vector<double> want = direct_sum(in, kernel);
            std::vector<float> got(in.pixels.size(), -1.0f);
            fourier_convolve(in, kernel, got.data());
            double worst = 0.0;
            for (std::size_t i = 0; i < want.size(); ++i)
                worst = std::max(worst, std::fabs(static_cast<double>(got[i]) - want[i]));
            EXPECT_LE(worst, 1e-6) << in.width << "x" << in.height << "x" << in.channels << ", "
                                   << kernel.size() << " weights";
            std::vector<float> single(in.pixels.size());
            {
                tbb::global_control one(tbb::global_control::max_allowed_parallelism, 1);
                fourier_convolve(in, kernel, single.data());
            }
            EXPECT_EQ(std::memcmp(single.data(), got.data(), got.size() * sizeof(float)), 0)
                << in.width << "x" << in.height << "x" << in.channels << ", " << kernel.size() << " weights";
        }
    }
}

// The kernel's transform is kept from one call to the next: kernels of the same reach that differ
// in one weight or one place, one after another and back, on frames of one size and of another,
// each give their own sums.
TEST(FourierConvolve, KernelsInTurnGiveTheirOwnSums) {
    const std::vector<KernelWeight> a = {{-2, -5, 0.25}, {0, 0, 0.5}, {3, 4, 0.25}};
    const std::vector<KernelWeight> weight = {{-2, -5, 0.25}, {0, 0, 0.5}, {3, 4, 0.125}};
    const std::vector<KernelWeight> place = {{-2, -5, 0.25}, {1, 0, 0.5}, {3, 4, 0.25}};
    const LinearFrame small = ramps(24, 16, 4), other = ramps(16, 24, 2);
    const struct {
        const std::vector<KernelWeight>* kernel;
        const LinearFrame* in;
    } calls[] = {{&a, &small}, {&a, &small}, {&weight, &small}, {&a, &small},
                 {&place, &small}, {&place, &other}, {&a, &other}, {&a, &small}};
    for (const auto& call : calls) {
        const std::vector<double> want = direct_sum(*call.in, *call.kernel);
        std::vector<float> got(call.in->pixels.size(), -1.0f);
        fourier_convolve(*call.in, *call.kernel, got.data());
        double worst = 0.0;
        for (std::size_t i = 0; i < want.size(); ++i)
            worst = std::max(worst, std::fabs(static_cast<double>(got[i]) - want[i]));
        EXPECT_LE(worst, 1e-6) << call.in->width << "x" << call.in->height << ", weight "
                               << (*call.kernel)[2].w << ", place " << (*call.kernel)[1].dx;
    }
}

}  // namespace
}  // namespace raster_core::blend
