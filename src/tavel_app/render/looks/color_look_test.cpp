/*
 * Checks the colour looks against worked-out values and against general properties such as equal
 * channels, direction of tint and range. Exact comparison is used where the result should be
 * exact, and expect_near where float rounding matters.
 */
#include <gtest/gtest.h>

#include "tavel_app/render/looks/color_look.h"

namespace tavel_app::render::looks {
namespace {

void expect_near(const Rgb& got, const Rgb& want, float tolerance) {
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(got[i], want[i], tolerance) << "channel " << i;
    }
}

TEST(ColorLook, NoneClampsOnly) {
    EXPECT_EQ(apply_look_to_color(ColorLook::None, {1.5f, 0.25f, -0.5f}), (Rgb{1.0f, 0.25f, 0.0f}));
}

TEST(ColorLook, WarmSwatchThroughLooks) {
    // Its luma is about 0.5993. Warm turns red into 1.06 × 0.85 + 0.02 = 0.921, and saturation by
    // 1.08 moves that to 0.9467. Vivid red passes 1 and is clamped.
    const Rgb warm = {0.85f, 0.55f, 0.35f};
    expect_near(apply_look_to_color(ColorLook::Warm, warm), {0.9467f, 0.552f, 0.2923f}, 1e-4f);
    expect_near(apply_look_to_color(ColorLook::Cool, warm), {0.7729f, 0.5525f, 0.4081f}, 1e-4f);
    expect_near(apply_look_to_color(ColorLook::Vivid, warm), {1.0f, 0.5387f, 0.2251f}, 1e-4f);
}

TEST(ColorLook, NoirIsGrey) {
    EXPECT_EQ(apply_look_to_color(ColorLook::Noir, {0.5f, 0.5f, 0.5f}), (Rgb{0.5f, 0.5f, 0.5f}));
    // White reaches 1.125 before the clamp, so this also covers the upper limit.
    EXPECT_EQ(apply_look_to_color(ColorLook::Noir, {1.0f, 1.0f, 1.0f}), (Rgb{1.0f, 1.0f, 1.0f}));
    const Rgb grey = apply_look_to_color(ColorLook::Noir, {0.9f, 0.1f, 0.3f});
    EXPECT_EQ(grey[0], grey[1]);
    EXPECT_EQ(grey[1], grey[2]);
}

TEST(ColorLook, BlockbusterSplitsAtMidLuma) {
    // Luma exactly 0.5: d = 0, only the saturation step acts, and a grey has nothing to saturate.
    expect_near(apply_look_to_color(ColorLook::Blockbuster, {0.5f, 0.5f, 0.5f}), {0.5f, 0.5f, 0.5f}, 1e-6f);
    // Dark greys must tilt toward blue and light greys toward red, the two signs of d.
    const Rgb dark = apply_look_to_color(ColorLook::Blockbuster, {0.2f, 0.2f, 0.2f});
    EXPECT_LT(dark[0], 0.2f);
    EXPECT_GT(dark[1], 0.2f);
    EXPECT_GT(dark[2], dark[1]);
    const Rgb light = apply_look_to_color(ColorLook::Blockbuster, {0.8f, 0.8f, 0.8f});
    EXPECT_GT(light[0], light[1]);
    EXPECT_GT(light[1], light[2]);
}

TEST(ColorLook, VintageLiftsBlackAndFilmFadedStayInRange) {
    // Red is lifted to 0.04, pulled toward luma 0 by 0.7 to 0.028, then becomes 0.9 × 0.028 + 0.04
    // = 0.0652.
    expect_near(apply_look_to_color(ColorLook::Vintage, {0, 0, 0}), {0.0652f, 0.0589f, 0.0715f}, 1e-4f);
    for (const ColorLook look : {ColorLook::Film, ColorLook::Faded}) {
        const Rgb black = apply_look_to_color(look, {0, 0, 0});
        const Rgb white = apply_look_to_color(look, {1, 1, 1});
        EXPECT_GT(black[0], 0.0f);
        EXPECT_LT(white[0], 1.0f);
    }
    // The saturation step pulls toward the input's luma (0 for black), not the lifted colour's.
    expect_near(apply_look_to_color(ColorLook::Faded, {0, 0, 0}), {0.075f, 0.075f, 0.075f}, 1e-6f);
}

}  // namespace
}  // namespace tavel_app::render::looks
