#pragma once

#include <cstdint>
#include <string>
#include <variant>

#include "raster-core/convert/frame_error.h"

namespace compositor::animation {

// Why an animation could not be made or read.
class AnimationError {
  public:
    enum class Kind : unsigned char { Invalid, TooNew };

    // "the animation is invalid: {}"
    static AnimationError invalid(std::string message) {
        return AnimationError(Kind::Invalid, std::move(message));
    }
    // "this animation was saved by a newer version (format {}, this app reads up to {})"
    static AnimationError too_new(uint32_t format, uint32_t supported);

    Kind kind() const { return kind_; }
    const std::string& message() const { return message_; }
    uint32_t format() const { return format_; }
    uint32_t supported() const { return supported_; }

    bool operator==(const AnimationError&) const = default;

  private:
    AnimationError(Kind kind, std::string message) : kind_(kind), message_(std::move(message)) {}

    Kind kind_;
    std::string message_;
    uint32_t format_ = 0;
    uint32_t supported_ = 0;
};

// Why a colour file (profile, swatches, look-up table) could not be used. Kinds in this order.
class ColorFileError {
  public:
    enum class Kind : unsigned char {
        ProfileTooLarge,
        Profile,
        UnsupportedColorSpace,
        PixelFormatMismatch,
        PixelCountMismatch,
        SwatchTooLarge,
        TooManySwatches,
        SwatchDamaged,
        LutTooLarge,
        LutUnreadable,
    };

    static ColorFileError profile_too_large(uint64_t limit) { return {Kind::ProfileTooLarge, limit, {}}; }
    // The colour-management library's own text.
    static ColorFileError profile(std::string text) { return {Kind::Profile, 0, std::move(text)}; }
    static ColorFileError unsupported_color_space() { return {Kind::UnsupportedColorSpace, 0, {}}; }
    static ColorFileError pixel_format_mismatch() { return {Kind::PixelFormatMismatch, 0, {}}; }
    static ColorFileError pixel_count_mismatch() { return {Kind::PixelCountMismatch, 0, {}}; }
    static ColorFileError swatch_too_large(uint64_t limit) { return {Kind::SwatchTooLarge, limit, {}}; }
    static ColorFileError too_many_swatches(uint64_t limit) { return {Kind::TooManySwatches, limit, {}}; }
    static ColorFileError swatch_damaged(std::string text) {
        return {Kind::SwatchDamaged, 0, std::move(text)};
    }
    static ColorFileError lut_too_large(uint64_t limit) { return {Kind::LutTooLarge, limit, {}}; }
    static ColorFileError lut_unreadable(std::string text) {
        return {Kind::LutUnreadable, 0, std::move(text)};
    }

    Kind kind() const { return kind_; }
    // The byte or entry limit of the *TooLarge and TooManySwatches kinds; 0 otherwise.
    uint64_t limit() const { return limit_; }
    // The detail of Profile, SwatchDamaged and LutUnreadable; empty otherwise.
    const std::string& text() const { return text_; }

    bool operator==(const ColorFileError&) const = default;

  private:
    ColorFileError(Kind kind, uint64_t limit, std::string text)
        : kind_(kind), limit_(limit), text_(std::move(text)) {}

    Kind kind_;
    uint64_t limit_;
    std::string text_;
};

// The one error of the compositor and of the colour files it reads. Kinds in this order.
class CompositorError {
  public:
    enum class Kind : unsigned char { Invalid, TooLarge, NotDrawn, NestedTooDeeply, Animation, ColorFile };

    // "the composition is invalid: {}"
    static CompositorError invalid(std::string message) {
        return CompositorError(Invalid{std::move(message)});
    }
    // "the picture is too large ({} x {} pixels)"
    static CompositorError too_large(uint64_t width, uint64_t height) {
        return CompositorError(TooLarge{width, height});
    }
    // "the frame could not be drawn: {}"
    static CompositorError not_drawn(std::string message) {
        return CompositorError(NotDrawn{std::move(message)});
    }
    // "compositions are nested too deeply"
    static CompositorError nested_too_deeply() { return CompositorError(NestedTooDeeply{}); }
    // The animation kind with the Invalid case: "the animation is invalid: {}".
    static CompositorError animation_invalid(std::string message) {
        return CompositorError(AnimationError::invalid(std::move(message)));
    }
    // The inner errors are wrapped as they are; the text is the inner one's.
    CompositorError(AnimationError error)
        : payload_(std::move(error)) {}  // NOLINT(google-explicit-constructor)
    CompositorError(ColorFileError error)
        : payload_(std::move(error)) {}  // NOLINT(google-explicit-constructor)
    // A frame refused by the content hash: Invalid "frames have four channels" or TooLarge.
    CompositorError(const raster_core::convert::FrameError& error)  // NOLINT(google-explicit-constructor)
        : payload_(error.kind() == raster_core::convert::FrameError::Kind::TooLarge
                       ? Payload(TooLarge{error.width(), error.height()})
                       : Payload(Invalid{"frames have four channels"})) {}

    Kind kind() const { return static_cast<Kind>(payload_.index()); }
    // The message of Invalid and NotDrawn; empty otherwise.
    const std::string& message() const;
    // The sides of TooLarge; 0 otherwise.
    uint64_t width() const;
    uint64_t height() const;
    const AnimationError* animation() const { return std::get_if<AnimationError>(&payload_); }
    const ColorFileError* color_file() const { return std::get_if<ColorFileError>(&payload_); }

    bool operator==(const CompositorError&) const = default;

  private:
    struct Invalid {
        std::string message;
        bool operator==(const Invalid&) const = default;
    };
    struct TooLarge {
        uint64_t width;
        uint64_t height;
        bool operator==(const TooLarge&) const = default;
    };
    struct NotDrawn {
        std::string message;
        bool operator==(const NotDrawn&) const = default;
    };
    struct NestedTooDeeply {
        bool operator==(const NestedTooDeeply&) const = default;
    };
    using Payload =
        std::variant<Invalid, TooLarge, NotDrawn, NestedTooDeeply, AnimationError, ColorFileError>;

    explicit CompositorError(Payload payload) : payload_(std::move(payload)) {}

    Payload payload_;
};

std::string to_string(const AnimationError& error);
std::string to_string(const ColorFileError& error);
// The display text; a wrapped animation or colour-file error shows exactly its own text.
std::string to_string(const CompositorError& error);

}  // namespace compositor::animation
