#include "raster-core/frame/linear_frame.h"

#include <limits>

#include "common/fatal.h"

namespace raster_core::frame {
namespace {

// width × height × channels, or nothing when it overflows what a vector of floats can hold.
bool value_count(std::uint64_t width, std::uint64_t height, std::uint64_t channels, std::uint64_t& out) {
    const std::uint64_t limit = std::vector<float>().max_size();
    if (width != 0 && height > limit / width) {
        return false;
    }
    const std::uint64_t pixels = width * height;
    if (channels != 0 && pixels > limit / channels) {
        return false;
    }
    out = pixels * channels;
    return true;
}

}  // namespace

LinearFrame LinearFrame::zeroed(std::uint64_t width, std::uint64_t height, std::uint64_t channels) {
    std::uint64_t count = 0;
    if (channels < 1 || channels > 4 || !value_count(width, height, channels, count)) {
        common::fatal("a frame's size is checked before it is made");
    }
    LinearFrame frame;
    frame.pixels.assign(static_cast<std::size_t>(count), 0.0f);
    frame.width = width;
    frame.height = height;
    frame.channels = channels;
    return frame;
}

bool LinearFrame::consistent() const {
    std::uint64_t count = 0;
    return channels >= 1 && channels <= 4 && value_count(width, height, channels, count) &&
           count == pixels.size();
}

}  // namespace raster_core::frame
