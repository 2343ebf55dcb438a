#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <tuple>
#include <vector>

#include "vector/picture.h"
#include "vector/scene.h"

namespace vector {

class Raster;
class RasterPicture;

// Limits of one drawing; what lies beyond them is left out of the picture.
inline constexpr uint32_t kMaxNodeDepth = 64;
inline constexpr uint32_t kMaxCanvasNesting = 4;
inline constexpr uint64_t kMaxExpansion = 100'000;
inline constexpr uint64_t kMaxPatternPixels = 67'108'864;
inline constexpr uint64_t kMaxMaskPixels = 268'435'456;
inline constexpr uint64_t kMinMaskCost = 16'384;

// Premultiplied sRGB pixels, four bytes each (red, green, blue, alpha), rows from the top.
struct PixelPicture {
    uint16_t width = 0;
    uint16_t height = 0;
    std::vector<uint8_t> pixels;
};

// What a canvas and its sub-canvases share in one drawing (one thread). Totals only grow.
struct CanvasShared {
    using PatternKey = std::tuple<uint64_t, uint16_t, uint16_t>;  // pattern id, pixel width, height
    std::map<PatternKey, std::shared_ptr<const RasterPicture>> pattern_cache;
    uint64_t pattern_pixels = 0;
    uint64_t mask_pixels = 0;
};

// The processor drawing target of a vector scene: made for a pixel size, drawn into node by node,
// and consumed into pixels. Pictures are decoded with `decoder`; without one they all show the
// placeholder.
class VectorCanvas {
public:
    VectorCanvas(std::shared_ptr<const VectorScene> scene, uint16_t width, uint16_t height,
                 const PictureDecoder* decoder = nullptr);
    ~VectorCanvas();
    VectorCanvas(VectorCanvas&&) noexcept;
    VectorCanvas& operator=(VectorCanvas&&) noexcept;

    // A canvas for a mask or a pattern tile, sharing this drawing's counters; none once the nesting
    // is at its limit.
    std::optional<VectorCanvas> child_canvas(uint16_t width, uint16_t height) const;

    // Draws a node under its parent-to-device transform.
    void draw_node(const SceneNode& node, const Affine& transform, uint32_t depth);

    PixelPicture render_to_pixels() &&;

    uint16_t width() const { return width_; }
    uint16_t height() const { return height_; }
    uint32_t nesting_level() const { return nesting_; }
    uint64_t expansion_count() const { return *expansion_; }
    const CanvasShared& shared() const { return *shared_; }

    // For this module's drawing steps.
    Raster& raster() { return *raster_; }
    const VectorScene& scene() const { return *scene_; }
    const PictureDecoder* decoder() const { return decoder_; }
    // Adds to the expansion counter (saturating); false when it is then above its limit.
    bool charge_expansion(uint64_t children);
    CanvasShared& shared_mut() { return *shared_; }
    std::shared_ptr<const RasterPicture> render_to_picture() &&;

private:
    VectorCanvas(std::shared_ptr<const VectorScene> scene, uint16_t width, uint16_t height,
                 const PictureDecoder* decoder, std::shared_ptr<uint64_t> expansion,
                 std::shared_ptr<CanvasShared> shared, uint32_t nesting);

    std::unique_ptr<Raster> raster_;
    std::shared_ptr<const VectorScene> scene_;
    const PictureDecoder* decoder_;
    std::shared_ptr<uint64_t> expansion_;
    std::shared_ptr<CanvasShared> shared_;
    uint32_t nesting_;
    uint16_t width_, height_;
};

// Saturating addition of the budgets.
inline uint64_t saturating_add(uint64_t a, uint64_t b) { return a > UINT64_MAX - b ? UINT64_MAX : a + b; }

}  // namespace vector
