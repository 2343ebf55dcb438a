/*
 * Checks text rendering through frame sizes, origins and summed alpha instead of stored pictures,
 * with tolerances for the shape of the font's glyphs. The cases cover the reveal count, the growth
 * of the bounds, alignment without a box and wrapping inside one. They share one font context, and
 * spec_of supplies the plain white text they start from.
 */
#include "compositor/text_raster/rasterize_text.h"

#include <gtest/gtest.h>

namespace compositor::text_raster {
namespace {

// The static loads the system fonts once for the whole run. The cast relies on load_text_fonts
// returning a TextFonts.
text::fonts::FontContext& fonts() {
    static const std::unique_ptr<cpu::FontCollection> collection = load_text_fonts();
    return static_cast<TextFonts&>(*collection).context();
}

// The default visible count is larger than any text used here, so nothing is hidden unless a test
// asks for it.
model::TextSpec spec_of(std::string text, std::uint64_t visible = 1000) {
    model::TextSpec s;
    s.text = std::move(text);
    s.family = "DejaVu Sans";
    s.size = 40;
    s.fill = {1, 1, 1, 1};
    s.visible_chars = visible;
    return s;
}

// Sums alpha, the fourth value of each pixel, as a measure of how much is drawn.
double ink(const cache::PlacedFrame& f) {
    double sum = 0;
    for (std::size_t i = 3; i < f.frame->pixels.size(); i += 4) sum += f.frame->pixels[i];
    return sum;
}

TEST(RasterizeText, RevealCountsCharactersNotLineFeeds) {
    EXPECT_FALSE(rasterize_text(spec_of("ab\ncd", 0), 1, fonts()));
    model::TextSpec with_background = spec_of("ab", 0);
    with_background.has_background = true;
    with_background.background_color = {0, 0, 0, 1};
    EXPECT_FALSE(rasterize_text(with_background, 1, fonts()));  // nothing, background included

    // The line feed takes no count: 2 shows "ab", 3 adds c and 4 adds d. Both c and d stand on the
    // same baseline, so the fourth character adds ink but no height.
    const auto two = rasterize_text(spec_of("ab\ncd", 2), 1, fonts());
    const auto three = rasterize_text(spec_of("ab\ncd", 3), 1, fonts());
    const auto four = rasterize_text(spec_of("ab\ncd", 4), 1, fonts());
    ASSERT_TRUE(two && three && four);
    EXPECT_GT(three->frame->height, two->frame->height);  // the second line starts to show
    EXPECT_EQ(three->frame->height, four->frame->height);
    EXPECT_LT(ink(*two), ink(*three));
    EXPECT_LT(ink(*three), ink(*four));
}

TEST(RasterizeText, BoundsGrowByHalfTheOutlineAndThePadding) {
    const auto plain = rasterize_text(spec_of("H"), 2, fonts());
    model::TextSpec outlined = spec_of("H");
    outlined.has_outline = true;
    outlined.outline_width = 4;
    outlined.outline_color = {1, 0, 0, 1};
    const auto thick = rasterize_text(outlined, 2, fonts());
    outlined.has_background = true;
    outlined.background_padding = 10;
    outlined.background_color = {0, 0, 0, 0.5f};
    const auto padded = rasterize_text(outlined, 2, fonts());
    ASSERT_TRUE(plain && thick && padded);
    EXPECT_EQ(plain->scale, 2);
    // The origin is in layer units, so half of the 4-unit outline moves it by 2 whatever the
    // scale.
    EXPECT_NEAR(thick->origin_x, plain->origin_x - 2, 1);
    // The outline adds 2 units on both sides, 4 in total, or 8 pixels at scale 2. The padding adds
    // 20 units more, or 40 pixels, which makes 48.
    EXPECT_NEAR(static_cast<double>(thick->frame->width), plain->frame->width + 8.0, 2);
    EXPECT_NEAR(static_cast<double>(padded->frame->width), plain->frame->width + 48.0, 2);
    // The background fills the grown box: its corner pixel is the half-black colour.
    EXPECT_FLOAT_EQ(padded->frame->pixels[3], 0.5f);
    // The stroke shows red outside the white fill.
    bool red = false;
    // Pixels are premultiplied, so high red with low green can come only from the outline, as the
    // white fill raises both.
    for (std::size_t i = 0; i < thick->frame->pixels.size(); i += 4)
        red = red || (thick->frame->pixels[i] > 0.9f && thick->frame->pixels[i + 1] < 0.1f);
    EXPECT_TRUE(red);
}

TEST(RasterizeText, AlignmentWithoutABoxCentresOrEndsLinesOnZero) {
    model::TextSpec s = spec_of("Wide line\nab");
    s.align = 1;
    const auto centred = rasterize_text(s, 1, fonts());
    s.align = 2;
    const auto right = rasterize_text(s, 1, fonts());
    s.align = 0;
    const auto left = rasterize_text(s, 1, fonts());
    ASSERT_TRUE(centred && right && left);
    // Lines are aligned by their carets while the frame follows the ink and is rounded outwards,
    // hence the tolerance of 4.
    EXPECT_NEAR(left->origin_x, 0, 4);
    EXPECT_NEAR(centred->origin_x + centred->frame->width / 2.0, 0, 4);
    EXPECT_NEAR(right->origin_x + static_cast<double>(right->frame->width), 0, 4);
    // The first line's baseline lies at y = 0: capitals rise above it.
    EXPECT_LT(left->origin_y, -20);
    // The second baseline lies 1.2 · 40 = 48 units below the first, so the frame must reach well
    // past 30.
    EXPECT_GT(left->origin_y + static_cast<double>(left->frame->height), 30);
}

TEST(RasterizeText, ABoxWrapsAndAlignsInside) {
    model::TextSpec s = spec_of("one two three four");
    s.has_box_width = true;
    s.box_width = 120;
    const auto wrapped = rasterize_text(s, 1, fonts());
    ASSERT_TRUE(wrapped);
    // The frame may exceed the box a little, because its bounds are rounded outwards and gain one
    // extra unit.
    EXPECT_LE(wrapped->frame->width, 125u);
    // Three steps of 48 units between four baselines make 144, and the letters of the first line
    // add the rest.
    EXPECT_GT(wrapped->frame->height, 150u);  // four lines of 48 units
    // A box narrower than one unit wraps at one unit, like a box of exactly one.
    s.box_width = 0.5;
    const auto narrow = rasterize_text(s, 1, fonts());
    s.box_width = 1;
    const auto one = rasterize_text(s, 1, fonts());
    EXPECT_EQ(narrow.has_value(), one.has_value());
}

}  // namespace
}  // namespace compositor::text_raster
