#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace raster_core::frame {

// A processor picture of linear light with premultiplied alpha: rows top to bottom, the channels
// of a pixel side by side, the last channel alpha. Pictures have four channels; masks and
// coverage have one.
struct LinearFrame {
    std::vector<float> pixels;
    std::uint64_t width = 0;
    std::uint64_t height = 0;
    std::uint64_t channels = 4;

    // A frame of zeros (transparent). Stops the program when the sizes cannot be held in memory
    // or channels lies outside 1 to 4: callers check the picture limits first.
    static LinearFrame zeroed(std::uint64_t width, std::uint64_t height, std::uint64_t channels);

    // Whether channels is 1 to 4 and the pixel list holds width × height × channels values.
    bool consistent() const;

    // The index of channel 0 of pixel (x, y).
    std::size_t index(std::uint64_t x, std::uint64_t y) const {
        return static_cast<std::size_t>((y * width + x) * channels);
    }

    bool operator==(const LinearFrame&) const = default;
};

// Fresh zeros, asked for in huge pages where the system has them: a 1080p frame is 8,100 page
// faults in small pages and 16 in huge ones, and under a loaded memory group a small-page fault
// costs more than the pass that first writes the page.
std::vector<float> fresh_zeros(std::size_t samples);

// The same for bytes (an 8-bit picture).
std::vector<std::uint8_t> fresh_zero_bytes(std::size_t bytes);

}  // namespace raster_core::frame
