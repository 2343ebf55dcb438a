#pragma once

#include <algorithm>
#include <array>
#include <cstdint>

#include "compositor/kernels/core/kernel_math.h"

namespace compositor::kernels::distort {

// bilinear(picture, xs[i], ys[i]) for `count` samples into out, four floats each, the same values,
// eight at a time in the wide registers where the processor has them.
void bilinear_samples(const core::FrameView& picture, const float* xs, const float* ys, std::size_t count,
                      float* out);

// Every pixel from the picture as it was before at the source position of its centre,
// source(px, py) → {sx, sy}, read between pixel centres.
template <typename Source>
void resample(LinearFrame& picture, const Source& source) {
    if (core::is_empty(picture)) return;
    const std::uint64_t w = picture.width;
    core::rewrite_rows(picture, [&](std::uint64_t y, float* row, const core::FrameView& before) {
        const float py = static_cast<float>(y) + 0.5f;
        float xs[8], ys[8];
        for (std::uint64_t x0 = 0; x0 < w; x0 += 8) {
            const std::uint64_t n = std::min<std::uint64_t>(8, w - x0);
            for (std::uint64_t i = 0; i < n; ++i) {
                const std::array<float, 2> s = source(static_cast<float>(x0 + i) + 0.5f, py);
                xs[i] = s[0];
                ys[i] = s[1];
            }
            bilinear_samples(before, xs, ys, n, row + x0 * 4);
        }
    });
}

}  // namespace compositor::kernels::distort
