/*
 * Checks the frame compositing functions on small hand-written frames, taking expected values
 * either from arithmetic worked out by hand or from a plainer path through the same code. For the
 * storage-reusing variants, the reference is the blend onto a frame with a single holder, and
 * results are compared bit by bit. How many handles point at a frame decides whether it is changed
 * in place, copied first or returned untouched, so the tests keep extra handles alive on purpose
 * and then look at what those handles still see.
 */
#include "compositor/frame/compose.h"

#include <bit>
#include <cmath>
#include <cstring>

#include <gtest/gtest.h>

namespace compositor::frame {
namespace {

// Builds a frame from literal values, stored row by row with the channels of a pixel side by side.
// Nothing here checks the count, so the caller must pass exactly w × h × ch values.
LinearFrame pixels_of(std::uint64_t w, std::uint64_t h, std::uint64_t ch, std::vector<float> values) {
    LinearFrame f = LinearFrame::zeroed(w, h, ch);
    f.pixels = std::move(values);
    return f;
}

// Multiply over an opaque 0.5 grey gives 0.5 × 0.5 = 0.25. The second layer pixel has colour but
// alpha 0, so that colour must not leak into the result.
TEST(BlendOnto, ModesAndSizeMismatch) {
    SharedFrame base = filled(2, 1, {0.5f, 0.5f, 0.5f, 1.0f});
    const SharedFrame kept = base;
    const LinearFrame layer = pixels_of(2, 1, 4, {0.5f, 0.5f, 0.5f, 1.0f, 0.3f, 0.2f, 0.1f, 0.0f});
    blend_onto(base, layer, BlendMode::Multiply);
    EXPECT_EQ(base->pixels, (std::vector<float>{0.25f, 0.25f, 0.25f, 1.0f, 0.5f, 0.5f, 0.5f, 1.0f}))
        << "an alpha-0 layer pixel leaves the picture as it was";
    EXPECT_EQ(kept->pixels[0], 0.5f) << "the shared picture is copied first";

    // Both handles start on one frame. The first blend has to detach a from it; otherwise b would
    // receive the layer twice and the two modes would differ.
    SharedFrame a = filled(2, 1, {0.2f, 0.1f, 0.0f, 0.5f});
    SharedFrame b = a;
    blend_onto(a, layer, BlendMode::PassThrough);
    blend_onto(b, layer, BlendMode::Normal);
    EXPECT_EQ(*a, *b);

    SharedFrame other = filled(3, 1, {0.1f, 0.1f, 0.1f, 1.0f});
    const LinearFrame before = *other;
    blend_onto(other, layer, BlendMode::Screen);
    EXPECT_EQ(*other, before);
}

TEST(BlendOnto, OntoAFilledFrameInTheLayersOwnStorageGivesTheSameBits) {
    // Odd values where a shortcut would differ: -0, NaN and infinite values, alpha 0, negative
    // and above 1; rows of opaque pixels, one of them holding a -0; over a transparent, a -0, an
    // opaque, a negative and a NaN colour.
    const float nan = std::nanf(""), inf = INFINITY;
    // Each source line is one row of three pixels. The first three rows hold alphas other than 1
    // and have to be composited. The fourth is opaque throughout, and so is the fifth, but its -0
    // keeps it from being left as it stands.
    const std::vector<float> values = {-0.0f, 0.5f, 0.25f, 1.0f,  0.3f, 0.2f, 0.1f, 0.0f,  nan, 0.5f, 0.5f, 1.0f,
                                       0.5f, 0.5f, 0.5f, nan,    inf, 0.1f, 0.0f, 1.0f,  0.2f, 0.2f, 0.2f, -0.5f,
                                       0.9f, 0.1f, 0.4f, 1.5f,   0.0f, 0.0f, 0.0f, inf,  0.1f, -0.0f, 0.3f, 0.6f,
                                       inf, -2.0f, 1e-30f, 1.0f, 0.0f, 0.7f, 3.0f, 1.0f,  -inf, 0.5f, 0.0f, 1.0f,
                                       0.1f, 0.2f, 0.3f, 1.0f,   0.4f, -0.0f, 0.6f, 1.0f, 0.7f, 0.8f, 0.9f, 1.0f};
    // The second colour equals transparency under float comparison in spite of its -0 values, so
    // its filled row must be made of +0. The NaN colour turns off the shortcut for opaque rows,
    // since NaN × 0 is still NaN.
    const std::array<float, 4> colours[] = {{0, 0, 0, 0}, {-0.0f, 0, -0.0f, 0}, {0, 0, 0, 1}, {0.2f, 0.1f, 0.4f, 0.5f},
                                            {-0.5f, 0.1f, -0.0f, 1}, {nan, 0, 0, 1}};
    // Normal and PassThrough may leave opaque rows alone; the other modes composite every row.
    for (const BlendMode mode : {BlendMode::Normal, BlendMode::PassThrough, BlendMode::Dissolve, BlendMode::Multiply,
                                 BlendMode::Screen, BlendMode::Hue}) {
        for (const auto& colour : colours) {
            const LinearFrame layer = pixels_of(3, 5, 4, values);
            SharedFrame expected = filled(3, 5, colour);
            blend_onto(expected, layer, mode);
            // The temporary handle is the layer's sole one, so the work happens in that storage;
            // layer itself is a separate copy.
            const SharedFrame got = blend_onto_filled(share(layer), 3, 5, colour, mode);
            ASSERT_EQ(got->pixels.size(), expected->pixels.size());
            // Comparing bytes matters here: with float equality NaN would differ from itself, and
            // -0 would pass for +0.
            EXPECT_EQ(std::memcmp(got->pixels.data(), expected->pixels.data(), got->pixels.size() * sizeof(float)), 0)
                << "mode " << int(mode.number()) << ", colour alpha " << colour[3];
        }
    }
    // The named handle stays alive during the call, so the layer has two holders, and its rows of
    // mixed alpha rule out returning it as it is.
    const SharedFrame layer = share(pixels_of(3, 5, 4, values));
    SharedFrame expected = filled(3, 5, {0, 0, 0, 1});
    blend_onto(expected, *layer, BlendMode::Normal);
    const SharedFrame got = blend_onto_filled(layer, 3, 5, {0, 0, 0, 1}, BlendMode::Normal);
    EXPECT_EQ(std::memcmp(got->pixels.data(), expected->pixels.data(), values.size() * sizeof(float)), 0);
    EXPECT_EQ(std::memcmp(layer->pixels.data(), values.data(), values.size() * sizeof(float)), 0)
        << "a layer another holder shares is copied first";
    EXPECT_EQ(*blend_onto_filled(layer, 4, 5, {0, 0, 0, 1}, BlendMode::Normal), *filled(4, 5, {0, 0, 0, 1}))
        << "a layer of another size leaves the filled frame";
}

TEST(BlendOnto, AnOpaqueLayerAnotherHolderSharesIsTheResultUncopied) {
    std::vector<float> values(3 * 5 * 4, 0.25f);
    for (std::size_t i = 3; i < values.size(); i += 4) {
        values[i] = 1.0f;
    }
    const SharedFrame opaque = share(pixels_of(3, 5, 4, values));
    // Handles are compared, not pixels: the very same frame has to come back.
    EXPECT_EQ(blend_onto_filled(opaque, 3, 5, {0.1f, 0.2f, 0.3f, 1}, BlendMode::Normal), opaque);
    // Multiply changes even opaque pixels, so the shared layer has to be copied.
    EXPECT_NE(blend_onto_filled(opaque, 3, 5, {0.1f, 0.2f, 0.3f, 1}, BlendMode::Multiply), opaque);
    // With 12 values to a row, index 13 is the second channel of the first pixel in the second
    // row.
    values[13] = -0.0f;  // -0 plus a zero is +0: that row changes
    const SharedFrame signed_zero = share(pixels_of(3, 5, 4, values));
    const SharedFrame got = blend_onto_filled(signed_zero, 3, 5, {0.1f, 0.2f, 0.3f, 1}, BlendMode::Normal);
    EXPECT_NE(got, signed_zero);
    // Float equality treats both zeros as equal, so the sign is read from the bits: 0x80000000 is
    // -0 and 0 is +0.
    EXPECT_EQ(std::bit_cast<std::uint32_t>(got->pixels[13]), 0u);
    EXPECT_EQ(std::bit_cast<std::uint32_t>(signed_zero->pixels[13]), 0x80000000u);
}

TEST(BlendOnto, ASharedResultWorkedOutInTheLayersOwnStorageGivesTheSameBits) {
    const float nan = std::nanf(""), inf = INFINITY;
    const std::vector<float> base_values = {0.2f, -0.0f, 0.5f, 1.0f, nan, 0.1f, 0.1f, 0.5f, 0.3f, 0.3f, 0.3f, 0.0f,
                                            inf, 0.2f, 0.0f, 1.0f, 0.4f, 0.5f, 0.6f, 0.8f, -0.5f, 0.2f, 0.1f, 1.5f};
    const std::vector<float> layer_values = {0.1f, 0.2f, 0.3f, 0.5f, -0.0f, 0.5f, 0.25f, 1.0f, 0.7f, nan, 0.1f, 1.0f,
                                             0.0f, 0.0f, 0.0f, 0.0f, 0.9f, 0.1f, 0.4f, 1.0f, 0.3f, -inf, 0.2f, 0.6f};
    for (const BlendMode mode : {BlendMode::Normal, BlendMode::Dissolve, BlendMode::Multiply, BlendMode::Screen,
                                 BlendMode::SoftLight, BlendMode::Hue}) {
        SharedFrame expected = share(pixels_of(2, 3, 4, base_values));
        // The reference result has a single holder, so it is composited in place.
        blend_onto(expected, pixels_of(2, 3, 4, layer_values), mode);

        SharedFrame result = share(pixels_of(2, 3, 4, base_values));
        const SharedFrame other_holder = result;
        SharedFrame layer = share(pixels_of(2, 3, 4, layer_values));
        // Noted before the move empties the handle, to tell later whose storage the result uses.
        const LinearFrame* storage = layer.get();
        // The move keeps the layer's count at one. A copied handle would raise it to two and send
        // the call down the path that copies the result instead.
        blend_onto(result, std::move(layer), mode);
        EXPECT_EQ(result.get(), storage) << "the result is the layer's storage";
        EXPECT_EQ(std::memcmp(result->pixels.data(), expected->pixels.data(), base_values.size() * sizeof(float)), 0)
            << "mode " << int(mode.number());
        EXPECT_EQ(std::memcmp(other_holder->pixels.data(), base_values.data(), base_values.size() * sizeof(float)), 0)
            << "the result's other holder keeps its picture";
    }
    // A layer someone else holds is only read.
    SharedFrame result = share(pixels_of(2, 3, 4, base_values));
    // Keeps the result shared, so that the layer's second holder alone rules out working in the
    // layer's storage.
    const SharedFrame other_holder = result;
    const SharedFrame layer = share(pixels_of(2, 3, 4, layer_values));
    blend_onto(result, layer, BlendMode::Screen);
    EXPECT_NE(result, layer);
    EXPECT_EQ(std::memcmp(layer->pixels.data(), layer_values.data(), layer_values.size() * sizeof(float)), 0);
}

TEST(ApplyMatte, EachModeScalesByItsClampedValue) {
    // The luma weights add up to 1, so a grey pixel's luma is its grey value: 0.5 for the first
    // pixel and 2 for the second. The second is clamped to 1, and its inverse, 1 − 2 = −1, to 0.
    const LinearFrame matte = pixels_of(2, 1, 4, {0.5f, 0.5f, 0.5f, 1.0f, 2.0f, 2.0f, 2.0f, 0.25f});
    struct Case {
        MatteMode mode;
        float first, second;
    };
    for (const Case& c : {Case{MatteMode::Alpha, 1.0f, 0.25f}, Case{MatteMode::AlphaInverted, 0.0f, 0.75f},
                          Case{MatteMode::Luma, 0.5f, 1.0f}, Case{MatteMode::LumaInverted, 0.5f, 0.0f}}) {
        SharedFrame f = filled(2, 1, {0.8f, 0.4f, 0.2f, 0.8f});
        apply_matte(f, matte, c.mode);
        EXPECT_FLOAT_EQ(f->pixels[0], 0.8f * c.first);
        EXPECT_FLOAT_EQ(f->pixels[3], 0.8f * c.first);
        EXPECT_FLOAT_EQ(f->pixels[4], 0.8f * c.second);
        EXPECT_FLOAT_EQ(f->pixels[7], 0.8f * c.second);
    }
    SharedFrame f = filled(1, 1, {1, 1, 1, 1});
    apply_matte(f, matte, MatteMode::Alpha);
    EXPECT_EQ(f->pixels[0], 1.0f) << "a matte of another size changes nothing";
}

TEST(MixAdjustment, OpacityCoverageAndSizes) {
    const LinearFrame base = *filled(2, 1, {0, 0, 0, 0});
    const LinearFrame over = *filled(2, 1, {1, 1, 1, 1});
    EXPECT_EQ(*mix_adjustment(base, over, nullptr, 0.0f), base);
    EXPECT_EQ(*mix_adjustment(base, over, nullptr, 1.0f), over);
    // Alpha 0.25 and opacity 0.5: one eighth of the way; a coverage pixel missing gives 0.
    const LinearFrame coverage = pixels_of(1, 1, 4, {0, 0, 0, 0.25f});
    const SharedFrame mixed = mix_adjustment(base, over, &coverage, 0.5f);
    EXPECT_EQ(mixed->pixels, (std::vector<float>{0.125f, 0.125f, 0.125f, 0.125f, 0, 0, 0, 0}));
    // One pixel holds 4 values against the base's 8, so a copy of the base comes back.
    const LinearFrame small = *filled(1, 1, {1, 1, 1, 1});
    EXPECT_EQ(*mix_adjustment(base, small, nullptr, 1.0f), base);
}

TEST(AccumulateWeighted, AveragesAndIgnoresOtherSizes) {
    // 300 × 300 × 4 is 360000 values, which the function splits into pieces of 65536. That makes
    // five full pieces and a sixth of 32320, so the shorter last piece is covered too.
    LinearFrame acc = LinearFrame::zeroed(300, 300, 4);
    for (float v : {0.1f, 0.2f, 0.3f, 0.4f}) {
        accumulate_weighted(acc, *filled(300, 300, {v, v, v, v}), 0.25f);
    }
    for (float v : acc.pixels) {
        // The sum is (0.1 + 0.2 + 0.3 + 0.4) × 0.25 = 0.25, up to rounding. Asserting stops at the
        // first wrong value instead of reporting thousands.
        ASSERT_FLOAT_EQ(v, 0.25f);
    }
    const LinearFrame before = acc;
    accumulate_weighted(acc, *filled(2, 2, {1, 1, 1, 1}), 1.0f);
    EXPECT_EQ(acc, before);
}

TEST(MultiplyByCoverage, ScalesEveryChannel) {
    SharedFrame f = filled(2, 1, {1, 0.5f, 0.25f, 1});
    // The coverage has one channel against the frame's four, so its last channel is its only one
    // and the two are stepped through at different strides.
    multiply_by_coverage(f, pixels_of(2, 1, 1, {0.5f, 0.0f}));
    EXPECT_EQ(f->pixels, (std::vector<float>{0.5f, 0.25f, 0.125f, 0.5f, 0, 0, 0, 0}));
}

}  // namespace
}  // namespace compositor::frame
