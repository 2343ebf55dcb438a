#pragma once

#include <array>
#include <cstdint>
#include <expected>
#include <string>
#include <vector>

class QSvgRenderer;

namespace ui::logo {

// A square picture, 8 bits per channel, red, green, blue, alpha, premultiplied.
struct RgbaSquare {
    std::uint32_t size = 0;
    std::vector<std::uint8_t> pixels;
};

// The largest square the rasteriser draws: 64 MiB of pixels.
inline constexpr std::uint32_t kMaxRasterSize = 4096;

// Draws the document centred in a transparent size x size square, its aspect ratio kept.
std::expected<RgbaSquare, std::string> render_svg_square(QSvgRenderer& svg, std::uint32_t size);

struct Tap {
    std::uint32_t index = 0;
    float weight = 0;
};

// Lanczos-3 taps of `count` output samples at axis scale `scale` and offset `offset` over
// `source_count` source samples: output i is centred at source position (i + 0.5 - offset) / scale,
// the support radius is 3 x max(1 / scale, 1), and each list sums to 1.
std::vector<std::vector<Tap>> resample_weights(std::uint32_t count, double scale, double offset,
                                               std::uint32_t source_count);

// Three taps (previous, same, next sample at distance dx, dy) over a square float RGBA image of side
// n, edge samples repeating.
std::vector<float> filter_three_tap(const std::vector<float>& image, std::uint32_t n, std::array<float, 3> weights,
                                    int dx, int dy);

}  // namespace ui::logo
