/*
 * Checks render_masks on small targets where each expected value follows from simple arithmetic.
 * One test runs mask lists through the combining modes and samples a pixel inside and one outside
 * the smaller square. The other checks that expansion and feather, given in layer units, are
 * scaled to pixels.
 */
#include <gtest/gtest.h>

#include "compositor/mask/rasterise.h"

namespace compositor::mask {
namespace {

using animation::Mask;
using animation::MaskMode;

// A closed square mask from (x0, y0) to (x1, y1).
Mask square(double x0, double y0, double x1, double y1, MaskMode mode, float opacity = 1, bool inverted = false) {
    Mask m;
    m.vertices = {{{x0, y0}, {}, {}}, {{x1, y0}, {}, {}}, {{x1, y1}, {}, {}}, {{x0, y1}, {}, {}}};
    m.closed = true;
    m.mode = mode;
    m.opacity = opacity;
    m.inverted = inverted;
    return m;
}

TEST(RenderMasks, CombinesInOrderByMode) {
    const Mask whole = square(-1, -1, 5, 5, MaskMode::Add, 0.5f);
    // The square lies off the 4 × 4 target, so its coverage is 0 there; inverted and halved, it
    // adds 0.5 everywhere.
    const Mask nothing = square(10, 10, 12, 12, MaskMode::Add, 0.5f, true);
    struct Case {
        const char* name;
        std::vector<Mask> masks;
        float inside, outside;  // at pixel (1, 1) and (3, 3) of the 4 × 4 target
    };
    const Mask left = square(0, 0, 2, 2, MaskMode::Add, 0.5f);
    // With g the new mask and v the result so far, two adds give 0.5 + 0.5 − 0.25 = 0.75. The
    // difference case gives 0.5 + 0.5 − 2 × 0.25 = 0.5 inside, and 0.5 + 0 outside.
    const std::vector<Case> cases = {
        {"add at half opacity", {whole}, 0.5f, 0.5f},
        {"inverted add covering nothing", {nothing}, 0.5f, 0.5f},
        {"subtract alone starts from 1", {square(0, 0, 2, 2, MaskMode::Subtract, 0.25f)}, 0.75f, 1.0f},
        {"two adds of 0.5", {whole, whole}, 0.75f, 0.75f},
        {"none first starts from 1", {square(0, 0, 2, 2, MaskMode::None), left}, 1.0f, 1.0f},
        {"intersect", {whole, square(0, 0, 2, 2, MaskMode::Intersect)}, 0.5f, 0.0f},
        {"difference", {left, square(0, 0, 4, 4, MaskMode::Difference, 0.5f)}, 0.5f, 0.5f},
    };
    for (const Case& c : cases) {
        const LinearFrame f = render_masks(c.masks, 4, 4, frame::kIdentity, 1.0);
        EXPECT_FLOAT_EQ(f.pixels[f.index(1, 1)], c.inside) << c.name;
        EXPECT_FLOAT_EQ(f.pixels[f.index(3, 3)], c.outside) << c.name;
    }
}

TEST(RenderMasks, FeatherAndExpansionAreScaledIntoPixels) {
    Mask m = square(2, 2, 6, 6, MaskMode::Add);
    m.expansion = 1;
    // Layer units to pixels at scale 2: the square covers 4..12 and grows by 2 pixels.
    const LinearFrame grown = render_masks(std::vector<Mask>{m}, 20, 20, {2, 0, 0, 2, 0, 0}, 2.0);
    // The grown square spans 2..14, so pixel 2 is full and pixel 1 empty.
    EXPECT_EQ(grown.pixels[grown.index(2, 8)], 1.0f);
    EXPECT_EQ(grown.pixels[grown.index(1, 8)], 0.0f);
    m.expansion = 0;
    m.feather = 2;
    const LinearFrame soft = render_masks(std::vector<Mask>{m}, 20, 20, {2, 0, 0, 2, 0, 0}, 2.0);
    // The unblurred edge is at 4: the blur spreads coverage out to pixel 2 and takes some from
    // pixel 4.
    EXPECT_GT(soft.pixels[soft.index(2, 8)], 0.0f);
    EXPECT_LT(soft.pixels[soft.index(4, 8)], 1.0f);
    // σ = 2 pixels, the centre two σ from each edge: about erf(√2)² of full coverage.
    EXPECT_NEAR(soft.pixels[soft.index(8, 8)], 0.911f, 0.01f);
}

}  // namespace
}  // namespace compositor::mask
