/*
 * Checks that transitions start and end bit for bit on the expected pictures, and that some frames
 * in between match values worked out by hand. The end checks run over the whole list of kinds,
 * while dip, wipe, push and iris get cases of their own. Comparing bits instead of near values is
 * what exposes rounding in the blend at progress 0 and 1.
 */
#include "compositor/transition/transition.h"

#include <cmath>
#include <string>
#include <utility>
#include <limits>

#include <gtest/gtest.h>

#include "compositor/kernels/core/kernel_testing.h"

namespace compositor::transition {
namespace {

using kernels::testing::same_bits;
using kernels::testing::same_on_any_thread_count;
using kernels::testing::varied_picture;
using model::CompositeTransition;
using model::TransitionDirection;
using model::TransitionKind;

// The end tests loop over this list, so a new kind is covered by them only once it is added here.
constexpr TransitionKind kKinds[] = {TransitionKind::CrossDissolve, TransitionKind::DipToColor, TransitionKind::Wipe,
                                     TransitionKind::Push,          TransitionKind::Slide,      TransitionKind::Iris,
                                     TransitionKind::Zoom};

CompositeTransition of(TransitionKind kind, std::array<double, 4> values = {0.3, 4, 0.1, 0.8}) {
    return {.kind = kind, .direction = TransitionDirection::Left, .values = values};
}

// Declared ahead because the overload without arguments calls it before its definition.
LinearFrame picture_b(std::uint64_t w, std::uint64_t h);

LinearFrame picture_b() {
    return picture_b(24, 14);
}

// B with a transparent band, so that "B over A" and "B" differ.
LinearFrame picture_b(std::uint64_t w, std::uint64_t h) {
    LinearFrame b = varied_picture(w, h);
    // Halving the four premultiplied channels halves the opacity and keeps the colour.
    for (float& v : b.pixels) v *= 0.5f;
    return b;
}

TEST(Transition, EndsOfEveryKind) {
    const LinearFrame a = varied_picture(24, 14), b = picture_b();
    for (TransitionKind kind : kKinds) {
        const auto name = std::to_string(static_cast<int>(kind));
        // Both values must act as progress 0: NaN by the finite check, −2 by the clamp.
        for (float start : {std::numeric_limits<float>::quiet_NaN(), -2.0f}) {
            EXPECT_TRUE(same_bits(render_transition(of(kind), a, b, start), a)) << name;
        }
        EXPECT_TRUE(same_bits(render_transition(of(kind), a, b, 1.5f), render_transition(of(kind), a, b, 1))) << name;
        // A second picture of another size gives back the first one unchanged, even half way.
        EXPECT_TRUE(same_bits(render_transition(of(kind), a, LinearFrame::zeroed(12, 7, 4), 0.5f), a)) << name;
        // The lambda may assign to f while reading it, because the result is built in a new frame
        // first.
        EXPECT_TRUE(same_on_any_thread_count(a, [&](LinearFrame& f) { f = render_transition(of(kind), f, b, 0.37f); })) << name;
    }
}

// The first frame is A and the last B (slide: B over A) bit for bit, on even and odd sizes, so
// the ends of a transition hash as the clips beside it.
TEST(Transition, EndsAreExactOnEvenAndOddSizes) {
    // With odd sizes the picture's centre falls on a pixel centre, with even sizes between two, so
    // the centred kinds meet different rounding.
    const std::pair<std::uint64_t, std::uint64_t> sizes[] = {{24, 14}, {64, 36}, {63, 35}};
    for (const auto& [w, h] : sizes) {
        const LinearFrame a = varied_picture(w, h), b = picture_b(w, h);
        LinearFrame b_over_a = b;
        // Uses the same formula in the same order as the renderer; another arrangement could
        // differ in the last bit.
        for (std::size_t i = 0; i < b.pixels.size(); i += 4)
            for (int c = 0; c < 4; ++c)
                b_over_a.pixels[i + c] = b.pixels[i + c] + a.pixels[i + c] * (1 - b.pixels[i + 3]);
        for (TransitionKind kind : kKinds) {
            // The second set has a wipe feather of 0 and so takes the hard-edge path, while the
            // iris stays soft in both.
            for (const auto& values : {std::array<double, 4>{0.3, 4, 0.1, 0.8}, std::array<double, 4>{0.7, 0, 0.9, 1}}) {
                const auto name = std::to_string(static_cast<int>(kind)) + " at " + std::to_string(w) + "x" +
                                  std::to_string(h) + " first value " + std::to_string(values[0]);
                EXPECT_TRUE(same_bits(render_transition(of(kind, values), a, b, 0), a)) << name;
                // Slide leaves A in place under the half-opaque B, so A still shows at the end.
                // Push has moved A out of the picture by then.
                const LinearFrame& end = kind == TransitionKind::Slide ? b_over_a : b;
                EXPECT_TRUE(same_bits(render_transition(of(kind, values), a, b, 1), end)) << name;
            }
        }
    }
}

TEST(Transition, DipIsExactlyTheOpaqueColourHalfWay) {
    const LinearFrame a = varied_picture(8, 6), bb = varied_picture(8, 6);
    // The channels take different paths through the decoding: 0.5 uses the power curve, 0.02 the
    // straight segment, and 1 stays 1. The given alpha of 0.5 must not reach the result.
    const LinearFrame mid = render_transition(of(TransitionKind::DipToColor, {0.5, 0.02, 1.0, 0.5}), a, bb, 0.5f);
    const float r = std::pow((0.5f + 0.055f) / 1.055f, 2.4f), g = static_cast<float>(0.02 / 12.92);
    for (std::size_t i = 0; i < mid.pixels.size(); i += 4) {
        ASSERT_EQ(mid.pixels[i], r);
        ASSERT_EQ(mid.pixels[i + 1], g);
        ASSERT_EQ(mid.pixels[i + 2], 1.0f);
        ASSERT_EQ(mid.pixels[i + 3], 1.0f);
    }
    // A white dip colour with alpha 0 becomes opaque black, not transparent.
    const LinearFrame black = render_transition(of(TransitionKind::DipToColor, {1, 1, 1, 0}), a, bb, 0.5f);
    EXPECT_EQ(black.pixels[0], 0.0f);
    EXPECT_EQ(black.pixels[3], 1.0f);
}

TEST(Transition, HardWipeShowsBLeftOfTheEdge) {
    const LinearFrame a = varied_picture(24, 14), b = picture_b();
    for (float p : {0.25f, 0.5f, 0.8f}) {
        const LinearFrame f = render_transition(of(TransitionKind::Wipe, {0, 0, 0, 0}), a, b, p);
        for (std::uint64_t x = 0; x < 24; ++x) {
            // Without feather and at angle 0 the edge lies at 24 · p. For p = 0.25 that is 6, so
            // pixel 5 with its centre at 5.5 shows B and pixel 6 shows A.
            const LinearFrame& want = (x + 0.5f < 24 * p) ? b : a;
            EXPECT_EQ(f.pixels[f.index(x, 5) + 3], want.pixels[want.index(x, 5) + 3]) << p << " " << x;
        }
    }
}

TEST(Transition, PushMovesBothPicturesByTheSameAmount) {
    const LinearFrame a = varied_picture(24, 14), b = varied_picture(24, 14);
    const LinearFrame f = render_transition(of(TransitionKind::Push), a, b, 0.25f);  // 6 pixels to the left
    // Pixel 3 reads A at 3 + 6 = 9, and pixel 20 reads B at 20 − 18 = 2. The shift is a whole
    // number of pixels, so sampling hits pixel centres and equality can be exact.
    EXPECT_EQ(f.pixels[f.index(3, 4)], a.pixels[a.index(9, 4)]);
    EXPECT_EQ(f.pixels[f.index(20, 4)], b.pixels[b.index(2, 4)]);
    // Half the diagonal is about 13.9, so the radius is about 2.8. Pixel (12, 7) is 0.7 from the
    // centre and shows B; the corner pixel is 13.2 away and shows A.
    const LinearFrame iris = render_transition(of(TransitionKind::Iris, {0, 0, 0, 0}), a, b, 0.2f);
    EXPECT_EQ(iris.pixels[iris.index(12, 7)], b.pixels[b.index(12, 7)]);
    EXPECT_EQ(iris.pixels[iris.index(0, 0)], a.pixels[a.index(0, 0)]);
}

}  // namespace
}  // namespace compositor::transition
