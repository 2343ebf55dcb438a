/*
 * Owns the raster that one drawing goes into and the budgets that bound it, and finally turns the
 * result into plain RGBA bytes. Child canvases get their own raster but share the scene, the
 * expansion counter and the pattern and mask totals, so nesting cannot reset a limit. Rendering
 * consumes the canvas: the raster is released and drawing cannot continue.
 */
#include "vector/canvas.h"

#include <cairo.h>
#include <tbb/parallel_for.h>

#include "vector/raster.h"

namespace vector {

VectorCanvas::VectorCanvas(std::shared_ptr<const VectorScene> scene, uint16_t width, uint16_t height,
                           const PictureDecoder* decoder)
    : VectorCanvas(std::move(scene), width, height, decoder, std::make_shared<uint64_t>(0),
                   std::make_shared<CanvasShared>(), 0) {}

// A null scene becomes an empty one, so scene() can always dereference it on a new canvas.
VectorCanvas::VectorCanvas(std::shared_ptr<const VectorScene> scene, uint16_t width, uint16_t height,
                           const PictureDecoder* decoder, std::shared_ptr<uint64_t> expansion,
                           std::shared_ptr<CanvasShared> shared, uint32_t nesting)
    : raster_(std::make_unique<Raster>(width, height)),
      scene_(scene ? std::move(scene) : std::make_shared<const VectorScene>()),
      decoder_(decoder),
      expansion_(std::move(expansion)),
      shared_(std::move(shared)),
      nesting_(nesting),
      width_(width),
      height_(height) {}

// Defaulted here because Raster is only forward-declared in the header, and unique_ptr needs the
// full type to destroy it.
VectorCanvas::~VectorCanvas() = default;
VectorCanvas::VectorCanvas(VectorCanvas&&) noexcept = default;
VectorCanvas& VectorCanvas::operator=(VectorCanvas&&) noexcept = default;

std::optional<VectorCanvas> VectorCanvas::child_canvas(uint16_t width, uint16_t height) const {
    // The first canvas is level 0, so with a limit of 4 a canvas at level 4 gets no child.
    if (nesting_ + 1 > kMaxCanvasNesting)
        return std::nullopt;
    return VectorCanvas(scene_, width, height, decoder_, expansion_, shared_, nesting_ + 1);
}

// Charges first and compares after: a total of 100,000 passes, 100,001 fails. The total never
// shrinks, so later charges fail too.
bool VectorCanvas::charge_expansion(uint64_t children) {
    *expansion_ = saturating_add(*expansion_, children);
    return *expansion_ <= kMaxExpansion;
}

std::shared_ptr<const RasterPicture> VectorCanvas::render_to_picture() && {
    auto picture = std::make_shared<const RasterPicture>(raster_->finish());
    raster_.reset();
    return picture;
}

PixelPicture VectorCanvas::render_to_pixels() && {
    PixelPicture out;
    out.width = width_;
    out.height = height_;
    // Widened before multiplying, since the largest size needs about 17 billion bytes. The zero
    // fill is what a failed or empty surface returns.
    out.pixels.assign(static_cast<size_t>(width_) * height_ * 4, 0);
    auto picture = std::move(*this).render_to_picture();
    cairo_surface_t* surface = picture->surface();
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS || width_ == 0 || height_ == 0)
        return out;
    const unsigned char* data = cairo_image_surface_get_data(surface);
    // Rows are stepped by cairo's stride, which may be wider than four bytes per pixel.
    size_t stride = static_cast<size_t>(cairo_image_surface_get_stride(surface));
    size_t w = width_;
    uint8_t* dst = out.pixels.data();
    // ARGB32 words (blue, green, red, alpha in memory) become red, green, blue, alpha bytes.
    tbb::parallel_for(size_t{0}, size_t{height_}, [&](size_t y) {
        const auto* row = reinterpret_cast<const uint32_t*>(data + y * stride);
        // Each row writes only its own slice of the output, so rows can run in parallel without
        // locking.
        uint8_t* o = dst + y * w * 4;
        for (size_t x = 0; x < w; ++x) {
            // Shifts work on the word's value: 0x80402010 becomes the bytes 40, 20, 10, 80.
            // Colours stay premultiplied.
            uint32_t v = row[x];
            o[4 * x] = static_cast<uint8_t>(v >> 16);
            o[4 * x + 1] = static_cast<uint8_t>(v >> 8);
            o[4 * x + 2] = static_cast<uint8_t>(v);
            o[4 * x + 3] = static_cast<uint8_t>(v >> 24);
        }
    });
    scene_.reset();
    shared_.reset();
    expansion_.reset();
    return out;
}

}  // namespace vector
