// libFuzzer target: a cube file as the colour look-up-table reader takes it, then the table put to
// use: a few colours through it (corners, the middle, outside the domain, not-a-number) and the
// float list of the GPU pass.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <span>

#include "color-core/lut/cube_lut.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace color_core::lut;
    auto lut = parse_cube_lut(std::span<const uint8_t>(data, size));
    if (!lut)
        return 0;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const Rgb colors[] = {{0, 0, 0},       {1, 1, 1},        {0.5f, 0.25f, 0.75f},
                          {-3, 7, 0.999f}, {nan, 0.5f, inf}, {-inf, 1e30f, -1e30f}};
    for (const Rgb& color : colors)
        (void)lut->apply(color);
    (void)lut->to_gpu_table();
    return 0;
}
