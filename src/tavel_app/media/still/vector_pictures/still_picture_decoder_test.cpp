/*
 * Exercises the decoder on a PNG that Cairo encodes in memory, so no picture file is needed. The
 * same picture is read directly, cut short, and finally drawn through a vector canvas, which shows
 * the difference between straight pixels from the decoder and premultiplied ones from the canvas.
 */
#include <cstring>

#include <cairo.h>
#include <gtest/gtest.h>

#include "tavel_app/media/still/vector_pictures/still_picture_decoder.h"
#include "vector/canvas.h"

namespace tavel_app::media::still::vector_pictures {
namespace {

// A PNG of 4 × 2 pixels written by Cairo: opaque red on the left half, half-transparent blue on
// the right.
std::vector<uint8_t> small_png() {
    // Cairo keeps this format premultiplied but writes PNG with straight alpha, so the
    // half-transparent blue is stored at full strength with a separate alpha.
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 4, 2);
    cairo_t* cr = cairo_create(s);
    cairo_set_source_rgba(cr, 1, 0, 0, 1);
    cairo_rectangle(cr, 0, 0, 2, 2);
    cairo_fill(cr);
    cairo_set_source_rgba(cr, 0, 0, 1, 0.5);
    cairo_rectangle(cr, 2, 0, 2, 2);
    cairo_fill(cr);
    cairo_destroy(cr);
    std::vector<uint8_t> bytes;
    cairo_surface_write_to_png_stream(
        s,
        [](void* closure, const unsigned char* data, unsigned int length) {
            auto* out = static_cast<std::vector<uint8_t>*>(closure);
            // Cairo may deliver the file in several pieces, so each call appends to what is
            // already there.
            out->insert(out->end(), data, data + length);
            return CAIRO_STATUS_SUCCESS;
        },
        &bytes);
    cairo_surface_destroy(s);
    return bytes;
}

TEST(StillPictureDecoder, ReadsSizeAndStraightPixels) {
    auto png = small_png();
    ASSERT_GT(png.size(), 8u) << "Cairo wrote no PNG";
    const auto& decoder = still_picture_decoder();
    auto size = decoder.read_size(png);
    ASSERT_TRUE(size) << size.error();
    EXPECT_EQ(size->width, 4u);
    EXPECT_EQ(size->height, 2u);
    auto rgba = decoder.decode(png);
    ASSERT_TRUE(rgba) << rgba.error();
    EXPECT_EQ(std::vector<uint8_t>(rgba->pixels.begin(), rgba->pixels.begin() + 4), (std::vector<uint8_t>{255, 0, 0, 255}));
    // Byte 8 is the third pixel of the top row, the first blue one. Blue is 255, not 128, which
    // proves the colour was not multiplied by its alpha of 0.5.
    EXPECT_EQ(std::vector<uint8_t>(rgba->pixels.begin() + 8, rgba->pixels.begin() + 12),
              (std::vector<uint8_t>{0, 0, 255, 128}));
}

TEST(StillPictureDecoder, RefusesWhatIsNotAPicture) {
    const auto& decoder = still_picture_decoder();
    std::vector<uint8_t> text{'h', 'e', 'l', 'l', 'o'};
    EXPECT_EQ(decoder.read_size(text).error(), "this kind of image is not supported");
    auto png = small_png();
    // The start of the file survives, so the format can still be recognised; the failure has to
    // come from decoding the incomplete rest.
    png.resize(png.size() / 2);
    EXPECT_FALSE(decoder.decode(png));
    auto error = vector::decode_picture(text, decoder);
    ASSERT_FALSE(error);
    EXPECT_EQ(error.error().context, "image");
}

TEST(StillPictureDecoder, ScenePicturesAreDrawnThroughIt) {
    auto scene = std::make_shared<vector::VectorScene>();
    auto asset = std::make_shared<vector::SceneAsset>();
    asset->bytes = std::make_shared<const std::vector<uint8_t>>(small_png());
    scene->assets["p"] = asset;
    auto node = std::make_shared<vector::SceneNode>();
    // The picture of 4 × 2 is drawn at 8 × 4, twice its size, and fills the canvas.
    node->payload = vector::PictureNode{{std::nullopt, "p"}, 0, 0, 8, 4};
    vector::VectorCanvas canvas(scene, 8, 4, &still_picture_decoder());
    canvas.draw_node(*node, {}, 0);
    auto pixels = std::move(canvas).render_to_pixels();
    EXPECT_EQ(std::vector<uint8_t>(pixels.pixels.begin(), pixels.pixels.begin() + 4),
              (std::vector<uint8_t>{255, 0, 0, 255}));
    // Row 1, column 7 of a canvas 8 pixels wide: (8 + 7) * 4 = byte 60. It lies on the right edge,
    // away from the blend between red and blue.
    const uint8_t* right = pixels.pixels.data() + (8 + 7) * 4;
    // The canvas returns premultiplied colour, so full blue at half alpha reads 128 here where the
    // decoder alone gave 255.
    EXPECT_EQ(right[2], 128);
    EXPECT_EQ(right[3], 128);
}

}  // namespace
}  // namespace tavel_app::media::still::vector_pictures
