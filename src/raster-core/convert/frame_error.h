#pragma once

#include <cstdint>
#include <string>

namespace raster_core::convert {

// Why a frame could not be shared with its content id: it does not have four channels, or a side
// lies outside 1 to 16,384 (carrying both sides). The compositor wraps it in its own error.
class FrameError {
  public:
    enum class Kind : unsigned char { NotFourChannels, TooLarge };

    static FrameError not_four_channels() { return FrameError(Kind::NotFourChannels, 0, 0); }
    static FrameError too_large(std::uint64_t width, std::uint64_t height) {
        return FrameError(Kind::TooLarge, width, height);
    }

    Kind kind() const { return kind_; }
    // The sides of TooLarge; 0 otherwise.
    std::uint64_t width() const { return width_; }
    std::uint64_t height() const { return height_; }

    bool operator==(const FrameError&) const = default;

  private:
    FrameError(Kind kind, std::uint64_t width, std::uint64_t height)
        : kind_(kind), width_(width), height_(height) {}

    Kind kind_;
    std::uint64_t width_;
    std::uint64_t height_;
};

// "frames have four channels", "the picture is too large (16385 x 1 pixels)".
std::string to_string(const FrameError& error);

}  // namespace raster_core::convert
