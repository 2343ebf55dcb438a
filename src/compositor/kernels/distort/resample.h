#pragma once

#include <array>
#include <cstdint>

#include "compositor/kernels/core/kernel_math.h"

namespace compositor::kernels::distort {

// Every pixel from the picture as it was before at the source position of its centre,
// source(px, py) → {sx, sy}, read between pixel centres.
template <typename Source>
void resample(LinearFrame& picture, const Source& source) {
    if (core::is_empty(picture)) return;
    const std::uint64_t w = picture.width;
    core::rewrite_rows(picture, [&](std::uint64_t y, float* row, const core::FrameView& before) {
        const float py = static_cast<float>(y) + 0.5f;
        for (std::uint64_t x = 0; x < w; ++x) {
            const std::array<float, 2> s = source(static_cast<float>(x) + 0.5f, py);
            const core::Rgba c = core::bilinear_inline(before, s[0], s[1]);
            for (int i = 0; i < 4; ++i) row[x * 4 + i] = c[i];
        }
    });
}

}  // namespace compositor::kernels::distort
