/*
 * Folds a list of masks into one coverage frame. Each mask is rasterised, feathered if needed,
 * adjusted for inversion and opacity, and merged into the running result by its mode. List order
 * matters, because each mode works on what the earlier masks left behind.
 */
#include <cmath>

#include "compositor/blur/blur.h"
#include "compositor/mask/rasterise.h"

namespace compositor::mask {

using animation::MaskMode;

LinearFrame render_masks(std::span<const animation::Mask> masks, std::uint64_t width, std::uint64_t height,
                         const frame::Affine& layer_to_pixel, double scale) {
    LinearFrame out = LinearFrame::zeroed(width, height, 1);
    if (masks.empty()) {
        return out;
    }
    const MaskMode first = masks.front().mode;
    // Subtract and intersect can only lower a value, so starting them from 0 would leave nothing
    // to cut from.
    if (first != MaskMode::Add && first != MaskMode::Difference) {
        std::fill(out.pixels.begin(), out.pixels.end(), 1.0f);
    }
    // Masks combine one after another, so only one coverage is alive at a time.
    for (const animation::Mask& mask : masks) {
        LinearFrame coverage =
            rasterise_path(width, height, checked_mask_path(mask_to_path(mask.vertices, mask.closed), layer_to_pixel),
                           layer_to_pixel, static_cast<double>(mask.expansion) * scale);
        const double sigma = static_cast<double>(mask.feather) * scale * 0.5;
        // 2^-150 is half the smallest positive float, so a larger sigma does not become 0 in the
        // cast. NaN fails the test and skips the blur.
        if (sigma > 0x1p-150) {
            blur::gaussian_blur(coverage, static_cast<float>(sigma));
        }
        // rasterise_path caps each side at 16,384; with differing widths the same index would mean
        // different pixels, so the mask is left out.
        if (coverage.width != width || coverage.height != height) {
            continue;
        }
        const bool inverted = mask.inverted;
        const float opacity = mask.opacity;
        float* h = out.pixels.data();
        const float* m = coverage.pixels.data();
        const std::size_t n = std::min(out.pixels.size(), coverage.pixels.size());
        const auto each = [&](auto combine) {
            for (std::size_t i = 0; i < n; ++i) {
                // Inversion comes before opacity: coverage 0.25, inverted at opacity 0.5, gives
                // 0.75 × 0.5 = 0.375.
                const float g = (inverted ? 1.0f - m[i] : m[i]) * opacity;
                h[i] = combine(g, h[i]);
            }
        };
        switch (mask.mode) {
            case MaskMode::None:
                break;
            case MaskMode::Add:
                each([](float g, float v) { return g + v - g * v; });
                break;
            case MaskMode::Subtract:
                each([](float g, float v) { return v * (1.0f - g); });
                break;
            case MaskMode::Intersect:
                each([](float g, float v) { return g * v; });
                break;
            case MaskMode::Difference:
                each([](float g, float v) { return g + v - 2.0f * g * v; });
                break;
        }
    }
    return out;
}

}  // namespace compositor::mask
