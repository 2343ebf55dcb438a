#include "compositor/frame/compose.h"

#include <algorithm>
#include <cmath>
#include <span>
#include <vector>

#include "compositor/frame/rows.h"
#include "raster-core/blend/blend.h"
#include "raster-core/convert/frame_recycling.h"

namespace compositor::frame {
namespace {

bool same_size(const LinearFrame& a, const LinearFrame& b) {
    return a.width == b.width && a.height == b.height;
}

std::size_t row_values(const LinearFrame& f) {
    return static_cast<std::size_t>(f.width * f.channels);
}

std::span<float> row_of(LinearFrame& f, std::uint64_t y) {
    return {f.pixels.data() + y * row_values(f), row_values(f)};
}

std::span<const float> row_of(const LinearFrame& f, std::uint64_t y) {
    return {f.pixels.data() + y * row_values(f), row_values(f)};
}

// One pass per mode so the row loop has no branch on the mode.
template <MatteMode M>
void matte_row(std::span<float> out, std::size_t out_ch, std::span<const float> matte, std::size_t matte_ch) {
    const std::size_t n = std::min(out.size() / out_ch, matte.size() / matte_ch);
    for (std::size_t x = 0; x < n; ++x) {
        const float* m = matte.data() + x * matte_ch;
        float k;
        if constexpr (M == MatteMode::Alpha || M == MatteMode::AlphaInverted) {
            k = m[matte_ch - 1];
        } else {
            k = matte_ch >= 3 ? 0.2126f * m[0] + 0.7152f * m[1] + 0.0722f * m[2] : m[0];
        }
        if constexpr (M == MatteMode::AlphaInverted || M == MatteMode::LumaInverted) {
            k = 1.0f - k;
        }
        k = std::clamp(k, 0.0f, 1.0f);
        float* p = out.data() + x * out_ch;
        for (std::size_t c = 0; c < out_ch; ++c) {
            p[c] *= k;
        }
    }
}

}  // namespace

void blend_onto(SharedFrame& result, const LinearFrame& layer, BlendMode mode) {
    if (!same_size(*result, layer) || result->channels != 4 || layer.channels != 4 ||
        !result->consistent() || !layer.consistent()) {
        return;
    }
    LinearFrame& out = make_mut(result);
    for_rows(out.height, [&](std::uint64_t y) {
        raster_core::blend::composite_row(mode, row_of(out, y), row_of(layer, y), static_cast<std::int32_t>(y));
    });
}

void blend_onto(SharedFrame& result, SharedFrame layer, BlendMode mode) {
    if (!layer) {
        return;
    }
    if (result.use_count() == 1 || layer.use_count() != 1 || !same_size(*result, *layer) || result->channels != 4 ||
        layer->channels != 4 || !result->consistent() || !layer->consistent()) {
        blend_onto(result, *layer, mode);
        return;
    }
    // The result's copy would be made only to be changed: each of its rows is composited in a
    // row of scratch and written over the layer's row instead.
    LinearFrame& out = make_mut(layer);
    const LinearFrame& base = *result;
    for_rows(out.height, [&](std::uint64_t y) {
        const std::span<const float> base_row = row_of(base, y);
        const std::span<float> layer_row = row_of(out, y);
        thread_local std::vector<float> row;
        row.assign(base_row.begin(), base_row.end());
        raster_core::blend::composite_row(mode, row, layer_row, static_cast<std::int32_t>(y));
        std::copy(row.begin(), row.end(), layer_row.begin());
    });
    result = std::move(layer);
}

SharedFrame blend_onto_filled(SharedFrame layer, std::uint64_t width, std::uint64_t height,
                              const std::array<float, 4>& colour, BlendMode mode) {
    if (!layer || layer->width != width || layer->height != height || layer->channels != 4 || !layer->consistent()) {
        return filled(width, height, colour);
    }
    // Source-over onto a finite colour gives an opaque layer pixel back bit for bit (its values
    // times 1, plus a zero) unless a value is NaN or -0; a row of only such pixels stays as it is.
    const bool opaque_rows_stay = (mode == BlendMode::Normal || mode == BlendMode::PassThrough) &&
                                  std::all_of(colour.begin(), colour.end(), [](float v) { return std::isfinite(v); });
    // A layer someone else holds too (a cached picture drawn as it is) would be copied before
    // its first row is changed; when no row changes, it is the result as it stands.
    if (opaque_rows_stay &&
        (raster_core::convert::known_plain_opaque(layer) ||
         (layer.use_count() > 1 && every_row_plain_opaque(*layer)))) {
        return layer;
    }
    LinearFrame& out = make_mut(layer);
    const std::size_t n = row_values(out);
    // A row of the filled frame: zeros (never -0) for a colour equal to transparency, as filled makes.
    std::vector<float> filled_row(n, 0.0f);
    if (colour != std::array<float, 4>{}) {
        for (std::size_t i = 0; i < n; i += 4) {
            std::copy(colour.begin(), colour.end(), filled_row.begin() + static_cast<std::ptrdiff_t>(i));
        }
    }
    for_rows(out.height, [&](std::uint64_t y) {
        const std::span<float> layer_row = row_of(out, y);
        if (opaque_rows_stay && plain_opaque_row(layer_row)) {
            return;
        }
        // The filled row, composited with the same formula blend_onto uses.
        thread_local std::vector<float> row;
        row.assign(filled_row.begin(), filled_row.end());
        raster_core::blend::composite_row(mode, row, layer_row, static_cast<std::int32_t>(y));
        std::copy(row.begin(), row.end(), layer_row.begin());
    });
    return layer;
}

void apply_matte(SharedFrame& frame, const LinearFrame& matte, MatteMode mode) {
    if (!same_size(*frame, matte) || !frame->consistent() || !matte.consistent()) {
        return;
    }
    LinearFrame& out = make_mut(frame);
    const std::size_t out_ch = static_cast<std::size_t>(out.channels);
    const std::size_t matte_ch = static_cast<std::size_t>(matte.channels);
    for_rows(out.height, [&](std::uint64_t y) {
        const auto o = row_of(out, y);
        const auto m = row_of(matte, y);
        switch (mode) {
            case MatteMode::Alpha:
                return matte_row<MatteMode::Alpha>(o, out_ch, m, matte_ch);
            case MatteMode::AlphaInverted:
                return matte_row<MatteMode::AlphaInverted>(o, out_ch, m, matte_ch);
            case MatteMode::Luma:
                return matte_row<MatteMode::Luma>(o, out_ch, m, matte_ch);
            case MatteMode::LumaInverted:
                return matte_row<MatteMode::LumaInverted>(o, out_ch, m, matte_ch);
        }
    });
}

void multiply_by_coverage(SharedFrame& frame, const LinearFrame& coverage) {
    if (!same_size(*frame, coverage) || !frame->consistent() || !coverage.consistent()) {
        return;
    }
    LinearFrame& out = make_mut(frame);
    const std::size_t ch = static_cast<std::size_t>(out.channels);
    const std::size_t cov_ch = static_cast<std::size_t>(coverage.channels);
    for_rows(out.height, [&](std::uint64_t y) {
        float* p = row_of(out, y).data();
        const float* c = row_of(coverage, y).data() + (cov_ch - 1);
        for (std::uint64_t x = 0; x < out.width; ++x, p += ch, c += cov_ch) {
            const float k = *c;
            for (std::size_t i = 0; i < ch; ++i) {
                p[i] *= k;
            }
        }
    });
}

SharedFrame mix_adjustment(const LinearFrame& base, const LinearFrame& processed, const LinearFrame* coverage,
                           float opacity) {
    if (base.pixels.size() != processed.pixels.size() || !base.consistent()) {
        return share(copy_of(base));
    }
    // Every value is written below, so recycled storage serves as well as zeros.
    LinearFrame out = raster_core::convert::frame_to_overwrite(base.width, base.height, base.channels);
    const std::size_t ch = static_cast<std::size_t>(base.channels);
    for_rows(base.height, [&](std::uint64_t y) {
        const std::size_t start = static_cast<std::size_t>(y * base.width * ch);
        float* o = out.pixels.data() + start;
        const float* b = base.pixels.data() + start;
        const float* p = processed.pixels.data() + start;
        for (std::uint64_t x = 0; x < base.width; ++x) {
            float w = 1.0f;
            if (coverage != nullptr) {
                // Addressed with the coverage's own width and channels; past its values it is 0.
                const std::uint64_t at = (y * coverage->width + x) * coverage->channels + coverage->channels - 1;
                w = x < coverage->width && at < coverage->pixels.size() ? coverage->pixels[at] : 0.0f;
            }
            w *= opacity;
            for (std::size_t c = 0; c < ch; ++c) {
                const std::size_t i = x * ch + c;
                o[i] = b[i] + (p[i] - b[i]) * w;
            }
        }
    });
    return share(std::move(out));
}

void accumulate_weighted(LinearFrame& accumulator, const LinearFrame& frame, float weight) {
    if (accumulator.pixels.size() != frame.pixels.size()) {
        return;
    }
    const std::uint64_t n = accumulator.pixels.size();
    constexpr std::uint64_t kPiece = 1 << 16;
    float* acc = accumulator.pixels.data();
    const float* f = frame.pixels.data();
    for_rows((n + kPiece - 1) / kPiece, [&](std::uint64_t piece) {
        const std::uint64_t end = std::min(n, (piece + 1) * kPiece);
        for (std::uint64_t i = piece * kPiece; i < end; ++i) {
            acc[i] += f[i] * weight;
        }
    });
}

}  // namespace compositor::frame
