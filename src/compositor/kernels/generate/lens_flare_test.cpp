#include <algorithm>
#include <cmath>

#include <gtest/gtest.h>

#include "compositor/kernels/core/kernel_testing.h"
#include "compositor/kernels/generate/generate.h"

namespace compositor::kernels::generate {
namespace {

using testing::same_bits;
using testing::varied_picture;

// The frame worked eight pixels at a time, with the terms of a row or a column taken once, is
// every pixel's own light added as the light's formula gives it, bit for bit: near the flare,
// where its exps give zero, at a row's last few pixels and with the flare off the picture.
TEST(LensFlare, FrameIsEachPixelsLight) {
    const LinearFrame input = varied_picture(37, 23);
    const float w = 37, h = 23;
    const float diag = std::sqrt(h * h + w * w);
    for (const effects::LensFlareSettings& s :
         {effects::LensFlareSettings{.center = {9, 6}, .brightness = 1.7f, .color = {1, 0.8f, 0.6f}},
          effects::LensFlareSettings{.center = {-20, 40}, .brightness = 3, .color = {0.2f, 1, -0.5f}}}) {
        LinearFrame want = input;
        for (std::uint64_t y = 0; y < input.height; ++y) {
            for (std::uint64_t x = 0; x < input.width; ++x) {
                float* p = want.pixels.data() + want.index(x, y);
                const float l = lens_flare_light(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f,
                                                 s.center, {w * 0.5f, h * 0.5f}, diag) *
                                s.brightness;
                const float add[3] = {s.color[0] * l, s.color[1] * l, s.color[2] * l};
                const float a = std::fmax(p[3], std::fmin(std::max({add[0], add[1], add[2]}), 1.0f));
                for (int c = 0; c < 3; ++c) p[c] = std::fmin(p[c] + add[c], a);
                p[3] = a;
            }
        }
        LinearFrame got = input;
        apply_lens_flare(s, got, {});
        EXPECT_TRUE(same_bits(got, want)) << s.center[0];
    }
}

}  // namespace
}  // namespace compositor::kernels::generate
