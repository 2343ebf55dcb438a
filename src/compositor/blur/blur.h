#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

#include "raster-core/frame/linear_frame.h"

namespace compositor::blur {

using raster_core::frame::LinearFrame;

// A picture in memory the caller holds (a buffer never zeroed, for one): width × height pixels
// of `channels` floats each (1 to 4), rows top to bottom.
struct PixelRows {
    float* pixels = nullptr;
    std::uint64_t width = 0;
    std::uint64_t height = 0;
    std::uint64_t channels = 4;
};

// The strips' passes come down their rows, each a short run on a page of its own that the
// processor does not fetch ahead by itself: ask_ahead asks for the run `count` floats long at
// `run`, a few rows (of `stride` floats) on from row y of h, to read (or, ForWriting 1, to write).
inline constexpr std::uint64_t kRowsAhead = 6;
template <int ForWriting = 0>
inline void ask_ahead(const float* run, std::uint64_t y, std::uint64_t h, std::size_t stride, std::size_t count) {
    if (y + kRowsAhead >= h)
        return;
    const char* next = reinterpret_cast<const char*>(run + kRowsAhead * stride);
    for (std::size_t at = 0; at < count * sizeof(float); at += 64)
        __builtin_prefetch(next + at, ForWriting);
}

// Blurs in place with a Gaussian of standard deviation sigma pixels: unchanged for sigma below 0.3
// (or not a number) or an empty frame, the exact sampled kernel up to 8, three box passes above.
// Any channel count from 1 to 4; edges are held.
void gaussian_blur(LinearFrame& frame, float sigma);
void gaussian_blur(PixelRows frame, float sigma);

// The blurred values of a row from value `first` on, `n` of them: row y's piece of the blur.
using BlurredPieces = std::function<void(std::uint64_t y, std::uint64_t first, std::uint64_t n, const float* values)>;

// The same blur of `source`, a picture of `buffer`'s size and channels, handed on in pieces that
// together cover every row once, instead of stored. `buffer` is working storage, its values never
// read before they are written; a piece may be written into it where the blur would store it
// (row y from `first` on), and nowhere else. `source` is only read, and must stay as it is until
// the call returns. Pieces come on any thread, in no set order.
void gaussian_blur(const float* source, PixelRows buffer, float sigma, const BlurredPieces& pieces);

// A picture made a row at a time: make(y, to) writes row y's width × channels values at `to`. It
// reads at most row y of `from` (a picture of the same size and channels, fetched ahead of it), or
// nothing there if that is null.
struct MadeRows {
    std::function<void(std::uint64_t y, float* to)> make;
    const float* from = nullptr;
};

// The same blur of the picture `source` makes, handed on in pieces as above: each row is made
// once, on any thread, before any piece of that row comes, so the picture itself is never stored.
// `buffer` is working storage of the picture's size and channels, wholly overwritten.
void gaussian_blur(const MadeRows& source, PixelRows buffer, float sigma, const BlurredPieces& pieces);

// A box pass of the radius along rows, then along columns; radius 0 leaves the frame unchanged.
void box_blur(LinearFrame& frame, std::uint32_t radius);

// A new frame with width and height exchanged: pixel (x, y) is the input's pixel (y, x).
LinearFrame transposed(const LinearFrame& frame);

}  // namespace compositor::blur
