#include <algorithm>
#include <cmath>

#include "color-core/lut/cube_lut.h"

namespace color_core::lut {
namespace {

float clamp01(float v) {
    return v >= 0.0f ? (v <= 1.0f ? v : 1.0f) : 0.0f;
}

// The lower table index of a position p in 0..size − 1, so that index + 1 always exists.
std::size_t lower_index(float p, std::uint64_t size) {
    const auto i = static_cast<std::size_t>(static_cast<std::int64_t>(p));  // p lies in 0..size − 1
    return std::min(i, static_cast<std::size_t>(size - 2));
}

}  // namespace

Rgb CubeLut::apply(const Rgb& color) const {
    const CubeLutData& d = *data_;
    Rgb t;
    for (std::size_t c = 0; c < 3; ++c) {
        const float x = std::isnan(color[c]) ? 0.0f : color[c];
        t[c] = clamp01((x - d.domain_min[c]) / (d.domain_max[c] - d.domain_min[c]));
    }
    Rgb u = t;
    if (d.shaper) {
        const std::vector<Rgb>& shaper = *d.shaper;
        const float last = static_cast<float>(d.shaper_size - 1);
        Rgb s;
        for (std::size_t c = 0; c < 3; ++c) {
            const float p = t[c] * last;
            const std::size_t i = lower_index(p, d.shaper_size);
            const float f = p - static_cast<float>(i);
            s[c] = shaper[i][c] + (shaper[i + 1][c] - shaper[i][c]) * f;
        }
        if (!d.cube) {
            return s;
        }
        const float low = d.cube_input_range[0];
        const float high = d.cube_input_range[1];
        for (std::size_t c = 0; c < 3; ++c) {
            u[c] = clamp01((s[c] - low) / (high - low));
        }
    }

    const std::vector<Rgb>& cube = *d.cube;
    const std::uint64_t n = d.cube_size;
    const float last = static_cast<float>(n - 1);
    std::array<std::size_t, 3> i;
    std::array<float, 3> f;
    for (std::size_t c = 0; c < 3; ++c) {
        const float p = u[c] * last;
        i[c] = lower_index(p, n);
        f[c] = p - static_cast<float>(i[c]);
    }
    const auto at = [&](std::size_t dr, std::size_t dg, std::size_t db) -> const Rgb& {
        return cube[((i[2] + db) * n + (i[1] + dg)) * n + (i[0] + dr)];
    };
    const float fr = f[0];
    const float fg = f[1];
    const float fb = f[2];
    // The tetrahedron of the unit cell that holds the point, picked by the order of the fractions.
    const Rgb& c000 = at(0, 0, 0);
    const Rgb& c111 = at(1, 1, 1);
    const Rgb* c1;
    const Rgb* c2;
    float w0, w1, w2, w3;
    if (fr > fg) {
        if (fg > fb) {
            c1 = &at(1, 0, 0), c2 = &at(1, 1, 0);
            w0 = 1.0f - fr, w1 = fr - fg, w2 = fg - fb, w3 = fb;
        } else if (fr > fb) {
            c1 = &at(1, 0, 0), c2 = &at(1, 0, 1);
            w0 = 1.0f - fr, w1 = fr - fb, w2 = fb - fg, w3 = fg;
        } else {
            c1 = &at(0, 0, 1), c2 = &at(1, 0, 1);
            w0 = 1.0f - fb, w1 = fb - fr, w2 = fr - fg, w3 = fg;
        }
    } else if (fb > fg) {
        c1 = &at(0, 0, 1), c2 = &at(0, 1, 1);
        w0 = 1.0f - fb, w1 = fb - fg, w2 = fg - fr, w3 = fr;
    } else if (fb > fr) {
        c1 = &at(0, 1, 0), c2 = &at(0, 1, 1);
        w0 = 1.0f - fg, w1 = fg - fb, w2 = fb - fr, w3 = fr;
    } else {
        c1 = &at(0, 1, 0), c2 = &at(1, 1, 0);
        w0 = 1.0f - fg, w1 = fg - fr, w2 = fr - fb, w3 = fb;
    }
    Rgb out;
    for (std::size_t c = 0; c < 3; ++c) {
        out[c] = w0 * c000[c] + w1 * (*c1)[c] + w2 * (*c2)[c] + w3 * c111[c];
    }
    return out;
}

std::vector<float> CubeLut::to_gpu_table() const {
    const CubeLutData& d = *data_;
    const std::size_t shaper_points = d.shaper ? d.shaper->size() : 0;
    const std::size_t cube_points = d.cube ? d.cube->size() : 0;
    std::vector<float> table;
    table.reserve(16 + 3 * (shaper_points + cube_points));
    table = {static_cast<float>(shaper_points),
             static_cast<float>(d.cube ? d.cube_size : 0),
             d.cube_input_range[0],
             d.cube_input_range[1],
             d.domain_min[0],
             d.domain_min[1],
             d.domain_min[2],
             0.0f,
             d.domain_max[0],
             d.domain_max[1],
             d.domain_max[2],
             0.0f,
             0.0f,
             0.0f,
             0.0f,
             0.0f};
    for (const auto* list : {d.shaper ? &*d.shaper : nullptr, d.cube ? &*d.cube : nullptr}) {
        if (list) {
            for (const Rgb& p : *list) {
                table.insert(table.end(), p.begin(), p.end());
            }
        }
    }
    return table;
}

}  // namespace color_core::lut
