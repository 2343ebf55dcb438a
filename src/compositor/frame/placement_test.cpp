#include "compositor/frame/placement.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

#include <gtest/gtest.h>

#include "raster-core/convert/frame_recycling.h"

namespace compositor::frame {
namespace {

SharedFrame ramp(std::uint64_t w, std::uint64_t h) {
    LinearFrame f = LinearFrame::zeroed(w, h, 4);
    for (std::uint64_t y = 0; y < h; ++y) {
        for (std::uint64_t x = 0; x < w; ++x) {
            float* p = f.pixels.data() + f.index(x, y);
            p[0] = static_cast<float>(x + 1);
            p[1] = static_cast<float>(y + 1);
            p[2] = 0.5f;
            p[3] = 1.0f;
        }
    }
    return share(std::move(f));
}

const float* at(const SharedFrame& f, std::uint64_t x, std::uint64_t y) {
    return f->pixels.data() + f->index(x, y);
}

TEST(TransformIntoCanvas, WholeShiftsCopyAndHalfShiftsAverage) {
    const SharedFrame src = ramp(4, 3);
    const SharedFrame shifted = transform_into_canvas(src, 6, 5, {1, 0, 0, 1, 2, 1}, 1.0f);
    EXPECT_EQ(at(shifted, 0, 0)[3], 0.0f);
    EXPECT_EQ(at(shifted, 2, 1)[0], 1.0f);
    EXPECT_EQ(at(shifted, 5, 3)[0], 4.0f);
    EXPECT_EQ(at(shifted, 5, 3)[1], 3.0f);
    EXPECT_EQ(at(shifted, 5, 4)[3], 0.0f);

    const SharedFrame half = transform_into_canvas(src, 5, 3, {1, 0, 0, 1, 0.5, 0}, 0.5f);
    // Column 0 is half of source column 0 against transparency; column 1 the mean of columns 0, 1.
    EXPECT_FLOAT_EQ(at(half, 0, 0)[0], 0.5f * 0.5f * 1.0f);
    EXPECT_FLOAT_EQ(at(half, 0, 0)[3], 0.5f * 0.5f);
    EXPECT_FLOAT_EQ(at(half, 1, 0)[0], 0.5f * 1.5f);
    EXPECT_FLOAT_EQ(at(half, 1, 0)[3], 0.5f);
}

TEST(TransformIntoCanvas, WholePixelShiftsGiveThePerPixelPathsBits) {
    // A source with the values a shortcut could change (-0, NaN, infinity, alpha 0) as neighbours,
    // larger than a recycled frame's smallest size, placed on canvases left holding an old frame.
    const std::uint64_t w = 300, h = 260;
    LinearFrame f = LinearFrame::zeroed(w, h, 4);
    const float odd[] = {-0.0f, std::nanf(""), INFINITY, -INFINITY, 0.0f, 1e-30f};
    for (std::size_t i = 0; i < f.pixels.size(); ++i) {
        f.pixels[i] = i % 7 == 3 ? odd[(i / 7) % 6] : static_cast<float>(i % 1013) / 1013.0f;
    }
    const SharedFrame src = share(std::move(f));
    const auto same_bits = [](const SharedFrame& a, const SharedFrame& b) {
        return a->width == b->width && a->height == b->height &&
               std::memcmp(a->pixels.data(), b->pixels.data(), a->pixels.size() * sizeof(float)) == 0;
    };
    raster_core::convert::FrameRecycling recycling(false);
    struct Case {
        std::uint64_t width, height;
        Affine map;
        float opacity;
    };
    for (const Case& c : {Case{w, h, kIdentity, 1.0f}, Case{w, h, kIdentity, 0.37f}, Case{w, h, {1, 0, 0, 1, 5, -7}, 1.0f},
                          Case{w, h, {1, 0, 0, 1, -299, 259}, 1.0f}, Case{w + 64, h + 3, {1, 0, 0, 1, 40, 2}, 0.5f},
                          Case{w - 100, h - 90, {1, 0, 0, 1, -30, -11}, 1.0f}, Case{w, h, {1, 0, 0, 1, -0.0, 0}, 1.0f},
                          Case{w, h, {1, -0.0, -0.0, 1, 3, 4}, 1.0f}, Case{w, h, {1, 0, 0, 1, 300, 0}, 1.0f},
                          Case{w, h, {1, 0, 0, 1, 0x1p52, 0}, 1.0f}, Case{w, h, {1, 0, 0, 1, 2.5, 0}, 1.0f}}) {
        // The storage of a dropped frame full of ones is what the canvas may be given.
        share(LinearFrame{std::vector<float>(c.width * c.height * 4, 1.0f), c.width, c.height, 4});
        EXPECT_TRUE(same_bits(transform_into_canvas(src, c.width, c.height, c.map, c.opacity),
                              transform_into_canvas_per_pixel(src, c.width, c.height, c.map, c.opacity)))
            << c.width << " x " << c.height << " shifted by " << c.map[4] << ", " << c.map[5];
    }
}

// A part holds the whole canvas's values where it lies, and nothing it leaves out is drawn: for
// whole and fractional shifts, shrinks through every filter, turns, edges and maps off the canvas.
TEST(TransformIntoPart, IsTheWholeCanvasWhereItLiesAndTransparencyElsewhere) {
    const std::uint64_t w = 40, h = 30;
    const SharedFrame src = ramp(12, 9);
    raster_core::convert::FrameRecycling recycling(false);
    const double turn = 0.5, c = std::cos(turn), s = std::sin(turn);
    struct Case {
        Affine map;
        float opacity;
    };
    for (const Case& k : {Case{kIdentity, 1.0f}, Case{{1, 0, 0, 1, 5, 7}, 1.0f}, Case{{1, 0, 0, 1, 28, 21}, 0.6f},
                          Case{{1, 0, 0, 1, -4, -3}, 1.0f}, Case{{1, 0, 0, 1, 33, 25}, 1.0f},
                          Case{{1, 0, 0, 1, 3.25, 6.5}, 1.0f}, Case{{0.5, 0, 0, 0.5, 9, 4}, 1.0f},
                          Case{{0.5, 0, 0, 0.5, 9.3, 4.7}, 0.4f}, Case{{0.3, 0, 0, 0.2, 1, 2}, 1.0f},
                          Case{{2.5, 0, 0, 1.5, 7, 3}, 1.0f}, Case{{c, s, -s, c, 20, 2}, 1.0f},
                          Case{{1, 0, 0, 1, 100, 0}, 1.0f}, Case{{1, 0, 0, 1, 3, 2}, 0.0f}}) {
        // Canvases may be given the storage of a dropped frame full of ones.
        share(LinearFrame{std::vector<float>(w * h * 4, 1.0f), w, h, 4});
        const SharedFrame whole = transform_into_canvas(src, w, h, k.map, k.opacity);
        share(LinearFrame{std::vector<float>(w * h * 4, 1.0f), w, h, 4});
        const CanvasPart part = transform_into_part(src, w, h, k.map, k.opacity);
        const auto where = ::testing::Message() << "map " << k.map[0] << " " << k.map[1] << " " << k.map[4] << " "
                                                << k.map[5] << " opacity " << k.opacity;
        ASSERT_TRUE(part.frame->consistent()) << where;
        ASSERT_LE(part.x + part.frame->width, w) << where;
        ASSERT_LE(part.y + part.frame->height, h) << where;
        for (std::uint64_t y = 0; y < h; ++y) {
            for (std::uint64_t x = 0; x < w; ++x) {
                const bool inside = x >= part.x && x < part.x + part.frame->width && y >= part.y &&
                                    y < part.y + part.frame->height;
                const float* expected = at(whole, x, y);
                const float none[4] = {0, 0, 0, 0};
                const float* got = inside ? at(part.frame, x - part.x, y - part.y) : none;
                ASSERT_EQ(std::memcmp(expected, got, sizeof none), 0) << where << " at " << x << ", " << y;
            }
        }
    }
    EXPECT_EQ(transform_into_part(src, w, h, {1, 0, 0, 1, 100, 0}, 1.0f).frame->width, 0u);
    const CanvasPart inner = transform_into_part(src, w, h, {1, 0, 0, 1, 5, 7}, 1.0f);
    EXPECT_EQ(inner.x, 4u);
    EXPECT_EQ(inner.y, 6u);
    EXPECT_EQ(inner.frame->width, 14u);
    EXPECT_EQ(inner.frame->height, 11u);
}

TEST(TransformIntoCanvas, AFrameHandedItsSoleHandleIsDrawnInItsOwnStorage) {
    LinearFrame f = LinearFrame::zeroed(5, 3, 4);
    const float odd[] = {-0.0f, std::nanf(""), INFINITY, 0.0f, 1e-30f, 0.75f};
    for (std::size_t i = 0; i < f.pixels.size(); ++i) {
        f.pixels[i] = i % 5 == 2 ? odd[(i / 5) % 6] : static_cast<float>(i) / 7.0f;
    }
    const SharedFrame reference = share(f);
    const SharedFrame expected = transform_into_canvas_per_pixel(reference, 5, 3, kIdentity, 0.37f);
    SharedFrame sole = share(f);
    const LinearFrame* storage = sole.get();
    const SharedFrame got = transform_into_canvas(std::move(sole), 5, 3, kIdentity, 0.37f);
    EXPECT_EQ(got.get(), storage);
    EXPECT_EQ(std::memcmp(got->pixels.data(), expected->pixels.data(), f.pixels.size() * sizeof(float)), 0);
    // Held elsewhere too, or moved, it is only read.
    const SharedFrame shifted = transform_into_canvas(reference, 5, 3, {1, 0, 0, 1, 1, 0}, 0.37f);
    EXPECT_NE(transform_into_canvas(reference, 5, 3, kIdentity, 0.37f), reference);
    EXPECT_EQ(std::memcmp(reference->pixels.data(), f.pixels.data(), f.pixels.size() * sizeof(float)), 0);
    const SharedFrame shifted_expected = transform_into_canvas_per_pixel(reference, 5, 3, {1, 0, 0, 1, 1, 0}, 0.37f);
    EXPECT_EQ(std::memcmp(shifted->pixels.data(), shifted_expected->pixels.data(), f.pixels.size() * sizeof(float)), 0);
}

TEST(TransformIntoCanvas, RecycledCanvasesAreClearedOutsideTheDrawing) {
    // Canvases and padded frames large enough to be recycled, given storage left full of ones.
    const SharedFrame src = ramp(200, 150);
    const Affine half_shift{1, 0, 0, 1, 20.5, 30};
    const Affine scaled{0.8, 0, 0, 0.7, 11, 9};
    const SharedFrame fresh_shifted = transform_into_canvas(src, 300, 260, half_shift, 0.5f);
    const SharedFrame fresh_scaled = transform_into_canvas(src, 300, 260, scaled, 1.0f);
    const LinearFrame fresh_padded = pad_frame(*src, 200);
    const LinearFrame fresh_half = half_size(fresh_padded), fresh_half_x = half_along(fresh_padded, true);
    raster_core::convert::FrameRecycling recycling(false);
    const auto dropped_ones = [](std::uint64_t w, std::uint64_t h) {
        share(LinearFrame{std::vector<float>(w * h * 4, 1.0f), w, h, 4});
    };
    dropped_ones(300, 260);
    EXPECT_EQ(*transform_into_canvas(src, 300, 260, half_shift, 0.5f), *fresh_shifted);
    dropped_ones(300, 260);
    EXPECT_EQ(*transform_into_canvas(src, 300, 260, scaled, 1.0f), *fresh_scaled);
    dropped_ones(600, 550);
    EXPECT_EQ(pad_frame(*src, 200), fresh_padded);
    dropped_ones(300, 275);
    EXPECT_EQ(half_size(fresh_padded), fresh_half);
    dropped_ones(300, 550);
    EXPECT_EQ(half_along(fresh_padded, true), fresh_half_x);
}

TEST(TransformIntoCanvas, AnUnmovedFrameAtFullOpacityIsItsOwnCanvas) {
    const SharedFrame src = ramp(4, 3);
    EXPECT_EQ(transform_into_canvas(src, 4, 3, kIdentity, 1.0f), src);
    for (const SharedFrame& other : {transform_into_canvas(src, 4, 3, kIdentity, 0.5f),
                                     transform_into_canvas(src, 5, 3, kIdentity, 1.0f),
                                     transform_into_canvas(src, 4, 3, {1, 0, 0, 1, 1, 0}, 1.0f)}) {
        EXPECT_NE(other, src);
    }
    // Only a plain opaque frame comes back itself: a caller compositing it relies on that.
    LinearFrame translucent = *src;
    translucent.pixels[3] = 0.5f;
    const SharedFrame translucent_src = share(std::move(translucent));
    EXPECT_NE(transform_into_canvas(translucent_src, 4, 3, kIdentity, 1.0f), translucent_src);
    // A signalling NaN comes out of the canvas quiet, as multiplying by 1 makes it.
    LinearFrame with_nan = *src;
    with_nan.pixels[5] = std::bit_cast<float>(0x7F800001u);
    const SharedFrame nan_src = share(std::move(with_nan));
    const SharedFrame canvas = transform_into_canvas(nan_src, 4, 3, kIdentity, 1.0f);
    EXPECT_NE(canvas, nan_src);
    EXPECT_EQ(std::bit_cast<std::uint32_t>(canvas->pixels[5]), 0x7FC00001u);
}

TEST(TransformIntoCanvas, AFrameNotedPlainOpaqueIsNotReadAgain) {
    // The note is taken as it stands: even a frame that is not plain opaque comes back itself.
    LinearFrame translucent = *ramp(4, 3);
    translucent.pixels[3] = 0.5f;
    SharedFrame noted = share(std::move(translucent));
    raster_core::convert::note_plain_opaque(noted, true);
    EXPECT_EQ(transform_into_canvas(noted, 4, 3, kIdentity, 1.0f), noted);
    // Changed in place by its sole holder, the frame is read again and its translucent pixel seen.
    make_mut(noted).pixels[7] = 0.25f;
    EXPECT_NE(transform_into_canvas(noted, 4, 3, kIdentity, 1.0f), noted);
}

TEST(TransformIntoCanvas, DegenerateOrOutsideMapsGiveTransparency) {
    const SharedFrame src = ramp(4, 4);
    for (const Affine& m : {Affine{0, 0, 0, 1, 0, 0}, Affine{1e-13, 0, 0, 1, 0, 0}, Affine{1, 0, 0, 1, 100, 0},
                            Affine{1, 0, 0, 1, std::nan(""), 0}}) {
        const SharedFrame out = transform_into_canvas(src, 8, 8, m, 1.0f);
        for (float v : out->pixels) {
            ASSERT_EQ(v, 0.0f);
        }
    }
    const SharedFrame none = transform_into_canvas(src, 8, 8, kIdentity, 0.0f);
    EXPECT_EQ(*none, *transparent(8, 8));
}

TEST(TransformIntoCanvas, StrongShrinkingSamplesTheHalvedSource) {
    // Scale 0.4 halves once, then filters the half along both axes for its length of 0.8 at the
    // canvas pixels it reaches, leaving a whole-pixel shift; a turned map blurs and samples.
    const ShrinkPlan plan = plan_shrink({0.4, 0, 0, 0.4, 0.3, 0.2}, 20, 20);
    ASSERT_EQ(plan.steps.size(), 3u);
    EXPECT_EQ(plan.steps[0].kind, ShrinkStep::Kind::Half);
    EXPECT_EQ(plan.steps[1].kind, ShrinkStep::Kind::ResampleX);
    EXPECT_EQ(plan.steps[2].kind, ShrinkStep::Kind::ResampleY);
    EXPECT_DOUBLE_EQ(plan.steps[1].sigma, 0.75 / 0.8);
    EXPECT_EQ(plan.map, (Affine{1, 0, 0, 1, 0, 0}));
    EXPECT_EQ(plan.width, 9u);
    EXPECT_EQ(plan.height, 9u);
    const ShrinkPlan turned = plan_shrink({0.6, 0.1, -0.1, 0.6, 1, 0.5}, 20, 20);
    ASSERT_EQ(turned.steps.size(), 2u);
    EXPECT_EQ(turned.steps[0].kind, ShrinkStep::Kind::BlurX);
    EXPECT_EQ(turned.steps[1].kind, ShrinkStep::Kind::BlurY);
}

// Columns one pixel wide, black and white in turn: their area mean is 0.5.
SharedFrame stripes(std::uint64_t w, std::uint64_t h) {
    LinearFrame f = LinearFrame::zeroed(w, h, 4);
    for (std::uint64_t y = 0; y < h; ++y) {
        for (std::uint64_t x = 0; x < w; ++x) {
            float* p = f.pixels.data() + f.index(x, y);
            const float v = x % 2 == 0 ? 0.0f : 1.0f;
            p[0] = p[1] = p[2] = v;
            p[3] = 1.0f;
        }
    }
    return share(std::move(f));
}

// Shrunk by any amount, at any shift, detail finer than the canvas's pixels comes out as its mean
// instead of stripes or solid areas: exact halves shifted by a quarter pixel fell all on the dark
// or all on the light columns, and shrinks just below 1 folded the stripes into wide bands.
TEST(TransformIntoCanvas, ShrinkingNeverTurnsStripesIntoBandsOrSolids) {
    const SharedFrame src = stripes(400, 8);
    for (const double scale : {0.5, 0.25, 0.125, 0.51, 0.7, 0.9, 0.99}) {
        for (const double offset : {0.0, 0.25, 0.5, 0.75}) {
            const auto w = static_cast<std::uint64_t>(std::ceil(400 * scale)) + 4;
            const SharedFrame out = transform_into_canvas(src, w, 12, {scale, 0, 0, 1, 2 + offset, 2}, 1.0f);
            float lo = 1, hi = 0;
            // The inside, clear of the picture's edges by the reach of the filters.
            for (std::uint64_t x = 8; x + 8 < static_cast<std::uint64_t>(400 * scale); ++x) {
                lo = std::min(lo, at(out, x, 5)[0]);
                hi = std::max(hi, at(out, x, 5)[0]);
            }
            EXPECT_GE(lo, 0.4f) << "scale " << scale << " offset " << offset;
            EXPECT_LE(hi, 0.6f) << "scale " << scale << " offset " << offset;
        }
    }
    // Both axes and one alone, below a half and above, and turned.
    const SharedFrame wide = stripes(1000, 200);
    const struct {
        double sx, sy;
    } cases[] = {{0.51, 0.51}, {0.45, 1}, {0.1, 3}, {0.3, 0.3}, {0.52, 0.2}, {0.93, 0.8}};
    for (const auto& c : cases) {
        const auto w = static_cast<std::uint64_t>(std::ceil(1000 * c.sx)) + 4;
        const auto h = static_cast<std::uint64_t>(std::ceil(200 * c.sy)) + 4;
        const SharedFrame out = transform_into_canvas(wide, w, h, {c.sx, 0, 0, c.sy, 2.3, 2.6}, 1.0f);
        float lo = 1, hi = 0;
        for (std::uint64_t y = 8; y + 8 < static_cast<std::uint64_t>(200 * c.sy); ++y) {
            for (std::uint64_t x = 8; x + 8 < static_cast<std::uint64_t>(1000 * c.sx); ++x) {
                lo = std::min(lo, at(out, x, y)[0]);
                hi = std::max(hi, at(out, x, y)[0]);
            }
        }
        EXPECT_GE(lo, 0.4f) << c.sx << " x " << c.sy;
        EXPECT_LE(hi, 0.6f) << c.sx << " x " << c.sy;
    }
    const double turn = 0.3;
    const SharedFrame turned = transform_into_canvas(
        wide, 1200, 900,
        {0.9 * std::cos(turn), 0.9 * std::sin(turn), -0.9 * std::sin(turn), 0.9 * std::cos(turn), 200, 50},
        1.0f);
    float lo = 1, hi = 0;
    // Around the middle of the drawn picture, canvas (603, 269).
    for (std::uint64_t y = 250; y < 290; ++y) {
        for (std::uint64_t x = 560; x < 650; ++x) {
            lo = std::min(lo, at(turned, x, y)[0]);
            hi = std::max(hi, at(turned, x, y)[0]);
        }
    }
    EXPECT_GE(lo, 0.4f);
    EXPECT_LE(hi, 0.6f);
}

// A plain picture stays plain up to its edges: each blur weighs only the pixels that exist.
TEST(TransformIntoCanvas, ShrinkingKeepsAPlainPictureItsColour) {
    LinearFrame plain = LinearFrame::zeroed(31, 17, 4);
    for (std::size_t i = 0; i < plain.pixels.size(); i += 4) {
        plain.pixels[i] = 0.25f, plain.pixels[i + 1] = 0.5f, plain.pixels[i + 2] = 0.75f,
        plain.pixels[i + 3] = 1.0f;
    }
    const SharedFrame out =
        transform_into_canvas(share(std::move(plain)), 40, 40, {0.7, 0, 0, 0.9, 3, 3}, 1.0f);
    // Pixels whose centres lie a pixel inside the drawn picture, away from its blended rim.
    for (std::uint64_t y = 4; y < 3 + 15; ++y) {
        for (std::uint64_t x = 4; x < 3 + 21; ++x) {
            EXPECT_NEAR(at(out, x, y)[0], 0.25f, 1e-6f) << x << " " << y;
            EXPECT_NEAR(at(out, x, y)[3], 1.0f, 1e-6f) << x << " " << y;
        }
    }
}

// Columns of 0.5 + 0.5 cos(2 pi x / period + phase), x the pixel centre.
SharedFrame grating(std::uint64_t w, std::uint64_t h, double period, double phase = 0) {
    LinearFrame f = LinearFrame::zeroed(w, h, 4);
    for (std::uint64_t y = 0; y < h; ++y) {
        for (std::uint64_t x = 0; x < w; ++x) {
            float* p = f.pixels.data() + f.index(x, y);
            const auto v = static_cast<float>(0.5 + 0.5 * std::cos(2 * M_PI * (static_cast<double>(x) + 0.5) / period + phase));
            p[0] = p[1] = p[2] = v;
            p[3] = 1.0f;
        }
    }
    return share(std::move(f));
}

// The amplitude of the cosine of `period` canvas pixels in row y over [x0, x1), by projection.
double amplitude(const SharedFrame& f, std::uint64_t y, std::uint64_t x0, std::uint64_t x1, double period) {
    double c = 0, s = 0, mean = 0;
    for (std::uint64_t x = x0; x < x1; ++x) mean += at(f, x, y)[0];
    mean /= static_cast<double>(x1 - x0);
    for (std::uint64_t x = x0; x < x1; ++x) {
        const double v = at(f, x, y)[0] - mean, t = 2 * M_PI * static_cast<double>(x) / period;
        c += v * std::cos(t);
        s += v * std::sin(t);
    }
    return 2.0 * std::hypot(c, s) / static_cast<double>(x1 - x0);
}

// Every shrink filters alike at every shift: exact halves, quarters and eighths whose samples
// fell midway between pixels skipped the blur, passed 71 % of the contrast at the canvas's
// Nyquist (against a few per cent at other shifts) and made detail pump between sub-pixel steps.
TEST(TransformIntoCanvas, ShrinkingFiltersAlikeAtEveryShift) {
    for (const double scale : {0.5, 0.25, 0.125, 0.75}) {
        const auto w = static_cast<std::uint64_t>(std::lround(1280 * scale)) + 4;
        const auto h = static_cast<std::uint64_t>(std::lround(8 / scale));
        // Gratings at the canvas's Nyquist (2 canvas pixels) in quadrature, and one at half of it.
        const SharedFrame fine[2] = {grating(1280, h, 2.0 / scale), grating(1280, h, 2.0 / scale, M_PI / 2)};
        const SharedFrame coarse = grating(1280, h, 4.0 / scale);
        double coarse_at[4];
        int n = 0;
        for (const double offset : {0.0, 0.125, 0.25, 0.5}) {
            const Affine map{scale, 0, 0, scale, 2 + offset, 2};
            double swing[2];
            for (int k = 0; k < 2; ++k) {
                const SharedFrame a = transform_into_canvas(fine[k], w, 8, map, 1.0f);
                float lo = 1, hi = 0;
                for (std::uint64_t x = 12; x + 12 < w; ++x) {
                    lo = std::min(lo, at(a, x, 3)[0]);
                    hi = std::max(hi, at(a, x, 3)[0]);
                }
                swing[k] = hi - lo;
            }
            // Of the gratings' full swing of 1.
            EXPECT_LE(std::hypot(swing[0], swing[1]), 0.1) << "scale " << scale << " offset " << offset;
            coarse_at[n++] = amplitude(transform_into_canvas(coarse, w, 8, map, 1.0f), 3, 12, w - 12, 4.0);
        }
        const auto [least, most] = std::minmax_element(coarse_at, coarse_at + 4);
        EXPECT_LE(*most / *least, 1.12) << "scale " << scale;
    }
}

// Unturned, the one filter is the blur of the source followed by its bilinear samples, as a
// turned map draws it, flipped or not, up to the picture's edges.
TEST(TransformIntoCanvas, ResamplingIsTheBlurSampled) {
    const SharedFrame src = ramp(37, 23);
    const struct {
        double sx, sy, ex, ey;
    } cases[] = {{0.5, 0.5, 0, 0}, {0.5, 0.5, 1.25, 0.5}, {0.7, 0.9, 2.3, 1.1}, {-0.6, 0.5, 30.2, 0.75}, {0.55, -0.8, 1, 21}};
    for (const auto& c : cases) {
        const double lx = std::fabs(c.sx), ly = std::fabs(c.sy);
        const LinearFrame blurred = filter_along(filter_along(*src, true, axis_blur(37, 0.75 / lx)), false,
                                                 axis_blur(23, 0.75 / ly));
        const SharedFrame out = transform_into_canvas(src, 34, 26, {c.sx, 0, 0, c.sy, c.ex, c.ey}, 1.0f);
        for (std::uint64_t y = 0; y < 26; ++y) {
            for (std::uint64_t x = 0; x < 34; ++x) {
                const double u = (static_cast<double>(x) + 0.5 - c.ex) / c.sx - 0.5;
                const double v = (static_cast<double>(y) + 0.5 - c.ey) / c.sy - 0.5;
                const double i = std::floor(u), j = std::floor(v), fx = u - i, fy = v - j;
                double want[4] = {};
                for (int dy = 0; dy < 2; ++dy) {
                    for (int dx = 0; dx < 2; ++dx) {
                        const double px = i + dx, py = j + dy;
                        if (px < 0 || py < 0 || px >= 37 || py >= 23) continue;
                        const double weight = (dx ? fx : 1 - fx) * (dy ? fy : 1 - fy);
                        const float* p = blurred.pixels.data() +
                                         blurred.index(static_cast<std::uint64_t>(px), static_cast<std::uint64_t>(py));
                        for (int k = 0; k < 4; ++k) want[k] += weight * p[k];
                    }
                }
                for (int k = 0; k < 4; ++k)
                    ASSERT_NEAR(at(out, x, y)[k], want[k], 2e-5 * (1 + std::fabs(want[k])))
                        << c.sx << " " << c.sy << " at " << x << ", " << y << " channel " << k;
            }
        }
    }
    // Resampled to exactly the canvas, the copy is drawn in its own storage with the per-pixel
    // path's bits.
    for (const float opacity : {1.0f, 0.5f}) {
        const SharedFrame fast = transform_into_canvas(src, 18, 12, {18.0 / 37, 0, 0, 0.5, 0, 0}, opacity);
        const SharedFrame each = transform_into_canvas_per_pixel(src, 18, 12, {18.0 / 37, 0, 0, 0.5, 0, 0}, opacity);
        ASSERT_EQ(fast->pixels.size(), each->pixels.size());
        EXPECT_EQ(std::memcmp(fast->pixels.data(), each->pixels.data(), fast->pixels.size() * sizeof(float)), 0)
            << opacity;
    }
    // A quarter is the resampled 2 x 2 halving.
    const Affine quarter_map{0.25, 0, 0, 0.25, 1.25, 0.5};
    const Affine on_half{0.5, 0, 0, 0.5, 1.25, 0.5};
    EXPECT_EQ(*transform_into_canvas(src, 12, 8, quarter_map, 0.75f),
              *transform_into_canvas(share(half_size(*src)), 12, 8, on_half, 0.75f));
}

TEST(HalfSizeAndPad, OddSidesAndMargins) {
    LinearFrame three = LinearFrame::zeroed(3, 1, 1);
    three.pixels = {1, 3, 7};
    EXPECT_EQ(half_size(three).pixels, (std::vector<float>{2, 7}));

    const SharedFrame src = ramp(2, 1);
    const LinearFrame padded = pad_frame(*src, 2);
    EXPECT_EQ(padded.width, 6u);
    EXPECT_EQ(padded.height, 5u);
    EXPECT_EQ(padded.pixels[padded.index(2, 2)], 1.0f);
    EXPECT_EQ(padded.pixels[padded.index(3, 2)], 2.0f);
    EXPECT_EQ(padded.pixels[padded.index(1, 2) + 3], 0.0f);
}

}  // namespace
}  // namespace compositor::frame
