#include <cstring>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "compositor/kernels/core/kernel_testing.h"
#include "compositor/kernels/distort/distort.h"
#include "compositor/kernels/distort/resample.h"

namespace compositor::kernels::distort {
namespace {

// Samples taken eight at a time are bilinear's, bit for bit, wherever they fall: eight inside, on the
// last row and column, part-way off each side, wholly off it, at huge, infinite and
// not-a-number positions, and in the few left over after the last eight.
TEST(Resample, SamplesAreBilinearsAnywhere) {
    const LinearFrame picture = testing::varied_picture(7, 5);
    const core::FrameView view{picture.pixels.data(), picture.width, picture.height};
    constexpr float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
    const std::vector<std::array<float, 2>> at = {
        {1.3f, 1.6f}, {5.9f, 0.7f},  {0.51f, 4.3f}, {2.25f, 3.5f}, {6.2f, 4.4f}, {4.0f, 1.0f},  {3.7f, 0.55f}, {1.05f, 2.95f},
        {3.2f, 2.7f}, {0.5f, 0.5f},  {6.49f, 4.49f}, {6.5f, 2},     {2, 4.5f},   {0.2f, 3},     {3, -0.4f},
        {7.3f, 1},    {-0.5f, 2},    {-0.6f, 2},     {7.5f, 2},     {2, 5.5f},   {-3, 2},       {12, 40},
        {1e9f, 2},    {2, -1e9f},    {inf, 2},       {2, -inf},     {-inf, -inf}, {nan, 2},     {2, nan},
        {8, inf},     {-5, nan},     {4.75f, 0.6f},  {1.1f, 3.9f},  {6.99f, 0.51f}, {-0.99f, -0.99f}};
    std::vector<float> xs, ys;
    for (const auto& p : at) {
        xs.push_back(p[0]);
        ys.push_back(p[1]);
    }
    std::vector<float> got(at.size() * 4);
    bilinear_samples(view, xs.data(), ys.data(), at.size(), got.data());
    for (std::size_t i = 0; i < at.size(); ++i) {
        const core::Rgba want = core::bilinear(view, xs[i], ys[i]);
        EXPECT_EQ(std::memcmp(want.data(), got.data() + i * 4, sizeof want), 0) << xs[i] << ", " << ys[i];
    }
}

}  // namespace
}  // namespace compositor::kernels::distort
