#pragma once

#include <cstdint>
#include <vector>

#include "compositor/frame/rows.h"
#include "raster-core/frame/linear_frame.h"

namespace compositor::kernels::core {

using raster_core::frame::LinearFrame;

// Four-channel pixels held elsewhere, rows top to bottom.
struct FrameView {
    const float* pixels = nullptr;
    std::uint64_t width = 0;
    std::uint64_t height = 0;
};

// A kernel's own picture-sized buffer. Its storage is taken from, and given back to, the process's
// kept frame storage: fresh storage for a large picture costs a page fault every 4 KiB on first
// touch, more than the kernel's own pass over it. Kept storage holds the samples of its last use;
// a fresh buffer is zeros. Callers write every sample they read.
class FrameBuffer {
  public:
    FrameBuffer(std::uint64_t width, std::uint64_t height, std::uint64_t channels);
    ~FrameBuffer();
    FrameBuffer(FrameBuffer&& other) noexcept;
    FrameBuffer& operator=(FrameBuffer&& other) noexcept;
    FrameBuffer(const FrameBuffer&) = delete;
    FrameBuffer& operator=(const FrameBuffer&) = delete;

    float* data() { return pixels_.data(); }
    const float* data() const { return pixels_.data(); }
    std::uint64_t width() const { return width_; }
    std::uint64_t height() const { return height_; }
    std::uint64_t channels() const { return channels_; }
    FrameView view() const { return {pixels_.data(), width_, height_}; }

  private:
    friend void swap_pixels(FrameBuffer& buffer, LinearFrame& picture);
    std::vector<float> pixels_;
    std::uint64_t width_, height_, channels_;
};

// Exchanges the storage of a buffer of the picture's size with the picture's own.
void swap_pixels(FrameBuffer& buffer, LinearFrame& picture);

// Rewrites every row of the picture from the pixels it had before: row(y, out, before) must write
// every sample of out, the picture's row y, and reads only before. Same result as a snapshot
// copied ahead of the rows, but the rows are written into other storage which then becomes the
// picture's, so the picture's pixels are not copied first.
template <typename Row>
void rewrite_rows(LinearFrame& picture, const Row& row) {
    FrameBuffer before(picture.width, picture.height, picture.channels);
    swap_pixels(before, picture);
    const std::uint64_t stride = picture.width * picture.channels;
    float* base = picture.pixels.data();
    const FrameView view = before.view();
    frame::for_rows(picture.height, [&](std::uint64_t y) { row(y, base + y * stride, view); });
}

}  // namespace compositor::kernels::core
