/*
 * Gives errors their display text and reads the parts of a CompositorError that depend on its
 * kind. The accessors ask the payload for the alternatives that carry the field and fall back to
 * an empty text or 0 when it holds another. The to_string functions switch on the kind first and
 * read only fields that belong to it; the one for CompositorError passes animation and colour file
 * errors on to the other two.
 */
#include "compositor/animation/compositor_error.h"

#include <fmt/format.h>

namespace compositor::animation {

AnimationError AnimationError::too_new(uint32_t format, uint32_t supported) {
    // This kind carries two numbers and no text, so they are filled in after construction.
    AnimationError out(Kind::TooNew, {});
    out.format_ = format;
    out.supported_ = supported;
    return out;
}

const std::string& CompositorError::message() const {
    // Static, because the function returns a reference: a local string would be gone by the time
    // the caller reads it.
    static const std::string kNone;
    if (const auto* p = std::get_if<Invalid>(&payload_)) {
        return p->message;
    }
    if (const auto* p = std::get_if<NotDrawn>(&payload_)) {
        return p->message;
    }
    return kNone;
}

uint64_t CompositorError::width() const {
    const auto* p = std::get_if<TooLarge>(&payload_);
    return p ? p->width : 0;
}

uint64_t CompositorError::height() const {
    const auto* p = std::get_if<TooLarge>(&payload_);
    return p ? p->height : 0;
}

std::string to_string(const AnimationError& error) {
    switch (error.kind()) {
        case AnimationError::Kind::Invalid:
            return fmt::format("the animation is invalid: {}", error.message());
        case AnimationError::Kind::TooNew:
            return fmt::format(
                "this animation was saved by a newer version (format {}, this app reads up to {})",
                error.format(), error.supported());
    }
    // Reached only when the kind holds a value outside the enumerators. Without a default case, a
    // compiler can warn when a new kind has no text.
    return {};
}

std::string to_string(const ColorFileError& error) {
    using K = ColorFileError::Kind;
    // limit counts bytes for the profile, swatch file and lookup table sizes, but entries for
    // TooManySwatches.
    switch (error.kind()) {
        case K::ProfileTooLarge:
            return fmt::format("the colour profile is larger than {} bytes", error.limit());
        case K::Profile:
            return fmt::format("the colour profile could not be read: {}", error.text());
        case K::UnsupportedColorSpace:
            return "profiles of this colour space are not supported";
        case K::PixelFormatMismatch:
            return "the pixel format does not match the profile's colour space";
        case K::PixelCountMismatch:
            return "the source and destination buffers hold different numbers of pixels";
        case K::SwatchTooLarge:
            return fmt::format("the swatch file is larger than {} bytes", error.limit());
        case K::TooManySwatches:
            return fmt::format("the swatch file holds more than {} entries", error.limit());
        case K::SwatchDamaged:
            return fmt::format("the swatch file is damaged: {}", error.text());
        case K::LutTooLarge:
            return fmt::format("the colour lookup table is larger than {} bytes", error.limit());
        case K::LutUnreadable:
            return fmt::format("the colour lookup table could not be read: {}", error.text());
    }
    return {};
}

std::string to_string(const CompositorError& error) {
    switch (error.kind()) {
        case CompositorError::Kind::Invalid:
            return fmt::format("the composition is invalid: {}", error.message());
        case CompositorError::Kind::TooLarge:
            return fmt::format("the picture is too large ({} x {} pixels)", error.width(), error.height());
        case CompositorError::Kind::NotDrawn:
            return fmt::format("the frame could not be drawn: {}", error.message());
        case CompositorError::Kind::NestedTooDeeply:
            return "compositions are nested too deeply";
        case CompositorError::Kind::Animation:
            // The nested error brings its own prefix, so an invalid animation reads "the animation
            // is invalid: ..." with nothing about the composition. This kind must come with an
            // animation payload, as the pointer is dereferenced directly.
            return to_string(*error.animation());
        case CompositorError::Kind::ColorFile:
            return to_string(*error.color_file());
    }
    return {};
}

}  // namespace compositor::animation
