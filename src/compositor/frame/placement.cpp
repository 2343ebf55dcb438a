#include "compositor/frame/placement.h"

#include <array>
#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>
#include <vector>

#include "common/processor.h"
#include "compositor/frame/rows.h"
#include "raster-core/convert/frame_recycling.h"

namespace compositor::frame {
namespace {

// floor(v) as an integer, saturating, NaN as 0; by truncation, since std::floor is a library call
// on the baseline instruction set.
inline std::int64_t saturating_floor(double v) {
    if (v > -9.2e18 && v < 9.2e18) {
        const auto t = static_cast<std::int64_t>(v);
        return t - (v < static_cast<double>(t) ? 1 : 0);
    }
    if (std::isnan(v)) {
        return 0;
    }
    return v < 0 ? std::numeric_limits<std::int64_t>::min() : std::numeric_limits<std::int64_t>::max();
}

double determinant(const Affine& m) {
    return m[0] * m[3] - m[1] * m[2];
}

bool is_whole(double v) {
    return std::isfinite(v) && std::floor(v) == v;
}

struct Box {
    std::uint64_t x0, x1, y0, y1;
};

// The canvas pixels the mapped frame can reach, one pixel of slack on each side; empty when the
// corners are not finite.
Box reach(const Affine& m, double w, double h, std::uint64_t width, std::uint64_t height) {
    double lo_x = std::numeric_limits<double>::infinity(), hi_x = -lo_x, lo_y = lo_x, hi_y = -lo_x;
    for (const auto& [cx, cy] : {std::array<double, 2>{0, 0}, {w, 0}, {0, h}, {w, h}}) {
        const auto [x, y] = apply(m, cx, cy);
        if (!std::isfinite(x) || !std::isfinite(y)) {
            return {0, 0, 0, 0};
        }
        lo_x = std::min(lo_x, x);
        hi_x = std::max(hi_x, x);
        lo_y = std::min(lo_y, y);
        hi_y = std::max(hi_y, y);
    }
    const auto clamp_to = [](double v, std::uint64_t limit) {
        return static_cast<std::uint64_t>(std::clamp(v, 0.0, static_cast<double>(limit)));
    };
    return {clamp_to(std::floor(lo_x) - 1, width), clamp_to(std::ceil(hi_x) + 1, width),
            clamp_to(std::floor(lo_y) - 1, height), clamp_to(std::ceil(hi_y) + 1, height)};
}

}  // namespace

LinearFrame half_size(const LinearFrame& frame) {
    const std::uint64_t w = (frame.width + 1) / 2;
    const std::uint64_t h = (frame.height + 1) / 2;
    const std::size_t ch = static_cast<std::size_t>(frame.channels);
    // Every value is written here, so recycled storage serves as well as zeros.
    LinearFrame out = raster_core::convert::frame_to_overwrite(w, h, frame.channels);
    for_rows(h, [&](std::uint64_t j) {
        const std::uint64_t rows = std::min<std::uint64_t>(2, frame.height - 2 * j);
        for (std::uint64_t i = 0; i < w; ++i) {
            const std::uint64_t cols = std::min<std::uint64_t>(2, frame.width - 2 * i);
            float sum[4] = {};
            for (std::uint64_t dy = 0; dy < rows; ++dy) {
                for (std::uint64_t dx = 0; dx < cols; ++dx) {
                    const float* p = frame.pixels.data() + frame.index(2 * i + dx, 2 * j + dy);
                    for (std::size_t c = 0; c < ch; ++c) {
                        sum[c] += p[c];
                    }
                }
            }
            const float count = static_cast<float>(rows * cols);
            float* o = out.pixels.data() + out.index(i, j);
            for (std::size_t c = 0; c < ch; ++c) {
                o[c] = sum[c] / count;
            }
        }
    });
    return out;
}

LinearFrame half_along(const LinearFrame& frame, bool along_x) {
    const std::uint64_t w = along_x ? (frame.width + 1) / 2 : frame.width;
    const std::uint64_t h = along_x ? frame.height : (frame.height + 1) / 2;
    const std::size_t ch = static_cast<std::size_t>(frame.channels);
    // Every value is written here, so recycled storage serves as well as zeros.
    LinearFrame out = raster_core::convert::frame_to_overwrite(w, h, frame.channels);
    for_rows(h, [&](std::uint64_t j) {
        for (std::uint64_t i = 0; i < w; ++i) {
            const std::uint64_t x = along_x ? 2 * i : i, y = along_x ? j : 2 * j;
            const bool pair = along_x ? x + 1 < frame.width : y + 1 < frame.height;
            const float* p = frame.pixels.data() + frame.index(x, y);
            const float* q = pair ? frame.pixels.data() + frame.index(along_x ? x + 1 : x, along_x ? y : y + 1) : p;
            float* o = out.pixels.data() + out.index(i, j);
            for (std::size_t c = 0; c < ch; ++c) {
                o[c] = pair ? (p[c] + q[c]) / 2.0f : p[c];
            }
        }
    });
    return out;
}

AxisFilter axis_blur(std::uint64_t side, double sigma) {
    AxisFilter f;
    const auto radius = static_cast<std::int64_t>(std::ceil(3.0 * sigma));
    f.taps = static_cast<std::uint32_t>(2 * radius + 1);
    f.cells.resize(side);
    f.weights.assign(side * f.taps, 0.0f);
    std::vector<double> g(f.taps);
    for (std::int64_t i = -radius; i <= radius; ++i) {
        g[static_cast<std::size_t>(i + radius)] =
            std::exp(-static_cast<double>(i * i) / (2.0 * sigma * sigma));
    }
    const auto last = static_cast<std::int64_t>(side) - 1;
    for (std::int64_t k = 0; k <= last; ++k) {
        const std::int64_t lo = std::max<std::int64_t>(k - radius, 0), hi = std::min(k + radius, last);
        double total = 0.0;
        for (std::int64_t i = lo; i <= hi; ++i)
            total += g[static_cast<std::size_t>(i - k + radius)];
        AxisFilter::Cell& cell = f.cells[static_cast<std::size_t>(k)];
        cell.first = static_cast<std::uint64_t>(lo);
        cell.count = static_cast<std::uint32_t>(hi - lo + 1);
        float* w = f.weights.data() + static_cast<std::size_t>(k) * f.taps;
        for (std::int64_t i = lo; i <= hi; ++i) {
            w[i - lo] = static_cast<float>(g[static_cast<std::size_t>(i - k + radius)] / total);
        }
    }
    return f;
}

AxisFilter axis_resample(std::uint64_t side, double sigma, double scale, double shift, std::int64_t first,
                         std::uint64_t count) {
    const AxisFilter blur = axis_blur(side, sigma);
    AxisFilter f;
    f.taps = blur.taps + 1;
    f.cells.resize(count);
    f.weights.assign(count * f.taps, 0.0f);
    const auto last = static_cast<std::int64_t>(side) - 1;
    std::vector<double> sum(f.taps);
    for (std::uint64_t k = 0; k < count; ++k) {
        // The bilinear sample between the blurred pixels i and i + 1 of the canvas pixel's centre.
        const double u = (static_cast<double>(first + static_cast<std::int64_t>(k)) + 0.5 - shift) / scale - 0.5;
        const std::int64_t i = saturating_floor(u);
        const double fraction = u - static_cast<double>(i);
        const bool low = i >= 0 && i <= last && fraction < 1.0, high = i + 1 >= 0 && i + 1 <= last && fraction > 0.0;
        if (!low && !high) {
            continue;
        }
        const AxisFilter::Cell& a = blur.cells[static_cast<std::size_t>(low ? i : i + 1)];
        const AxisFilter::Cell& b = blur.cells[static_cast<std::size_t>(high ? i + 1 : i)];
        std::fill(sum.begin(), sum.end(), 0.0);
        const auto add = [&](std::int64_t cell, double weight) {
            const AxisFilter::Cell& c = blur.cells[static_cast<std::size_t>(cell)];
            const float* w = blur.weights.data() + static_cast<std::size_t>(cell) * blur.taps;
            for (std::uint32_t n = 0; n < c.count; ++n)
                sum[c.first - a.first + n] += weight * static_cast<double>(w[n]);
        };
        if (low) add(i, 1.0 - fraction);
        if (high) add(i + 1, fraction);
        AxisFilter::Cell& cell = f.cells[k];
        cell.first = a.first;
        cell.count = static_cast<std::uint32_t>(b.first + b.count - a.first);
        float* w = f.weights.data() + k * f.taps;
        for (std::uint32_t n = 0; n < cell.count; ++n)
            w[n] = static_cast<float>(sum[n]);
    }
    return f;
}

AxisFilter step_filter(const ShrinkStep& step, std::uint64_t side) {
    using Kind = ShrinkStep::Kind;
    if (step.kind == Kind::ResampleX || step.kind == Kind::ResampleY) {
        return axis_resample(side, step.sigma, step.scale, step.shift, step.first, step.count);
    }
    return axis_blur(side, step.sigma);
}

LinearFrame filter_along(const LinearFrame& frame, bool along_x, const AxisFilter& filter) {
    const std::uint64_t cells = filter.cells.size();
    const std::uint64_t w = along_x ? cells : frame.width, h = along_x ? frame.height : cells;
    const std::size_t ch = static_cast<std::size_t>(frame.channels);
    LinearFrame out = LinearFrame::zeroed(w, h, frame.channels);
    for_rows(h, [&](std::uint64_t j) {
        float* o = out.pixels.data() + out.index(0, j);
        if (along_x) {
            const float* row = frame.pixels.data() + frame.index(0, j);
            for (std::uint64_t i = 0; i < w; ++i, o += ch) {
                const AxisFilter::Cell& cell = filter.cells[i];
                const float* weight = filter.weights.data() + i * filter.taps;
                const float* p = row + cell.first * ch;
                if (ch == 4) {
                    float sum[4] = {};
                    for (std::uint32_t n = 0; n < cell.count; ++n, p += 4) {
                        for (std::size_t c = 0; c < 4; ++c)
                            sum[c] += p[c] * weight[n];
                    }
                    std::copy_n(sum, 4, o);
                    continue;
                }
                for (std::uint32_t n = 0; n < cell.count; ++n, p += ch) {
                    for (std::size_t c = 0; c < ch; ++c)
                        o[c] += p[c] * weight[n];
                }
            }
            return;
        }
        const AxisFilter::Cell& cell = filter.cells[j];
        const float* weight = filter.weights.data() + j * filter.taps;
        const std::size_t values = static_cast<std::size_t>(w) * ch;
        for (std::uint32_t n = 0; n < cell.count; ++n) {
            const float* p = frame.pixels.data() + frame.index(0, cell.first + n);
            const float wn = weight[n];
            for (std::size_t v = 0; v < values; ++v)
                o[v] += p[v] * wn;
        }
    });
    return out;
}

namespace {

// The blur of an axis drawn at `length` (1/2 <= length < 1) of its size, in its own pixels. The
// bilinear samples alone pass detail of one pixel whole wherever they fall on pixel centres, and
// a shrink of any amount below 1 folds it into broad bands; this Gaussian leaves at most 12 % of
// it (stripes of one pixel come out 0.5 +/- 0.06) and keeps the blur within 0.75 of a canvas
// pixel, about the least that holds that at a length just below 1.
double shrink_sigma(double length) {
    return 0.75 / length;
}

// The canvas pixels an unturned axis of `side` source pixels reaches through canvas = scale ×
// source + shift when sampled bilinearly between pixel centres: those whose centre maps strictly
// within half a pixel beyond the outer centres.
std::pair<std::int64_t, std::uint64_t> resampled_pixels(std::uint64_t side, double scale, double shift) {
    const double ends[2] = {-0.5 * scale + shift - 0.5, (static_cast<double>(side) + 0.5) * scale + shift - 0.5};
    const std::int64_t first = saturating_floor(std::min(ends[0], ends[1])) + 1;
    const std::int64_t end = -saturating_floor(-std::max(ends[0], ends[1]));
    return {first, static_cast<std::uint64_t>(std::max<std::int64_t>(end - first, 0))};
}

}  // namespace

ShrinkPlan plan_shrink(const Affine& map, std::uint64_t width, std::uint64_t height) {
    // Each source axis is filtered by how much the map shrinks it (the length of its column):
    // halved, both axes together while both shrink below a half and one alone otherwise, and then
    // blurred while it still shrinks, so that detail finer than the canvas's pixels never aliases.
    ShrinkPlan plan{{}, map, width, height};
    Affine& m = plan.map;
    const auto length_x = [&] { return std::hypot(m[0], m[1]); };
    const auto length_y = [&] { return std::hypot(m[2], m[3]); };
    for (;;) {
        const bool x = length_x() < 0.5 && plan.width >= 2, y = length_y() < 0.5 && plan.height >= 2;
        if (!x && !y) {
            break;
        }
        plan.steps.push_back({x && y ? ShrinkStep::Kind::Half : x ? ShrinkStep::Kind::HalfX : ShrinkStep::Kind::HalfY, 0});
        if (x) plan.width = (plan.width + 1) / 2;
        if (y) plan.height = (plan.height + 1) / 2;
        for (int k = 0; k < 4; ++k) {
            if (k < 2 ? x : y) m[k] *= 2.0;
        }
    }
    // An unturned axis is blurred and sampled in one filter at the canvas's pixels only, the same
    // filter at every shift; a turned map blurs the source and samples it as it is drawn.
    const bool turned = m[1] != 0.0 || m[2] != 0.0;
    for (const bool x : {true, false}) {
        const double length = x ? length_x() : length_y();
        std::uint64_t& side = x ? plan.width : plan.height;
        if (!(length >= 0.5 && length < 1.0) || side < 2) {
            continue;
        }
        double& scale = m[x ? 0 : 3];
        double& shift = m[x ? 4 : 5];
        if (turned || !(std::fabs(shift) < 0x1p50)) {
            plan.steps.push_back({x ? ShrinkStep::Kind::BlurX : ShrinkStep::Kind::BlurY, shrink_sigma(length)});
            continue;
        }
        const auto [first, count] = resampled_pixels(side, scale, shift);
        plan.steps.push_back(
            {x ? ShrinkStep::Kind::ResampleX : ShrinkStep::Kind::ResampleY, shrink_sigma(length), scale, shift, first, count});
        scale = 1.0;
        shift = static_cast<double>(first);
        side = count;
    }
    return plan;
}

LinearFrame pad_frame(const LinearFrame& frame, std::uint64_t n) {
    // Every value is written here, so recycled storage serves as well as zeros.
    LinearFrame out =
        raster_core::convert::frame_to_overwrite(frame.width + 2 * n, frame.height + 2 * n, frame.channels);
    const std::size_t row = static_cast<std::size_t>(frame.width * frame.channels);
    const std::size_t out_row = static_cast<std::size_t>(out.width * out.channels);
    const std::size_t border = static_cast<std::size_t>(n * frame.channels);
    for_rows(out.height, [&](std::uint64_t y) {
        float* o = out.pixels.data() + y * out_row;
        if (y < n || y >= n + frame.height) {
            std::fill_n(o, out_row, 0.0f);
            return;
        }
        std::fill_n(o, border, 0.0f);
        std::copy_n(frame.pixels.data() + (y - n) * row, row, o + border);
        std::fill_n(o + border + row, border, 0.0f);
    });
    return out;
}

namespace {

// Row j of a four-channel frame resampled along y by fy's cell j into `row`, then along x by fx's
// cells into `out`: the two resample steps in one pass, the source read once and nothing of the
// size between them made.
[[gnu::always_inline]] inline void resample_row_body(const LinearFrame& frame, const AxisFilter& fx,
                                                     const AxisFilter& fy, std::uint64_t j, float* __restrict row,
                                                     float* __restrict out) {
    const std::size_t values = static_cast<std::size_t>(frame.width) * 4;
    const AxisFilter::Cell& down = fy.cells[j];
    const float* wy = fy.weights.data() + j * fy.taps;
    if (down.count == 0) {
        std::fill_n(out, fx.cells.size() * 4, 0.0f);
        return;
    }
    const float* __restrict p = frame.pixels.data() + frame.index(0, down.first);
    for (std::size_t v = 0; v < values; ++v)
        row[v] = p[v] * wy[0];
    for (std::uint32_t n = 1; n < down.count; ++n) {
        p = frame.pixels.data() + frame.index(0, down.first + n);
        const float wn = wy[n];
        for (std::size_t v = 0; v < values; ++v)
            row[v] += p[v] * wn;
    }
    for (std::size_t i = 0; i < fx.cells.size(); ++i, out += 4) {
        const AxisFilter::Cell& across = fx.cells[i];
        const float* wx = fx.weights.data() + i * fx.taps;
        const float* q = row + across.first * 4;
        float sum[4] = {};
        for (std::uint32_t n = 0; n < across.count; ++n, q += 4) {
            for (std::size_t c = 0; c < 4; ++c)
                sum[c] += q[c] * wx[n];
        }
        std::copy_n(sum, 4, out);
    }
}

void resample_row(const LinearFrame& frame, const AxisFilter& fx, const AxisFilter& fy, std::uint64_t j, float* row,
                  float* out) {
    resample_row_body(frame, fx, fy, j, row, out);
}

[[gnu::target("avx2")]] void resample_row_avx2(const LinearFrame& frame, const AxisFilter& fx, const AxisFilter& fy,
                                               std::uint64_t j, float* row, float* out) {
    resample_row_body(frame, fx, fy, j, row, out);
}

// A four-channel frame resampled along x by fx and along y by fy.
LinearFrame resample_both(const LinearFrame& frame, const AxisFilter& fx, const AxisFilter& fy) {
    const std::uint64_t w = fx.cells.size(), h = fy.cells.size();
    // Every value is written here, so recycled storage serves as well as zeros.
    LinearFrame out = raster_core::convert::frame_to_overwrite(w, h, 4);
    const auto row = common::has_avx2() ? &resample_row_avx2 : &resample_row;
    tbb::parallel_for(tbb::blocked_range<std::uint64_t>(0, h), [&](const tbb::blocked_range<std::uint64_t>& rows) {
        std::vector<float> between(static_cast<std::size_t>(frame.width) * 4);
        for (std::uint64_t j = rows.begin(); j != rows.end(); ++j)
            row(frame, fx, fy, j, between.data(), out.pixels.data() + out.index(0, j));
    });
    return out;
}

// The canvas of width × height with the frame drawn into it, or with `part` only the box of it
// the frame can reach (its other pixels being transparent), each of its pixels worked out as the
// whole canvas's pixel at the same place is.
CanvasPart place(SharedFrame frame, std::uint64_t width, std::uint64_t height, const Affine& map, float opacity,
                 bool runs, bool part) {
    const auto transparent_canvas = [&] {
        return part ? CanvasPart{share(LinearFrame::zeroed(0, 0, 4)), 0, 0}
                    : CanvasPart{share(LinearFrame::zeroed(width, height, 4)), 0, 0};
    };
    double det = determinant(map);
    if (!frame || frame->width == 0 || frame->height == 0 || frame->channels != 4 || !frame->consistent() ||
        width == 0 || height == 0 || !(opacity > 0.0f) || !std::isfinite(det) || std::fabs(det) < 1e-12) {
        return transparent_canvas();
    }
    // Reduced copies live only for this call; the caller's frame is never changed.
    const ShrinkPlan shrink = plan_shrink(map, frame->width, frame->height);
    const Affine& m = shrink.map;
    LinearFrame reduced;
    const LinearFrame* src = frame.get();
    for (std::size_t k = 0; k < shrink.steps.size(); ++k) {
        using Kind = ShrinkStep::Kind;
        const ShrinkStep& step = shrink.steps[k];
        if (step.kind == Kind::ResampleX && k + 1 < shrink.steps.size() && shrink.steps[k + 1].kind == Kind::ResampleY) {
            reduced = resample_both(*src, step_filter(step, src->width), step_filter(shrink.steps[k + 1], src->height));
            src = &reduced;
            ++k;
            continue;
        }
        switch (step.kind) {
            case Kind::Half: reduced = half_size(*src); break;
            case Kind::HalfX: reduced = half_along(*src, true); break;
            case Kind::HalfY: reduced = half_along(*src, false); break;
            case Kind::BlurX:
            case Kind::ResampleX: reduced = filter_along(*src, true, step_filter(step, src->width)); break;
            case Kind::BlurY:
            case Kind::ResampleY: reduced = filter_along(*src, false, step_filter(step, src->height)); break;
        }
        src = &reduced;
    }
    // Sampled from a reduced copy, a frame handed over by its sole holder is let go before the
    // canvas is made.
    if (src != frame.get()) {
        frame.reset();
    }
    det = determinant(m);
    const double l = 1.0 / det;
    const Affine inv{m[3] * l, -m[1] * l, -m[2] * l, m[0] * l, (m[2] * m[5] - m[3] * m[4]) * l,
                     (m[1] * m[4] - m[0] * m[5]) * l};
    const std::int64_t sw = static_cast<std::int64_t>(src->width);
    const std::int64_t sh = static_cast<std::int64_t>(src->height);
    const Box box = reach(m, static_cast<double>(sw), static_cast<double>(sh), width, height);
    if (box.x0 >= box.x1 || box.y0 >= box.y1) {
        return transparent_canvas();
    }
    // What is made: the whole canvas, or the box alone, its row y0 the canvas's row box.y0.
    const Box made = part ? box : Box{0, width, 0, height};
    const std::uint64_t made_width = made.x1 - made.x0;
    const std::size_t made_row = static_cast<std::size_t>(made_width) * 4;
    const auto in_made = [&](LinearFrame&& canvas) { return CanvasPart{share(std::move(canvas)), made.x0, made.y0}; };
    const bool nearest = m[0] == 1.0 && m[1] == 0.0 && m[2] == 0.0 && m[3] == 1.0 && is_whole(m[4]) && is_whole(m[5]);
    const float* pixels = src->pixels.data();
    // A whole-pixel shift within 2^50 maps canvas pixel (x, y) to exactly source pixel (x - tx, y - ty),
    // so each row is one run of multiplied source values: no sampling position is worked out per pixel.
    if (runs && nearest && std::fabs(m[4]) < 0x1p50 && std::fabs(m[5]) < 0x1p50) {
        const auto tx = static_cast<std::int64_t>(m[4]);
        const auto ty = static_cast<std::int64_t>(m[5]);
        const auto x0 = std::max<std::int64_t>(static_cast<std::int64_t>(box.x0), tx);
        const auto x1 = std::min<std::int64_t>(static_cast<std::int64_t>(box.x1), tx + sw);
        if (x0 >= x1) {
            return transparent_canvas();
        }
        // Unmoved, the caller's own frame (not a reduced copy), onto a whole canvas of its size.
        const bool whole = !part && tx == 0 && ty == 0 && src == frame.get() && frame->width == width &&
                           frame->height == height;
        // A value times 1 is that value bit for bit unless it is NaN (a signalling one comes out
        // quiet), so a frame drawn unmoved at full opacity onto a canvas of its size is that canvas.
        // It is given back only when plain opaque, and noted so: compositing it next need not
        // read it again to learn that.
        if (whole && opacity == 1.0f &&
            (raster_core::convert::known_plain_opaque(frame) || every_row_plain_opaque(*frame))) {
            raster_core::convert::note_plain_opaque(frame, true);
            return {frame, 0, 0};
        }
        const std::size_t lead = static_cast<std::size_t>(x0 - static_cast<std::int64_t>(made.x0)) * 4;
        const std::size_t run = static_cast<std::size_t>(x1 - x0) * 4;
        // Unmoved onto a canvas of its size, every value is read only to write the same place: a
        // frame no one else holds is drawn in its own storage.
        // So is the reduced copy of a shrunk frame, which is this call's own.
        const bool in_place = whole && frame.use_count() == 1;
        const bool reduced_in_place = !part && tx == 0 && ty == 0 && src == &reduced && reduced.width == width &&
                                      reduced.height == height;
        // Every value is written here, so recycled storage serves as well as zeros.
        LinearFrame canvas;
        if (reduced_in_place)
            canvas = std::move(reduced);
        float* const out =
            in_place           ? make_mut(frame).pixels.data()
            : reduced_in_place ? canvas.pixels.data()
                               : (canvas = raster_core::convert::frame_to_overwrite(made_width, made.y1 - made.y0, 4))
                                     .pixels.data();
        for_rows(made.y0, made.y1, [&](std::uint64_t y) {
            float* o = out + (y - made.y0) * made_row;
            const std::int64_t j = static_cast<std::int64_t>(y) - ty;
            if (y < box.y0 || y >= box.y1 || j < 0 || j >= sh) {
                std::fill_n(o, made_row, 0.0f);
                return;
            }
            std::fill_n(o, lead, 0.0f);
            const float* p = pixels + (j * sw + (x0 - tx)) * 4;
            for (std::size_t k = 0; k < run; ++k) {
                o[lead + k] = p[k] * opacity;
            }
            std::fill_n(o + lead + run, made_row - lead - run, 0.0f);
        });
        return in_place ? CanvasPart{frame, 0, 0} : in_made(std::move(canvas));
    }
    // Every row is cleared before it is drawn, so recycled storage serves as well as zeros.
    LinearFrame out = raster_core::convert::frame_to_overwrite(made_width, made.y1 - made.y0, 4);
    const auto at = [&](std::int64_t i, std::int64_t j) -> const float* {
        return i >= 0 && j >= 0 && i < sw && j < sh ? pixels + (j * sw + i) * 4 : nullptr;
    };
    for_rows(made.y0, made.y1, [&](std::uint64_t y) {
        float* o = out.pixels.data() + (y - made.y0) * made_row;
        std::fill_n(o, made_row, 0.0f);
        if (y < box.y0 || y >= box.y1) {
            return;
        }
        o += (box.x0 - made.x0) * 4;
        const double cy = static_cast<double>(y) + 0.5;
        for (std::uint64_t x = box.x0; x < box.x1; ++x, o += 4) {
            const double cx = static_cast<double>(x) + 0.5;
            const double sx = inv[0] * cx + inv[2] * cy + inv[4];
            const double sy = inv[1] * cx + inv[3] * cy + inv[5];
            if (nearest) {
                if (const float* p = at(saturating_floor(sx), saturating_floor(sy))) {
                    for (int c = 0; c < 4; ++c) {
                        o[c] = p[c] * opacity;
                    }
                }
                continue;
            }
            const std::int64_t i = saturating_floor(sx - 0.5);
            const std::int64_t j = saturating_floor(sy - 0.5);
            if (i < -1 || j < -1 || i >= sw || j >= sh) {
                continue;
            }
            const float fx = static_cast<float>((sx - 0.5) - static_cast<double>(i));
            const float fy = static_cast<float>((sy - 0.5) - static_cast<double>(j));
            static constexpr float kNone[4] = {0, 0, 0, 0};
            const float *p00, *p10, *p01, *p11;
            if (i >= 0 && j >= 0 && i + 1 < sw && j + 1 < sh) {
                p00 = pixels + (j * sw + i) * 4;
                p10 = p00 + 4;
                p01 = p00 + sw * 4;
                p11 = p01 + 4;
            } else {
                const auto or_none = [](const float* p) { return p ? p : kNone; };
                p00 = or_none(at(i, j));
                p10 = or_none(at(i + 1, j));
                p01 = or_none(at(i, j + 1));
                p11 = or_none(at(i + 1, j + 1));
            }
            for (int c = 0; c < 4; ++c) {
                const float top = p00[c] + (p10[c] - p00[c]) * fx;
                const float bottom = p01[c] + (p11[c] - p01[c]) * fx;
                o[c] = (top + (bottom - top) * fy) * opacity;
            }
        }
    });
    return in_made(std::move(out));
}

}  // namespace

SharedFrame transform_into_canvas(SharedFrame frame, std::uint64_t width, std::uint64_t height,
                                  const Affine& map, float opacity) {
    return place(std::move(frame), width, height, map, opacity, true, false).frame;
}

CanvasPart transform_into_part(SharedFrame frame, std::uint64_t width, std::uint64_t height, const Affine& map,
                               float opacity) {
    return place(std::move(frame), width, height, map, opacity, true, true);
}

SharedFrame transform_into_canvas_per_pixel(const SharedFrame& frame, std::uint64_t width, std::uint64_t height,
                                            const Affine& map, float opacity) {
    return place(frame, width, height, map, opacity, false, false).frame;
}

}  // namespace compositor::frame
