/*
 * Words a FrameError by its kind, quoting the sides only for TooLarge.
 */
#include "raster-core/convert/frame_error.h"

#include <fmt/format.h>

namespace raster_core::convert {

std::string to_string(const FrameError& error) {
    switch (error.kind()) {
        case FrameError::Kind::NotFourChannels:
            return "frames have four channels";
        case FrameError::Kind::TooLarge:
            return fmt::format("the picture is too large ({} x {} pixels)", error.width(), error.height());
    }
    // Both kinds return above; a value outside the enumerators gives an empty string.
    return {};
}

}  // namespace raster_core::convert
