/*
 * Turns a refused colour table into one display sentence, using the byte limit for an oversized
 * file and the carried message for an unreadable one.
 */
#include "color-core/lut/lut_error.h"

#include <fmt/format.h>

namespace color_core::lut {

std::string to_string(const LutError& error) {
    switch (error.kind()) {
        case LutError::Kind::TooLarge:
            return fmt::format("the colour lookup table is larger than {} bytes", error.limit());
        case LutError::Kind::Unreadable:
            break;
    }
    return fmt::format("the colour lookup table could not be read: {}", error.message());
}

}  // namespace color_core::lut
