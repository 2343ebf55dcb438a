/*
 * Draws picture nodes: draw_picture looks up the bytes by key, decode_picture turns them into
 * pixels multiplied by alpha, and the raster fills the node's rectangle with them. When the key,
 * decoder, asset, decoding or raster picture is missing or fails, a grey placeholder is drawn.
 */
#include "vector/picture.h"

#include <fmt/format.h>

#include "vector/drawing.h"

namespace vector {

namespace {

PictureError picture_error(std::string message) { return PictureError{std::move(message), "image"}; }

// Each side is limited before the two are multiplied, which keeps the product small.
// kMaxPictureSide must not exceed 65535, because decode_picture narrows both sides to 16 bits.
std::optional<PictureError> check_size(uint64_t width, uint64_t height) {
    if (width == 0 || height == 0)
        return picture_error("empty image");
    if (width > kMaxPictureSide || height > kMaxPictureSide)
        return picture_error(fmt::format("image too large ({} x {} pixels)", width, height));
    if (width * height > kMaxPicturePixels)
        return picture_error(fmt::format("image too large ({} x {} pixels)", width, height));
    return std::nullopt;
}

// The rectangle is filled under the node's transform, but the outline must already be in device
// coordinates, since stroke_hairline resets the transform.
void draw_placeholder(VectorCanvas& canvas, const PictureNode& picture, const Affine& transform,
                      std::span<const PathElement> device_outline) {
    Raster& raster = canvas.raster();
    raster.set_transform(transform);
    raster.set_fill_rule(FillRule::NonZero);
    raster.set_solid(0.8f, 0.8f, 0.82f, 1);
    raster.fill_rect(picture.x0, picture.y0, picture.x1, picture.y1);
    stroke_hairline(canvas, device_outline);
}

}  // namespace

std::string to_string(const PictureError& error) { return fmt::format("{}: {}", error.context, error.message); }

std::expected<DecodedPicture, PictureError> decode_picture(std::span<const uint8_t> bytes,
                                                           const PictureDecoder& decoder) {
    auto size = decoder.read_size(bytes);
    if (!size)
        return std::unexpected(picture_error(size.error()));
    // Checked before decoding, so a header that promises too much never costs the memory.
    if (auto error = check_size(size->width, size->height))
        return std::unexpected(*error);
    auto decoded = decoder.decode(bytes);
    if (!decoded)
        return std::unexpected(picture_error(decoded.error()));
    // The decoder may report another size than the header did, and the count and casts below rely
    // on this one.
    if (auto error = check_size(decoded->width, decoded->height))
        return std::unexpected(*error);
    size_t count = static_cast<size_t>(decoded->width) * decoded->height;
    // Too few bytes are an error; surplus ones are cut off by the resize below.
    if (decoded->pixels.size() < count * 4)
        return std::unexpected(picture_error("the decoded picture is shorter than its size"));
    DecodedPicture out;
    out.width = static_cast<uint16_t>(decoded->width);
    out.height = static_cast<uint16_t>(decoded->height);
    out.pixels = std::move(decoded->pixels);
    out.pixels.resize(count * 4);
    for (size_t i = 0; i < count; ++i) {
        uint8_t* p = out.pixels.data() + 4 * i;
        unsigned a = p[3];
        for (int c = 0; c < 3; ++c)
            p[c] = static_cast<uint8_t>((p[c] * a + 127) / 255);
    }
    return out;
}

// Under the identity transform, width 1 is one device pixel at any zoom. The transform and blend
// are left changed, so later drawing must set its own.
void stroke_hairline(VectorCanvas& canvas, std::span<const PathElement> device_path) {
    Raster& raster = canvas.raster();
    raster.set_transform(Affine::identity());
    raster.set_blend(SceneBlend::Normal);
    geometry::StrokeStyle style;
    style.width = 1;
    style.miter_limit = 4;
    style.join = geometry::LineJoin::Round;
    style.cap = geometry::LineCap::Round;
    raster.set_stroke(style);
    raster.set_solid(0.1f, 0.1f, 0.12f, 1);
    raster.stroke(device_path);
}

void draw_picture(VectorCanvas& canvas, const PictureNode& picture, const Affine& transform) {
    Path outline{PathElement::move_to({picture.x0, picture.y0}), PathElement::line_to({picture.x1, picture.y0}),
                 PathElement::line_to({picture.x1, picture.y1}), PathElement::line_to({picture.x0, picture.y1}),
                 PathElement::close()};
    Path device = geometry::transformed(outline, transform);
    const std::string* key = picture.source.key ? &*picture.source.key : nullptr;
    if (!key || !canvas.decoder())
        return draw_placeholder(canvas, picture, transform, device);
    const auto& assets = canvas.scene().assets;
    auto asset = assets.find(*key);
    if (asset == assets.end() || !asset->second || !asset->second->bytes)
        return draw_placeholder(canvas, picture, transform, device);
    auto decoded = decode_picture(*asset->second->bytes, *canvas.decoder());
    if (!decoded)
        return draw_placeholder(canvas, picture, transform, device);
    auto raster_picture = RasterPicture::from_rgba(decoded->pixels, decoded->width, decoded->height, true);
    if (!raster_picture)
        return draw_placeholder(canvas, picture, transform, device);
    // Node units per picture pixel: 10 units across 100 pixels give 0.1. Swapped corners make the
    // scale negative and mirror the picture.
    double sx = (picture.x1 - picture.x0) / decoded->width, sy = (picture.y1 - picture.y0) / decoded->height;
    Raster& raster = canvas.raster();
    // The raster then works in picture pixels, which is why the paint uses the identity and the
    // rectangle is the decoded size. If the transform is refused, nothing is drawn, not even the
    // placeholder.
    if (!raster.set_transform(transform * Affine{sx, 0, 0, sy, picture.x0, picture.y0}))
        return;
    raster.set_fill_rule(FillRule::NonZero);
    if (raster.set_picture(*raster_picture, PictureExtend::Pad, 1, Affine::identity()))
        raster.fill_rect(0, 0, decoded->width, decoded->height);
}

}  // namespace vector
