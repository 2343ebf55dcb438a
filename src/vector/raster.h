#pragma once

// The processor rasteriser under the vector canvas (Cairo on an ARGB32 image surface). Internal to
// this module. Every call that could put the Cairo context into its error state (which would stop
// all later drawing of the picture) is checked first: unusable transforms, dashes and numbers leave
// the one operation out instead.

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "geometry/stroke.h"
#include "vector/scene.h"

typedef struct _cairo cairo_t;
typedef struct _cairo_surface cairo_surface_t;
typedef struct _cairo_pattern cairo_pattern_t;

namespace vector {

// A picture the rasteriser can paint with: premultiplied ARGB32 (blue, green, red, alpha in memory).
class RasterPicture {
public:
    // Straight or premultiplied RGBA8 rows of width × height pixels.
    static std::shared_ptr<const RasterPicture> from_rgba(std::span<const uint8_t> rgba, uint32_t width,
                                                          uint32_t height, bool premultiplied);
    explicit RasterPicture(cairo_surface_t* surface) : surface_(surface) {}
    ~RasterPicture();
    RasterPicture(const RasterPicture&) = delete;
    RasterPicture& operator=(const RasterPicture&) = delete;

    cairo_surface_t* surface() const { return surface_; }
    uint32_t width() const;
    uint32_t height() const;

private:
    cairo_surface_t* surface_;
};

// An 8-bit mask of a canvas's size, rows from the top.
struct LayerMask {
    uint32_t width = 0, height = 0;
    std::vector<uint8_t> values;
};

enum class PictureExtend : uint8_t { Pad, Repeat };

class Raster {
public:
    Raster(uint16_t width, uint16_t height);
    ~Raster();
    Raster(const Raster&) = delete;
    Raster& operator=(const Raster&) = delete;

    uint16_t width() const { return width_; }
    uint16_t height() const { return height_; }

    // False (and nothing is drawn until the next good transform) for a map that cannot be inverted.
    bool set_transform(const Affine& transform);
    void set_fill_rule(FillRule rule);
    void set_blend(SceneBlend blend);
    void set_stroke(const geometry::StrokeStyle& style);

    void set_solid(float r, float g, float b, float a);
    // Stops are (offset, r, g, b, a) with straight alpha; extend 0 pad, 1 repeat, 2 reflect.
    struct Stop {
        double offset;
        float r, g, b, a;
    };
    bool set_linear_gradient(Point from, Point to, std::span<const Stop> stops, uint8_t extend,
                             const Affine& paint_transform);
    bool set_radial_gradient(Point focal, Point centre, double radius, std::span<const Stop> stops, uint8_t extend,
                             const Affine& paint_transform);
    bool set_picture(const RasterPicture& picture, PictureExtend extend, double alpha, const Affine& paint_transform);

    void fill(std::span<const PathElement> path);
    void stroke(std::span<const PathElement> path);
    void fill_rect(double x0, double y0, double x1, double y1);

    // A layer the following drawing goes into, composed by pop_layer with the blend, the opacity
    // and the mask (which the drawing is multiplied by).
    void push_layer(SceneBlend blend, double opacity, std::shared_ptr<const LayerMask> mask);
    void pop_layer();
    // Keeps what the current layer holds only inside the path (under the current transform and
    // fill rule), or only outside it.
    void cut_to(std::span<const PathElement> path, bool keep_inside);
    // A clip to the path under the current transform and fill rule; undone by pop_clip.
    void push_clip(std::span<const PathElement> path);
    void pop_clip();

    // The finished surface; the raster draws nothing more afterwards.
    cairo_surface_t* finish();

private:
    bool send_path(std::span<const PathElement> path);
    bool set_pattern(cairo_pattern_t* pattern, const Affine& paint_transform);

    struct Layer {
        SceneBlend blend;
        double opacity;
        std::shared_ptr<const LayerMask> mask;
    };

    uint16_t width_, height_;
    cairo_surface_t* surface_ = nullptr;
    cairo_t* cr_ = nullptr;
    bool transform_ok_ = true;
    double opacity_ = 1;
    std::vector<Layer> layers_;
    size_t clip_depth_ = 0;
};

}  // namespace vector
