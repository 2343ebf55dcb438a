/*
 * Checks apply_to_color for the adjustment kinds, and hsl_to_rgb, against values worked out by
 * hand or properties such as kept luminosity. The cases go through the public Adjustment type, so
 * they also cover the variant dispatch and, for the table kinds, the path through Lut. Two helpers
 * carry the comparisons: one compares colours channel by channel, the other recovers a hue for
 * cases where the exact colour matters less than its hue.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "raster-core/adjust/adjustment.h"
#include "raster-core/blend/blend.h"

namespace raster_core::adjust {
namespace {

void expect_near(const Rgb& got, const Rgb& want, float tolerance = 1e-5f) {
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(got[i], want[i], tolerance) << "channel " << i;
    }
}

// Hue in degrees, computed apart from the code under test. It divides by the channel spread, so
// the colour must not be grey.
float hue_of(const Rgb& c) {
    const float mx = std::max({c[0], c[1], c[2]});
    const float mn = std::min({c[0], c[1], c[2]});
    const float d = mx - mn;
    if (mx == c[0])
        return std::fmod(60.0f * ((c[1] - c[2]) / d) + 360.0f, 360.0f);
    if (mx == c[1])
        return 60.0f * ((c[2] - c[0]) / d + 2.0f);
    return 60.0f * ((c[0] - c[1]) / d + 4.0f);
}

TEST(HslToRgb, PrimariesAndWrapping) {
    expect_near(hsl_to_rgb(0, 1, 0.5f), {1, 0, 0});
    expect_near(hsl_to_rgb(120, 1, 0.5f), {0, 1, 0});
    // At lightness 0.25 and full saturation the largest channel is twice the lightness, 0.5.
    expect_near(hsl_to_rgb(240, 1, 0.25f), {0, 0, 0.5f});
    // -120 wraps to 240 and must match the case before.
    expect_near(hsl_to_rgb(-120, 1, 0.25f), {0, 0, 0.5f});
    expect_near(hsl_to_rgb(720 + 60, 1, 0.5f), {1, 1, 0});
    expect_near(hsl_to_rgb(30, 0, 0.4f), {0.4f, 0.4f, 0.4f});
    // Saturation and lightness above 1 are clamped, and lightness 1 is white whatever the hue.
    expect_near(hsl_to_rgb(30, 2, 1.5f), {1, 1, 1});
}

TEST(Adjustment, BrightnessContrastNeutralClamps) {
    for (const bool legacy : {false, true}) {
        const Adjustment a = BrightnessContrast{legacy, 0, 0};
        // Zero settings give slope 1 and exponent 1, which leaves just the clamp to 0..1 in both
        // modes.
        expect_near(a.apply_to_color({1.3f, -0.2f, 0.4f}), {1, 0, 0.4f});
    }
    // Full contrast pushes away from mid grey; brightness lifts.
    EXPECT_GT(Adjustment(BrightnessContrast{false, 0, 50}).apply_to_color({0.7f, 0.7f, 0.7f})[0], 0.7f);
    // Brightness 75 gives exponent 1 / 1.75, which raises 0.3 to about 0.5.
    EXPECT_GT(Adjustment(BrightnessContrast{false, 75, 0}).apply_to_color({0.3f, 0.3f, 0.3f})[0], 0.3f);
    // Legacy brightness 150 adds exactly half the range: 0.2 + 0.5.
    expect_near(Adjustment(BrightnessContrast{true, 150, 0}).apply_to_color({0.2f, 0.2f, 0.2f}),
                {0.7f, 0.7f, 0.7f});
}

TEST(Adjustment, HueSaturation) {
    const Rgb c = {0.7f, 0.3f, 0.2f};
    // A full turn of the hue must bring the colour back.
    expect_near(Adjustment(HueSaturation{false, 360, 0, 0, {}}).apply_to_color(c), c);
    const Rgb grey = {0.4f, 0.4f, 0.4f};
    // Raising saturation must not give a grey a tint from its placeholder hue.
    for (const float s : {-100.0f, -30.0f, 50.0f, 100.0f}) {
        expect_near(Adjustment(HueSaturation{false, 0, s, 0, {}}).apply_to_color(grey), grey);
    }
    // Full desaturation gives the HSL lightness.
    expect_near(Adjustment(HueSaturation{false, 0, -100, 0, {}}).apply_to_color(c), {0.45f, 0.45f, 0.45f});
    // Lightness +100 gives white, -100 black.
    expect_near(Adjustment(HueSaturation{false, 0, 0, 100, {}}).apply_to_color(c), {1, 1, 1});
    expect_near(Adjustment(HueSaturation{false, 0, 0, -100, {}}).apply_to_color(c), {0, 0, 0});
    // A range over the reds turns red to green and leaves blue alone.
    const HueRange reds{330, 350, 10, 30, 120, 0, 0};
    // The band crosses 0 degrees, so this also covers the wrapping in range_weight.
    const Adjustment ranged = HueSaturation{false, 0, 0, 0, {reds}};
    // Hue 0 is 30 degrees past rise_start, inside the full part, so the whole shift of 120
    // applies; saturation and lightness stay, which swaps the red and green values.
    expect_near(ranged.apply_to_color({0.8f, 0.2f, 0.2f}), {0.2f, 0.8f, 0.2f});
    expect_near(ranged.apply_to_color({0.2f, 0.2f, 0.8f}), {0.2f, 0.2f, 0.8f});
    // Half way up the rise (hue 340) the shift is half.
    const Rgb rise = hsl_to_rgb(340, 0.6f, 0.5f);
    // Half of 120 added to 340 is 400, which wraps to 40.
    EXPECT_NEAR(hue_of(ranged.apply_to_color(rise)), 40.0f, 0.05f);
    // Colorize: the hue of the setting at the colour's own luminosity.
    const Rgb tinted = Adjustment(HueSaturation{true, 200, 50, 0, {}}).apply_to_color(c);
    EXPECT_NEAR(blend::lum(tinted), blend::lum(c), 1e-5f);
    EXPECT_NEAR(hue_of(tinted), 200.0f, 0.05f);
}

TEST(Adjustment, VibranceAndColorBalance) {
    const Rgb c = {0.6f, 0.4f, 0.3f};
    expect_near(Adjustment(Vibrance{0, 0}).apply_to_color(c), c);
    const float l = blend::lum(c);
    // Saturation -100 makes the factor 0, so every channel falls onto the luminosity.
    expect_near(Adjustment(Vibrance{0, -100}).apply_to_color(c), {l, l, l});
    // Vibrance moves a dull colour more than a saturated one.
    const Rgb dull = {0.55f, 0.5f, 0.45f};
    const Rgb vivid = {0.9f, 0.1f, 0.1f};
    const Adjustment v = Vibrance{50, 0};
    // Each quotient is the vibrance factor less 1: 0.45 for the dull colour with spread 0.1, and
    // 0.1 for the vivid one with spread 0.8.
    EXPECT_GT((v.apply_to_color(dull)[0] - dull[0]) / (dull[0] - blend::lum(dull)),
              (v.apply_to_color(vivid)[0] - vivid[0]) / (vivid[0] - blend::lum(vivid)) - 1e-6f);

    // Black has shadow weight 1 and the other weights 0, so a shift of 100 shows its full size of
    // 0.5. White does the same for the highlights below.
    expect_near(Adjustment(ColorBalance{false, {100, 0, 0}, {}, {}}).apply_to_color({0, 0, 0}), {0.5f, 0, 0});
    expect_near(Adjustment(ColorBalance{false, {}, {}, {0, 0, -100}}).apply_to_color({1, 1, 1}),
                {1, 1, 0.5f});
    const Rgb kept = Adjustment(ColorBalance{true, {}, {40, -20, 0}, {}}).apply_to_color(c);
    EXPECT_NEAR(blend::lum(kept), l, 1e-5f);
}

TEST(Adjustment, BlackWhite) {
    BlackWhite all{{100, 100, 100, 100, 100, 100}, 0, {}};
    // With every weight at 100 the parts add up to the largest channel, here 0.7.
    expect_near(Adjustment(all).apply_to_color({0.2f, 0.7f, 0.4f}), {0.7f, 0.7f, 0.7f});
    // Weights by the largest channel and the pair: 0.2 + (0.4 − 0.2)·cyans + (0.7 − 0.4)·greens.
    BlackWhite mix{{0, 0, 50, 20, 0, 0}, 0, {}};
    const float grey = 0.3f * 0.5f + 0.2f * 0.2f + 0.2f;
    expect_near(Adjustment(mix).apply_to_color({0.2f, 0.7f, 0.4f}), {grey, grey, grey});
    all.tint = 1;
    all.tint_color = {0.9f, 0.6f, 0.2f};
    const Rgb tinted = Adjustment(all).apply_to_color({0.2f, 0.5f, 0.4f});
    // The weights are still 100, so the grey is the largest channel 0.5, and the tint must take on
    // that luminosity while keeping its own hue.
    EXPECT_NEAR(blend::lum(tinted), 0.5f, 1e-5f);
    EXPECT_NEAR(hue_of(tinted), hue_of(all.tint_color), 0.05f);
    all.tint = 2;  // only 1 turns the tint on
    expect_near(Adjustment(all).apply_to_color({0.2f, 0.5f, 0.4f}), {0.5f, 0.5f, 0.5f});
}

TEST(Adjustment, ExposureThresholdAndGradient) {
    // One stop doubles linear light: 0.5 decodes to about 0.214, doubles to 0.428 and encodes to
    // about 0.686.
    EXPECT_NEAR(Adjustment(Exposure{1, 0, 1}).apply_to_color({0.5f, 0.5f, 0.5f})[0], 0.686f, 1e-3f);
    // Neutral settings round-trip through linear light, and a negative channel comes out as 0.
    expect_near(Adjustment(Exposure{0, 0, 1}).apply_to_color({0.25f, 0.0f, -1.0f}), {0.25f, 0.0f, 0.0f});
    // Gamma 0 is raised to the lower limit 0.01, so both sides must agree with no tolerance at
    // all.
    expect_near(Adjustment(Exposure{0.5f, 0, 0}).apply_to_color({0.3f, 0.6f, 0.9f}),
                Adjustment(Exposure{0.5f, 0, 0.01f}).apply_to_color({0.3f, 0.6f, 0.9f}), 0);
    EXPECT_GT(Adjustment(Exposure{0, 0.5f, 1}).apply_to_color({1, 1, 1})[0], 1.0f);  // no final clamp

    // The comparison includes equality, so level 0 turns even black white, and a level above 1 is
    // out of reach even for white.
    expect_near(Adjustment(Threshold{0}).apply_to_color({0, 0, 0}), {1, 1, 1});
    expect_near(Adjustment(Threshold{1.01f}).apply_to_color({1, 1, 1}), {0, 0, 0});
    expect_near(Adjustment(Threshold{0.5f}).apply_to_color({0.5f, 0.5f, 0.5f}), {1, 1, 1});

    const Rgb c = {0.6f, 0.3f, 0.9f};
    const float l = blend::lum(c);
    const Adjustment bw = GradientMap{false, {{0, {0, 0, 0}}, {1, {1, 1, 1}}}};
    expect_near(bw.apply_to_color(c), {l, l, l});
    // Reverse flips the position looked up, not the stops themselves.
    expect_near(Adjustment(GradientMap{true, {{0, {0, 0, 0}}, {1, {1, 1, 1}}}}).apply_to_color(c),
                {1 - l, 1 - l, 1 - l});
    // Without stops the luminosity itself comes back as grey.
    expect_near(Adjustment(GradientMap{false, {}}).apply_to_color(c), {l, l, l});
    // A single stop colours everything, wherever it sits.
    expect_near(Adjustment(GradientMap{false, {{0.9f, {0.1f, 0.2f, 0.3f}}}}).apply_to_color(c),
                {0.1f, 0.2f, 0.3f});
    const Adjustment three = GradientMap{false, {{0.2f, {1, 0, 0}}, {0.4f, {0, 1, 0}}, {0.6f, {0, 0, 1}}}};
    // 0.3 lies midway between the stops at 0.2 and 0.4; the next two cases fall before the first
    // stop and after the last, where the end colours hold.
    expect_near(three.apply_to_color({0.3f, 0.3f, 0.3f}), {0.5f, 0.5f, 0});
    expect_near(three.apply_to_color({0.1f, 0.1f, 0.1f}), {1, 0, 0});
    expect_near(three.apply_to_color({0.9f, 0.9f, 0.9f}), {0, 0, 1});
}

TEST(Adjustment, PhotoFilterMixerSelectiveReplaceShadows) {
    const Rgb c = {0.6f, 0.4f, 0.2f};
    // Full density is a plain product per channel; half density lands midway between that and the
    // input.
    expect_near(Adjustment(PhotoFilter{false, {1, 0.5f, 0}, 1}).apply_to_color(c), {0.6f, 0.2f, 0});
    expect_near(Adjustment(PhotoFilter{false, {1, 0.5f, 0}, 0.5f}).apply_to_color(c), {0.6f, 0.3f, 0.1f});
    EXPECT_NEAR(blend::lum(Adjustment(PhotoFilter{true, {0.2f, 0.5f, 1}, 0.7f}).apply_to_color(c)),
                blend::lum(c), 1e-5f);

    const Adjustment identity = ChannelMixerAdjustment{false, {100, 0, 0, 0}, {0, 100, 0, 0}, {0, 0, 100, 0}};
    expect_near(identity.apply_to_color(c), c);
    const Adjustment mono = ChannelMixerAdjustment{true, {50, 50, 0, 10}, {}, {}};
    // Half of 0.6 plus half of 0.4 plus the constant 10 percent gives 0.6; the empty green and
    // blue rows must not matter.
    expect_near(mono.apply_to_color(c), {0.6f, 0.6f, 0.6f});

    const Adjustment whites = SelectiveColor{6, 100, 100, 100, 100};
    // The whites weight starts above luminosity 0.7, so these greys must stay as they are despite
    // full shifts.
    for (const float v : {0.0f, 0.3f, 0.7f}) {
        expect_near(whites.apply_to_color({v, v, v}), {v, v, v});
    }
    // At weight 1 ink and black together shift each channel by (-1 - 1) * 0.5 = -1.
    expect_near(whites.apply_to_color({1, 1, 1}), {0, 0, 0});
    // Reds: a pure red loses cyan-shifted red at full weight; blue is not a red.
    const Adjustment reds = SelectiveColor{0, 100, 0, 0, 0};
    expect_near(reds.apply_to_color({1, 0, 0}), {0.5f, 0, 0});
    // Blue is 120 degrees from red, beyond the 60 degree reach of a target.
    expect_near(reds.apply_to_color({0, 0, 1}), {0, 0, 1});

    const Adjustment replace = ReplaceColor{0, 30, 120, 0, 0};
    // The hue matches exactly and the saturation 0.75 is above the ramp, so the weight is 1 and
    // the full turn of 120 applies.
    expect_near(replace.apply_to_color({0.8f, 0.2f, 0.2f}), {0.2f, 0.8f, 0.2f});
    expect_near(replace.apply_to_color({0.2f, 0.2f, 0.8f}), {0.2f, 0.2f, 0.8f});
    // A grey has hue 0, the very target, and is spared just because its saturation is 0.
    expect_near(replace.apply_to_color({0.5f, 0.5f, 0.5f}), {0.5f, 0.5f, 0.5f});

    // Black gets the whole lift of 0.6, and white below loses the same amount.
    expect_near(Adjustment(ShadowsHighlights{100, 0}).apply_to_color({0, 0, 0}), {0.6f, 0.6f, 0.6f});
    expect_near(Adjustment(ShadowsHighlights{0, 100}).apply_to_color({1, 1, 1}), {0.4f, 0.4f, 0.4f});
    expect_near(Adjustment(ShadowsHighlights{0, 0}).apply_to_color(c), c);
}

TEST(Adjustment, TableKindsGoThroughTheirTables) {
    // kind() is the variant index, so these two checks catch a reordering that moves either end of
    // the list.
    EXPECT_EQ(Adjustment(Levels{}).kind(), 0);
    EXPECT_EQ(Adjustment(ShadowsHighlights{}).kind(), 16);
    expect_near(Adjustment(InvertAdjustment{}).apply_to_color({0.25f, 0.5f, 1.0f}), {0.75f, 0.5f, 0.0f});
    // Input 0.2 to 0.8 is stretched to the full range: (0.5 - 0.2) / 0.6 = 0.5, while 0.1 and 0.9
    // fall outside and clip.
    expect_near(Adjustment(Levels{{{0.2f, 0.8f, 1, 0, 1}}}).apply_to_color({0.5f, 0.1f, 0.9f}), {0.5f, 0, 1});
    // Two levels mean rounding to 0 or 1, and exactly 0.5 rounds up.
    expect_near(Adjustment(Posterize{2}).apply_to_color({0.4f, 0.6f, 0.5f}), {0, 1, 1});
}

}  // namespace
}  // namespace raster_core::adjust
