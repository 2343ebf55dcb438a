#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "compositor/frame/affine.h"
#include "compositor/frame/shared_frame.h"

namespace compositor::frame {

// A new transparent four-channel canvas of width × height with the frame drawn into it through the
// source-pixel-to-canvas affine and multiplied by the opacity. Each source axis the map shrinks
// (its column below length 1) is first filtered: halved while below 1/2, then blurred so that
// detail finer than the canvas's pixels cannot alias into stripes or solid areas (plan_shrink);
// whole-pixel shifts copy pixels, every other map samples bilinearly
// between pixel centres, transparent outside the frame. Only the bounding box of the mapped frame
// (one pixel wider) is visited. Transparent when the frame is empty, the opacity is not above 0 or
// the map is degenerate (|det| below 1e-12 or not finite). A frame drawn unmoved at opacity 1 onto a
// canvas of its own size comes back itself (shared), its values being the same, when and only when
// every pixel of it is plain opaque (alpha exactly 1, no value NaN or -0); its handle is then noted
// plain opaque (raster_core::convert::known_plain_opaque), so that the next step need not look again.
// Handed its frame's sole handle, it may draw an unmoved frame of the canvas's size in the frame's
// own storage.
SharedFrame transform_into_canvas(SharedFrame frame, std::uint64_t width, std::uint64_t height,
                                  const Affine& map, float opacity);

// The part of transform_into_canvas's canvas the mapped frame can reach (its bounding box one pixel
// wider, within the canvas), with canvas pixel (x + i, y + j) at (i, j): every value is the one the
// whole canvas holds there, and every pixel of the canvas outside it is transparent (0, never -0).
// Nothing outside is made, so a small layer over a large frame costs its own size. Empty (0 × 0 at
// 0, 0) where the whole canvas is transparent.
struct CanvasPart {
    SharedFrame frame;
    std::uint64_t x = 0, y = 0;
};
CanvasPart transform_into_part(SharedFrame frame, std::uint64_t width, std::uint64_t height, const Affine& map,
                               float opacity);

// transform_into_canvas working out each pixel's source position on its own, also where a
// whole-pixel shift lets it copy runs of a row: the reference that shortcut must match.
SharedFrame transform_into_canvas_per_pixel(const SharedFrame& frame, std::uint64_t width, std::uint64_t height,
                                            const Affine& map, float opacity);

// ceil(w / 2) × ceil(h / 2), each pixel the mean of the pixels of its 2 × 2 block that exist.
LinearFrame half_size(const LinearFrame& frame);

// The frame halved along one axis (x when along_x, else y), each pixel the mean of its pair.
LinearFrame half_along(const LinearFrame& frame, bool along_x);

// How a blur along one axis weighs its pixels: output pixel k of cells[k] takes `count` source
// pixels from `first` on, their weights at weights[k × taps ...], each pixel's weights over the
// pixels that exist (summing to 1, so a plain picture stays plain up to its edges).
struct AxisFilter {
    struct Cell {
        std::uint64_t first = 0;
        std::uint32_t count = 0;
    };
    std::vector<Cell> cells;
    std::vector<float> weights;
    std::uint32_t taps = 0;  // weights a cell
};
// A Gaussian of standard deviation sigma (pixels) over an axis of `side` pixels.
AxisFilter axis_blur(std::uint64_t side, double sigma);

// The blur of an axis of `side` pixels by sigma, sampled bilinearly (transparent outside) at the
// canvas pixels first .. first + count - 1 of the axis map canvas = scale × source + shift, as one
// filter of the source pixels: cell k gives canvas pixel first + k.
AxisFilter axis_resample(std::uint64_t side, double sigma, double scale, double shift, std::int64_t first,
                         std::uint64_t count);

// The frame filtered along one axis (x when along_x, else y) by the filter's cells, one output
// pixel a cell along that axis.
LinearFrame filter_along(const LinearFrame& frame, bool along_x, const AxisFilter& filter);

// The filtering a placement does before it samples, in order, and the map left to sample with:
// the steps transform_into_canvas takes, for the graphics card to take the same ones. A blur
// step keeps the side and blurs it by `sigma` pixels; a resample step blurs it so and samples it
// at the `count` canvas pixels from `first` on through the axis map scale × source + shift (an
// unturned map), leaving a whole-pixel shift to draw.
struct ShrinkStep {
    enum class Kind : std::uint8_t { Half, HalfX, HalfY, BlurX, BlurY, ResampleX, ResampleY };
    Kind kind = Kind::Half;
    double sigma = 0.0;
    double scale = 0.0, shift = 0.0;
    std::int64_t first = 0;
    std::uint64_t count = 0;
};
// The filter of a blur or resample step over an axis of `side` pixels.
AxisFilter step_filter(const ShrinkStep& step, std::uint64_t side);
struct ShrinkPlan {
    std::vector<ShrinkStep> steps;
    Affine map{};
    std::uint64_t width = 0, height = 0;  // the filtered source
};
ShrinkPlan plan_shrink(const Affine& map, std::uint64_t width, std::uint64_t height);

// (w + 2n) × (h + 2n), transparent, with the frame copied at (n, n).
LinearFrame pad_frame(const LinearFrame& frame, std::uint64_t n);

}  // namespace compositor::frame
