/*
 * Does the pixel work beneath the logo: draws an SVG into a square, computes Lanczos weights for
 * one axis and runs a three-tap filter. The functions keep no state between calls. Weights and
 * filters each act along one direction, so a caller covers both axes by applying them twice.
 */
#include "ui/logo/raster.h"

#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace ui::logo {

std::expected<RgbaSquare, std::string> render_svg_square(QSvgRenderer& svg, std::uint32_t size) {
    // Sizes past the cap would ask for gigabytes; they fail as a zero size does.
    if (size == 0 || size > kMaxRasterSize)
        return std::unexpected(std::string("icon size must not be zero"));
    RgbaSquare out{size, std::vector<std::uint8_t>(std::size_t(size) * size * 4, 0)};
    // The image wraps the vector's memory without copying, so painting writes straight into the
    // result. The vector must not be resized while target is in use.
    QImage target(out.pixels.data(), int(size), int(size), int(size) * 4, QImage::Format_RGBA8888_Premultiplied);
    QSizeF doc = svg.viewBoxF().size();
    if (const QSize given = svg.defaultSize(); given.isValid())
        doc = QSizeF(given);
    double w = doc.width(), h = doc.height();
    // A side that is NaN borrows the other; if both are, the test below catches them and the
    // square stays transparent.
    if (std::isnan(w))
        w = h;
    if (std::isnan(h))
        h = w;
    if (!(w > 0) || !(h > 0))
        return out;
    // The longer side fills the square and the shorter one is centred.
    const double scale = size / std::max(w, h);
    const double tx = (size - w * scale) / 2, ty = (size - h * scale) / 2;
    QPainter painter(&target);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    svg.render(&painter, QRectF(tx, ty, w * scale, h * scale));
    painter.end();
    return out;
}

static double lanczos3(double x) {
    x = std::abs(x);
    // The formula would be 0 / 0 here; its limit is 1.
    if (x < 1e-9)
        return 1;
    if (x >= 3)
        return 0;
    const double px = std::numbers::pi * x;
    return 3 * std::sin(px) * std::sin(px / 3) / (px * px);
}

std::vector<std::vector<Tap>> resample_weights(std::uint32_t count, double scale, double offset,
                                               std::uint32_t source_count) {
    std::vector<std::vector<Tap>> table(count);
    if (source_count == 0 || !(scale > 0))
        return table;
    // Shrinking widens the kernel so that no source sample is skipped: scale 0.5 gives a stretch
    // of 2 and a support of 6. Enlarging keeps the radius at 3.
    const double stretch = std::max(1 / scale, 1.0);
    const double support = 3 * stretch;
    for (std::uint32_t i = 0; i < count; ++i) {
        // Sample j has its centre at j + 0.5. At scale 0.5 and offset 0, output 0 is centred at 1,
        // midway between samples 0 and 1.
        const double center = (i + 0.5 - offset) / scale;
        const auto first = static_cast<std::int64_t>(std::floor(center - support));
        const auto last = static_cast<std::int64_t>(std::ceil(center + support));
        double sum = 0;
        auto& taps = table[i];
        for (std::int64_t j = first; j <= last; ++j) {
            const double w = lanczos3((j + 0.5 - center) / stretch);
            if (w == 0)
                continue;
            // Samples beyond the edge fold onto the edge sample.
            const auto index = static_cast<std::uint32_t>(std::clamp<std::int64_t>(j, 0, source_count - 1));
            // Clamped indices never fall as j rises, so equal ones are neighbours and comparing
            // with the last tap is enough to merge them.
            if (!taps.empty() && taps.back().index == index)
                taps.back().weight += float(w);
            else
                taps.push_back({index, float(w)});
            sum += w;
        }
        // With no tap there is no sum to divide by, so the nearest sample takes the full weight.
        if (taps.empty()) {
            const auto nearest = static_cast<std::int64_t>(std::floor(center));
            taps.push_back({static_cast<std::uint32_t>(std::clamp<std::int64_t>(nearest, 0, source_count - 1)), 1});
            continue;
        }
        for (auto& t : taps)
            t.weight = float(t.weight / sum);
    }
    return table;
}

std::vector<float> filter_three_tap(const std::vector<float>& image, std::uint32_t n, std::array<float, 3> weights,
                                    int dx, int dy) {
    std::vector<float> out(std::size_t(n) * n * 4, 0.0f);
    if (n == 0 || image.size() < out.size())
        return out;
    // Works on signed values, so that the -1 before the first sample clamps to 0 instead of
    // wrapping round.
    const auto clamp = [n](std::int64_t v) { return std::size_t(std::clamp<std::int64_t>(v, 0, n - 1)); };
    for (std::uint32_t i = 0; i < n; ++i) {
        const std::size_t row_prev = clamp(std::int64_t(i) - dy), row_next = clamp(std::int64_t(i) + dy);
        for (std::uint32_t j = 0; j < n; ++j) {
            const std::size_t col_prev = clamp(std::int64_t(j) - dx), col_next = clamp(std::int64_t(j) + dx);
            const float* a = &image[(row_prev * n + col_prev) * 4];
            const float* b = &image[(std::size_t(i) * n + j) * 4];
            const float* c = &image[(row_next * n + col_next) * 4];
            float* o = &out[(std::size_t(i) * n + j) * 4];
            for (int k = 0; k < 4; ++k)
                o[k] = weights[0] * a[k] + weights[1] * b[k] + weights[2] * c[k];
        }
    }
    return out;
}

}  // namespace ui::logo
