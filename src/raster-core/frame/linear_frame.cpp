/*
 * Makes zero-filled frames and checks their sizes. One overflow-checked product serves both
 * `zeroed`, which stops the program on a bad size, and `consistent`, which returns false instead.
 * Storage is advised towards huge pages before anything is written to it.
 */
#include "raster-core/frame/linear_frame.h"

#include <sys/mman.h>

#include <limits>

#include "common/fatal.h"

namespace raster_core::frame {
namespace {

// width × height × channels, or nothing when it overflows what a vector of floats can hold.
bool value_count(std::uint64_t width, std::uint64_t height, std::uint64_t channels, std::uint64_t& out) {
    const std::uint64_t limit = std::vector<float>().max_size();
    // Dividing the limit tests the product before it is formed, since a wrapped product could look
    // small. A width of 0 skips the division and gives a count of 0.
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

template <class T>
std::vector<T> fresh(std::size_t count) {
    std::vector<T> values;
    // Reserve comes before the advice and resize after it: resize writes the zeros, and advice
    // given after that would miss those first page faults.
    values.reserve(count);
    constexpr std::uintptr_t kHuge = std::uintptr_t{2} << 20;
    // The start rounds up and the end down to 2 MiB, so the advice stays inside the block: 1 MiB
    // to 5 MiB gives 2 MiB to 4 MiB.
    const std::uintptr_t begin = (reinterpret_cast<std::uintptr_t>(values.data()) + kHuge - 1) & ~(kHuge - 1);
    const std::uintptr_t end = reinterpret_cast<std::uintptr_t>(values.data() + count) & ~(kHuge - 1);
    if (end > begin) {
        ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);  // only advice
    }
    values.resize(count);
    return values;
}

}  // namespace

std::vector<float> fresh_zeros(std::size_t samples) { return fresh<float>(samples); }

std::vector<std::uint8_t> fresh_zero_bytes(std::size_t bytes) { return fresh<std::uint8_t>(bytes); }

LinearFrame LinearFrame::zeroed(std::uint64_t width, std::uint64_t height, std::uint64_t channels) {
    std::uint64_t count = 0;
    if (channels < 1 || channels > 4 || !value_count(width, height, channels, count)) {
        common::fatal("a frame's size is checked before it is made");
    }
    LinearFrame frame;
    frame.pixels = fresh_zeros(static_cast<std::size_t>(count));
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
