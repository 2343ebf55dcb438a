#pragma once

#include <array>
#include <memory>
#include <optional>

#include "compositor/cache/render_cache.h"
#include "compositor/model/composition.h"
#include "vector/picture.h"
#include "vector/scene.h"

namespace compositor::shapes {

// The scene a shapes source carries: a vector drawing and the decoder of its embedded pictures
// (none: every picture shows the placeholder).
class VectorShapeScene final : public model::ShapeScene {
  public:
    explicit VectorShapeScene(std::shared_ptr<const vector::VectorScene> scene,
                              std::shared_ptr<const vector::PictureDecoder> decoder = nullptr)
        : scene_(std::move(scene)), decoder_(std::move(decoder)) {}
    const std::shared_ptr<const vector::VectorScene>& scene() const { return scene_; }
    const vector::PictureDecoder* decoder() const { return decoder_.get(); }

  private:
    std::shared_ptr<const vector::VectorScene> scene_;
    std::shared_ptr<const vector::PictureDecoder> decoder_;
};

// The scale used for a viewport of w × h scene units asked at scale s: no side above 16,384
// pixels and no raster above 2^26 pixels.
double capped_scale(double w, double h, double s);

// The viewport (x0, y0, x1, y1) of the scene at the raster scale, origin (0, 0) and the scale
// used; nothing when there is nothing to draw.
std::optional<cache::PlacedFrame> rasterize_shapes(const model::ShapeScene& scene, const std::array<double, 4>& viewport,
                                                   double raster_scale);

// One premultiplied 8-bit RGBA pixel as linear premultiplied float.
std::array<float, 4> linear_from_rgba8(const std::uint8_t* rgba);

}  // namespace compositor::shapes
