/*
 * Checks the error type's display texts and its accessors. One table pairs errors with the exact
 * text to_string must give, so a reworded message fails here. The second test looks inside the
 * payload of a size error and of a wrapped animation error.
 */
#include "compositor/animation/compositor_error.h"

#include <gtest/gtest.h>

namespace compositor::animation {
namespace {

TEST(CompositorError, DisplayTexts) {
    const struct {
        // Held as CompositorError, so rows written as AnimationError, ColorFileError or FrameError
        // also pass through its implicit converting constructors.
        CompositorError error;
        const char* text;
    } cases[] = {
        {CompositorError::invalid("the composition has too many layers"),
         "the composition is invalid: the composition has too many layers"},
        {CompositorError::too_large(16385, 9), "the picture is too large (16385 x 9 pixels)"},
        {CompositorError::not_drawn("reading a frame back from the graphics card failed"),
         "the frame could not be drawn: reading a frame back from the graphics card failed"},
        {CompositorError::nested_too_deeply(), "compositions are nested too deeply"},
        {CompositorError::animation_invalid("a key time is out of range"),
         "the animation is invalid: a key time is out of range"},
        {AnimationError::too_new(3, 2),
         "this animation was saved by a newer version (format 3, this app reads up to 2)"},
        {ColorFileError::lut_unreadable("the file is not text"),
         "the colour lookup table could not be read: the file is not text"},
        {ColorFileError::lut_too_large(104857600), "the colour lookup table is larger than 104857600 bytes"},
        {ColorFileError::profile_too_large(1000), "the colour profile is larger than 1000 bytes"},
        {ColorFileError::too_many_swatches(65536), "the swatch file holds more than 65536 entries"},
        {raster_core::convert::FrameError::not_four_channels(),
         "the composition is invalid: frames have four channels"},
        {raster_core::convert::FrameError::too_large(16385, 2), "the picture is too large (16385 x 2 pixels)"},
        {ColorFileError::pixel_count_mismatch(),
         "the source and destination buffers hold different numbers of pixels"},
    };
    for (const auto& c : cases) {
        // to_string returns a std::string, so this compares characters, not pointers.
        EXPECT_EQ(to_string(c.error), c.text);
    }
}

TEST(CompositorError, KindsAndPayloads) {
    const CompositorError large = CompositorError::too_large(20000, 10);
    // kind() is the variant's index cast to the enum, so this fails if TooLarge no longer has the
    // same position in Kind and in the payload types.
    EXPECT_EQ(large.kind(), CompositorError::Kind::TooLarge);
    EXPECT_EQ(large.width(), 20000u);
    EXPECT_EQ(large.height(), 10u);

    const CompositorError animation = CompositorError::animation_invalid("an animation has too many keys");
    EXPECT_EQ(animation.kind(), CompositorError::Kind::Animation);
    ASSERT_NE(animation.animation(), nullptr);
    // The wrapped error keeps its own kind: the outer one reads Animation, the inner one Invalid.
    EXPECT_EQ(animation.animation()->kind(), AnimationError::Kind::Invalid);
    EXPECT_EQ(animation.animation()->message(), "an animation has too many keys");
    EXPECT_EQ(animation.color_file(), nullptr);
    // Equality compares the payload too, so two errors of the same kind with different messages
    // differ.
    EXPECT_NE(animation, CompositorError::animation_invalid("a key time is out of range"));
}

}  // namespace
}  // namespace compositor::animation
