#include <cstring>

#include <gtest/gtest.h>

#include "vector/picture.h"
#include "vector/test_support.h"

namespace vector {
namespace {

using test::pixel;
using test::scene_of;
using test::with;
using Px = std::array<uint8_t, 4>;

// "FAKE", then width and height as two little-endian u32; it decodes to a picture whose left half
// is red and right half blue. Counts its decode calls.
class FakeDecoder : public PictureDecoder {
public:
    std::expected<PictureSize, std::string> read_size(std::span<const uint8_t> bytes) const override {
        if (bytes.size() < 12 || std::memcmp(bytes.data(), "FAKE", 4) != 0)
            return std::unexpected("unknown picture format");
        // Copied byte by byte because the span need not be aligned for a uint32_t. Both this and
        // fake() use the machine's own byte order, so the two always agree.
        uint32_t w, h;
        std::memcpy(&w, bytes.data() + 4, 4);
        std::memcpy(&h, bytes.data() + 8, 4);
        return PictureSize{w, h};
    }
    std::expected<StraightRgba, std::string> decode(std::span<const uint8_t> bytes) const override {
        // Counted before the header is looked at, so a failed attempt counts too. The counter is
        // mutable because decode is const.
        ++decodes;
        auto size = read_size(bytes);
        if (!size)
            return std::unexpected(size.error());
        StraightRgba out{static_cast<uint32_t>(size->width), static_cast<uint32_t>(size->height), {}};
        // The resize fills with zeros, which is why green is never written below. Widening to
        // size_t first keeps the product out of 32-bit arithmetic.
        out.pixels.resize(size_t(out.width) * out.height * 4);
        for (uint32_t y = 0; y < out.height; ++y)
            for (uint32_t x = 0; x < out.width; ++x) {
                uint8_t* p = out.pixels.data() + (size_t(y) * out.width + x) * 4;
                // Integer division gives an odd middle column to blue: at width 3 only column 0 is
                // red, and at width 1 the whole picture is blue.
                bool left = x < out.width / 2;
                p[0] = left ? 255 : 0;
                p[2] = left ? 0 : 255;
                p[3] = 255;
            }
        return out;
    }
    mutable int decodes = 0;
};

std::vector<uint8_t> fake(uint32_t w, uint32_t h) {
    std::vector<uint8_t> b{'F', 'A', 'K', 'E'};
    b.resize(12);
    std::memcpy(b.data() + 4, &w, 4);
    std::memcpy(b.data() + 8, &h, 4);
    return b;
}

// Each refusal isolates one limit. 70,000 x 10 is only 700,000 pixels but breaks the side limit;
// 20,000 squared has legal sides but 400,000,000 pixels, above 268,435,456; 65,536 x 4,096 is
// exactly 268,435,456 pixels, so only its side, one over the limit, can refuse it.
TEST(DecodePicture, SizesAreCheckedBeforeDecoding) {
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        bool ok;
        int decodes;
        std::string message;
    } cases[] = {
        {"small", fake(3, 2), true, 1, ""},
        {"not a picture", {'G', 'I', 'F', '8'}, false, 0, "unknown picture format"},
        {"zero wide", fake(0, 10), false, 0, "empty image"},
        {"70,000 wide", fake(70'000, 10), false, 0, "image too large (70000 x 10 pixels)"},
        {"20,000 squared", fake(20'000, 20'000), false, 0, "image too large (20000 x 20000 pixels)"},
        {"65,536 x 4,096 passes the pixel count", fake(65'536, 4'096), false, 0,
         "image too large (65536 x 4096 pixels)"},
    };
    for (const auto& c : cases) {
        // A new decoder for each case keeps the counts apart.
        FakeDecoder decoder;
        auto result = decode_picture(c.bytes, decoder);
        EXPECT_EQ(result.has_value(), c.ok) << c.name;
        EXPECT_EQ(decoder.decodes, c.decodes) << c.name;
        if (!result) {
            EXPECT_EQ(result.error().message, c.message) << c.name;
            EXPECT_EQ(result.error().context, "image");
        }
    }
}

// At alpha 128 a red of 200 becomes 200 * 128 / 255, about 100, and 100 becomes 50, while alpha
// itself stays. The second decoder claims 2 x 2 pixels, which needs 16 bytes, but returns 3, and
// must be refused although its header is fine.
TEST(DecodePicture, PremultipliesAndRefusesShortOutput) {
    class HalfAlpha : public FakeDecoder {
        std::expected<StraightRgba, std::string> decode(std::span<const uint8_t>) const override {
            return StraightRgba{1, 1, {200, 100, 0, 128}};
        }
    } half;
    auto picture = decode_picture(fake(1, 1), half);
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->pixels, (std::vector<uint8_t>{100, 50, 0, 128}));
    class Short : public FakeDecoder {
        std::expected<StraightRgba, std::string> decode(std::span<const uint8_t>) const override {
            return StraightRgba{2, 2, {1, 2, 3}};
        }
    } short_output;
    EXPECT_FALSE(decode_picture(fake(2, 2), short_output));
}

// Both assets are in every scene and the node's key picks one: "pic" is a valid 100 x 50 picture,
// "wide" declares a side beyond the limit.
std::shared_ptr<VectorScene> picture_scene(PictureNode node, float opacity = 1) {
    auto scene = scene_of({});
    auto asset = std::make_shared<SceneAsset>();
    asset->bytes = std::make_shared<const std::vector<uint8_t>>(fake(100, 50));
    scene->assets["pic"] = asset;
    auto bad = std::make_shared<SceneAsset>();
    bad->bytes = std::make_shared<const std::vector<uint8_t>>(fake(70'000, 1));
    scene->assets["wide"] = bad;
    auto n = std::make_shared<SceneNode>();
    n->payload = node;
    n->opacity = opacity;
    scene->roots = {n};
    return scene;
}

// The node's four numbers act as two opposite corners, so starting at x 200 and ending at 0
// mirrors the picture and puts blue on the left.
TEST(DrawPicture, StretchedAndMirrored) {
    FakeDecoder decoder;
    PixelPicture p = test::render(picture_scene({{std::nullopt, "pic"}, 0, 0, 200, 100}), 200, 100, &decoder);
    EXPECT_EQ(pixel(p, 10, 50), (Px{255, 0, 0, 255}));
    EXPECT_EQ(pixel(p, 95, 99), (Px{255, 0, 0, 255}));  // twice its size: the red half is 100 wide
    EXPECT_EQ(pixel(p, 105, 0), (Px{0, 0, 255, 255}));
    PixelPicture m = test::render(picture_scene({{std::nullopt, "pic"}, 200, 0, 0, 100}), 200, 100, &decoder);
    EXPECT_EQ(pixel(m, 10, 50), (Px{0, 0, 255, 255}));
    EXPECT_EQ(pixel(m, 190, 50), (Px{255, 0, 0, 255}));
    // The count covers the two renders above with the same decoder, so this has to stay ahead of
    // the third.
    EXPECT_EQ(decoder.decodes, 2) << "every drawing decodes anew";
    PixelPicture half = test::render(picture_scene({{std::nullopt, "pic"}, 0, 0, 200, 100}, 0.5f), 200, 100, &decoder);
    // Rendered pixels are premultiplied: 255 at half opacity is 127.5, rounded to 128 in both red
    // and alpha.
    EXPECT_EQ(pixel(half, 10, 50), (Px{128, 0, 0, 128}));
}

// A picture that can't be resolved or is refused by its header is drawn as a grey box, with no
// decode call. At half opacity the grey 204, 204, 209 premultiplies to 102, 102, 105.
TEST(DrawPicture, Placeholders) {
    const Px grey{204, 204, 209, 255};
    struct Case {
        const char* name;
        PictureSource source;
        float opacity;
        int decodes;
    } cases[] = {
        {"unknown key", {std::nullopt, "nothing"}, 1, 0},
        {"name without key", {"a name", std::nullopt}, 1, 0},
        {"too wide", {"a name", "wide"}, 1, 0},
        {"half opacity", {std::nullopt, "nothing"}, 0.5f, 0},
    };
    for (const auto& c : cases) {
        FakeDecoder decoder;
        PixelPicture p = test::render(picture_scene({c.source, 10, 10, 50, 40}, c.opacity), 60, 50, &decoder);
        EXPECT_EQ(decoder.decodes, c.decodes) << c.name;
        Px inside = pixel(p, 30, 25);
        if (c.opacity == 1) {
            EXPECT_EQ(inside, grey) << c.name;
        } else {
            EXPECT_EQ(inside, (Px{102, 102, 105, 128})) << c.name;
        }
        // The one-pixel dark outline runs along the rectangle's edge, centred on it.
        Px edge = pixel(p, 30, 10);
        // The outline covers y 9.5 to 10.5, so it darkens half of row 10 and doesn't reach row 8.
        EXPECT_LT(edge[0], 150) << c.name;
        EXPECT_EQ(pixel(p, 30, 8)[3], 0) << c.name;
        EXPECT_EQ(pixel(p, 5, 25)[3], 0) << c.name;
    }
}

}  // namespace
}  // namespace vector
