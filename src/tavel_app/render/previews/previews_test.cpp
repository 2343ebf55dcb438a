/*
 * Checks the thumbnails from the raw sample bytes up to the finished list. The lower tests pin the
 * sample's colours, its place in the frame and the settings that are raised; the last two walk the
 * whole catalogue through collect_effect_previews. Thumbnails are judged as blue, green, red,
 * alpha bytes, while the sample itself is red first, so comparisons between the two swap channels.
 */
#include "tavel_app/render/previews/previews.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <string>

#include "compositor/effects/animated_effect.h"
#include "raster-core/convert/srgb.h"
#include "tavel_app/render/catalogue/effect_catalogue.h"

namespace tavel_app::render::previews {
namespace {

namespace fx = compositor::effects;

// Reads four bytes in whatever channel order the buffer has. Nothing is bounds-checked, so x must
// stay below width: in a 96-wide frame, (1, 1) starts at byte (96 + 1) * 4 = 388.
std::array<std::uint8_t, 4> at(const std::vector<std::uint8_t>& bytes, std::uint32_t width, std::uint32_t x,
                               std::uint32_t y) {
    const std::size_t i = (static_cast<std::size_t>(y) * width + x) * 4;
    return {bytes[i], bytes[i + 1], bytes[i + 2], bytes[i + 3]};
}

std::vector<std::uint8_t> bgra(const LinearFrame& frame) {
    return raster_core::convert::to_bgra8(frame);
}

TEST(Previews, SamplePicture) {
    const std::vector<std::uint8_t> sample = sample_picture();
    ASSERT_EQ(sample.size(), 15'088u);
    EXPECT_EQ(at(sample, kSampleWidth, 0, 0), (std::array<std::uint8_t, 4>{64, 115, 217, 255}));
    EXPECT_EQ(at(sample, kSampleWidth, 34, 30), (std::array<std::uint8_t, 4>{217, 31, 31, 255}));
}

TEST(Previews, WithoutEffectsTheSampleSitsCentred) {
    const auto frame = render_effect_preview({}, {}, 1.0);
    ASSERT_TRUE(frame);
    ASSERT_EQ(frame->width, kPreviewWidth);
    ASSERT_EQ(frame->height, kPreviewHeight);
    const std::vector<std::uint8_t> bytes = bgra(*frame);
    for (std::uint32_t y = 0; y < kPreviewHeight; ++y) {
        for (std::uint32_t x = 0; x < kPreviewWidth; ++x) {
            // Centring leaves (96 - 82) / 2 = 7 columns and (54 - 46) / 2 = 4 rows on each side,
            // so the sample fills columns 7 to 88 and rows 4 to 49.
            const bool outside = x < 7 || x > 88 || y < 4 || y > 49;
            EXPECT_EQ(at(bytes, kPreviewWidth, x, y)[3], outside ? 0 : 255) << x << ", " << y;
        }
    }
    const auto sample = sample_picture();
    const auto s = at(sample, kSampleWidth, 34, 30);
    EXPECT_EQ(at(bytes, kPreviewWidth, 34 + 7, 30 + 4), (std::array<std::uint8_t, 4>{s[2], s[1], s[0], 255}));
}

TEST(Previews, RaisesSettingsTooSmallToShow) {
    const auto radius_after = [](double radius) {
        PreviewSetup setup = preview_setup({LayerEffect{fx::AnimatedBlur{radius}, 1}});
        return std::get<fx::AnimatedBlur>(setup.kept.at(0).effect.form()).radius.value_at(0);
    };
    // A small positive radius is lifted to 2.5, a larger one is kept, and a negative one passes
    // through rather than being lifted.
    EXPECT_EQ(radius_after(1), 2.5);
    EXPECT_EQ(radius_after(10), 10);
    EXPECT_EQ(radius_after(-3), -3);

    // Both timing effects leave the kept list and together give a solid trail. The tile between
    // them stays, with its width raised from 1 to 3 and its height of 5 untouched.
    const PreviewSetup trail = preview_setup({LayerEffect{fx::AnimatedTiming<0>{}, 1},
                                              LayerEffect{fx::AnimatedMotionTile{1.0, 5.0, false}, 1},
                                              LayerEffect{fx::AnimatedTiming<1>{}, 1}});
    EXPECT_EQ(trail.trail, Trail::Solid);
    EXPECT_TRUE(trail.tiled);
    ASSERT_EQ(trail.kept.size(), 1u);
    const auto& tile = std::get<fx::AnimatedMotionTile>(trail.kept[0].effect.form());
    EXPECT_EQ(tile.width.value_at(0), 3);
    EXPECT_EQ(tile.height.value_at(0), 5);
}

TEST(Previews, IterationCoversTheCatalogueInOrder) {
    const std::vector<PreviewItem> items = collect_effect_previews();
    ASSERT_LE(items.size(), catalogue::kBrowsableEffects);
    EXPECT_EQ(items.size(), catalogue::kBrowsableEffects);  // every thumbnail draws with the kernels in place
    // The cursor only moves forward, so an item that belongs before its predecessor runs it to the
    // end of the list and fails the check below. Catalogue entries without an item are skipped
    // over.
    std::size_t next = 0;
    const auto list = catalogue::effect_catalogue();
    for (const PreviewItem& item : items) {
        while (next < list.size() && list[next].id != item.id) {
            ++next;
        }
        ASSERT_LT(next, list.size()) << item.id << " out of order";
        EXPECT_EQ(item.width, kPreviewWidth);
        EXPECT_EQ(item.height, kPreviewHeight);
        EXPECT_EQ(item.pixels.size(), std::size_t{kPreviewWidth} * kPreviewHeight * 4);
        EXPECT_FALSE(item.id.starts_with("color."));
    }

    const auto cutout = std::find_if(items.begin(), items.end(), [](const PreviewItem& i) { return i.id == "remove_bg"; });
    ASSERT_NE(cutout, items.end());
    // The rectangle spans sample columns 29.52..47.56 and rows 21.16..46, placed at (7, 4).
    EXPECT_EQ(at(cutout->pixels, kPreviewWidth, 45, 40)[3], 255);
    // With the (7, 4) offset the rectangle covers columns 36.52 to 54.56 and rows 25.16 to 50.
    // These points lie in the corner, above it and to its right.
    EXPECT_EQ(at(cutout->pixels, kPreviewWidth, 10, 10)[3], 0);
    EXPECT_EQ(at(cutout->pixels, kPreviewWidth, 45, 20)[3], 0);
    EXPECT_EQ(at(cutout->pixels, kPreviewWidth, 60, 40)[3], 0);

    // Effects with the "color." prefix are kept out of the browsable list, yet one can still be
    // drawn by its id.
    EXPECT_EQ(effect_preview("no.such.effect"), std::nullopt);
    EXPECT_TRUE(effect_preview("color.basic"));
}

TEST(Previews, EveryThumbnailShowsItsEffect) {
    const auto plain_frame = render_effect_preview({}, {}, 1.0);
    ASSERT_TRUE(plain_frame);
    const std::vector<std::uint8_t> plain = bgra(*plain_frame);
    // Effects whose default settings leave the sample as it is, and why.
    const std::map<std::string, std::string, std::less<>> neutral = {
        {"brightness", "brightness and contrast default to 0"},
        {"luma_key", "the sample's darkest tone (luma 0.28) lies above threshold 0.15 plus softness 0.1"},
    };
    for (const PreviewItem& item : collect_effect_previews()) {
        int largest = 0;
        // The largest difference over all bytes, alpha included, decides; a difference of 1 counts
        // as rounding. The index runs over the plain frame, so each item must hold at least as
        // many bytes.
        for (std::size_t i = 0; i < plain.size(); ++i) {
            largest = std::max(largest, std::abs(int{item.pixels[i]} - int{plain[i]}));
        }
        if (neutral.contains(item.id)) {
            EXPECT_LE(largest, 1) << item.id << " is listed as neutral: " << neutral.find(item.id)->second;
        } else {
            EXPECT_GT(largest, 1) << item.id << " looks like the plain sample";
        }
    }
}

}  // namespace
}  // namespace tavel_app::render::previews
