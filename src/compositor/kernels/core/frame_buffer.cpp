/*
 * Takes sample storage from the recycled frames on construction and gives it back on destruction
 * or when a move assignment replaces it; moves and swaps pass the vector along without copying
 * samples.
 */
#include "compositor/kernels/core/frame_buffer.h"

#include <utility>

#include "common/fatal.h"
#include "raster-core/convert/frame_recycling.h"

namespace compositor::kernels::core {

FrameBuffer::FrameBuffer(std::uint64_t width, std::uint64_t height, std::uint64_t channels)
    : width_(width), height_(height), channels_(channels) {
    if (channels < 1 || channels > 4) common::fatal("a kernel buffer has 1 to 4 channels");
    const unsigned __int128 n = static_cast<unsigned __int128>(width) * height * channels;
    if (n > static_cast<unsigned __int128>(SIZE_MAX / sizeof(float))) common::fatal("kernel buffer too large");
    pixels_ = raster_core::convert::frame_to_overwrite(width, height, channels).pixels;
}

FrameBuffer::~FrameBuffer() { raster_core::convert::recycle_pixels(std::move(pixels_)); }

FrameBuffer::FrameBuffer(FrameBuffer&& other) noexcept
    : pixels_(std::move(other.pixels_)), width_(other.width_), height_(other.height_), channels_(other.channels_) {
    // The source keeps its sizes but has no samples left, so it should only be destroyed or
    // assigned to.
    other.pixels_.clear();
}

FrameBuffer& FrameBuffer::operator=(FrameBuffer&& other) noexcept {
    // Moving onto itself would otherwise recycle the very storage being kept.
    if (this != &other) {
        raster_core::convert::recycle_pixels(std::move(pixels_));
        pixels_ = std::move(other.pixels_);
        other.pixels_.clear();
        width_ = other.width_;
        height_ = other.height_;
        channels_ = other.channels_;
    }
    return *this;
}

void swap_pixels(FrameBuffer& buffer, LinearFrame& picture) {
    // Compares total samples only, and no sizes are exchanged: callers must bring equal shapes.
    if (buffer.pixels_.size() != picture.pixels.size()) common::fatal("swap_pixels of another size");
    buffer.pixels_.swap(picture.pixels);
}

}  // namespace compositor::kernels::core
