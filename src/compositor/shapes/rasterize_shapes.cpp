/*
 * Turns a vector scene into a linear float frame. The request passes through a scale cap, a size
 * check and a memory check before the canvas is built, so an oversized or empty viewport costs no
 * allocation. The canvas then draws the root nodes, and its 8-bit pixels are converted one by one
 * into the shared frame.
 */
#include "compositor/shapes/rasterize_shapes.h"

#include <algorithm>
#include <cmath>

#include "compositor/frame/memory_guard.h"
#include "compositor/frame/shared_frame.h"
#include "vector/canvas.h"

namespace compositor::shapes {
namespace {

constexpr double kMaxSide = 16'384;
constexpr double kMaxPixels = 67'108'864;

}  // namespace

// Each step can only lower the scale, so an earlier cap still holds after a later one. Area grows
// with the square of the scale, hence the root: 16000 × 16000 at 1 gives sqrt(67108864 /
// 256000000) = 0.512, or 8192 pixels a side.
double capped_scale(double w, double h, double s) {
    if (s * w > kMaxSide) s = kMaxSide / w;
    if (s * h > kMaxSide) s = kMaxSide / h;
    const double p = w * s * h * s;
    if (p > kMaxPixels) s = std::sqrt(kMaxPixels / p) * s;
    return s;
}

std::array<float, 4> linear_from_rgba8(const std::uint8_t* px) {
    if (px[3] == 0) return {0, 0, 0, 0};
    const float a = static_cast<float>(px[3]) / 255.0f;
    std::array<float, 4> out{0, 0, 0, a};
    for (int i = 0; i < 3; ++i) {
        // The transfer curve applies to straight colour, so alpha is divided out first and
        // multiplied back after. The cap holds a colour byte larger than its alpha at 1.
        const float c = std::fmin((static_cast<float>(px[i]) / 255.0f) / a, 1.0f);
        const float lin = c > 0.04045f ? std::pow((c + 0.055f) / 1.055f, 2.4f) : c / 12.92f;
        out[i] = lin * a;
    }
    return out;
}

std::optional<cache::PlacedFrame> rasterize_shapes(const model::ShapeScene& shape_scene,
                                                   const std::array<double, 4>& viewport, double raster_scale) {
    const auto* source = dynamic_cast<const VectorShapeScene*>(&shape_scene);
    if (!source || !source->scene()) return std::nullopt;
    const double w = viewport[2] - viewport[0], h = viewport[3] - viewport[1];
    const double s = capped_scale(w, h, raster_scale);
    const double fw = std::ceil(w * s), fh = std::ceil(h * s);
    // Written as a negated test so that a NaN size fails it too; passing it also makes the casts
    // to 16 bits fit.
    if (!(fw >= 1 && fw <= kMaxSide && fh >= 1 && fh <= kMaxSide)) return std::nullopt;
    const auto width = static_cast<std::uint16_t>(fw), height = static_cast<std::uint16_t>(fh);
    // The float picture and the canvas's own bytes.
    if (!frame::memory_allows_or_log(frame::picture_bytes(width, height) / 4 * 5, "vector layer")) return std::nullopt;
    vector::VectorCanvas canvas(source->scene(), width, height, source->decoder());
    // Moves the viewport corner to pixel (0, 0): with x0 = 10 and s = 2, scene x = 10 lands on 2 ·
    // 10 − 20 = 0.
    const geometry::Affine base{s, 0, 0, s, -s * viewport[0], -s * viewport[1]};
    for (const vector::NodeRef& node : source->scene()->roots) {
        if (node) canvas.draw_node(*node, base, 0);
    }
    const vector::PixelPicture pixels = std::move(canvas).render_to_pixels();
    const std::uint64_t pw = pixels.width, ph = pixels.height;
    if (pw < 1 || ph < 1 || pw > kMaxSide || ph > kMaxSide || pixels.pixels.size() < pw * ph * 4) return std::nullopt;
    raster_core::frame::LinearFrame out = raster_core::frame::LinearFrame::zeroed(pw, ph, 4);
    for (std::uint64_t i = 0; i < pw * ph; ++i) {
        const std::array<float, 4> c = linear_from_rgba8(pixels.pixels.data() + i * 4);
        std::copy(c.begin(), c.end(), out.pixels.begin() + static_cast<std::ptrdiff_t>(i * 4));
    }
    return cache::PlacedFrame{frame::share(std::move(out)), 0, 0, s};
}

}  // namespace compositor::shapes
