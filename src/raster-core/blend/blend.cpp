#include "raster-core/blend/blend.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "common/fatal.h"

namespace raster_core::blend {
namespace {

float clamp01(float v) {
    return std::clamp(v, 0.0f, 1.0f);
}

// min and max where a not-a-number operand yields the other one (as fmin and fmax, inline).
float min_num(float a, float b) {
    const float m = a < b ? a : b;
    return std::isnan(b) ? a : m;
}

float max_num(float a, float b) {
    const float m = a > b ? a : b;
    return std::isnan(b) ? a : m;
}

float screen(float b, float s) {
    return b + s - b * s;
}

float color_burn(float b, float s) {
    if (b >= 1.0f) {
        return 1.0f;
    }
    if (s <= 0.0f) {
        return 0.0f;
    }
    return 1.0f - min_num((1.0f - b) / s, 1.0f);
}

float color_dodge(float b, float s) {
    if (b <= 0.0f) {
        return 0.0f;
    }
    if (s >= 1.0f) {
        return 1.0f;
    }
    return min_num(b / (1.0f - s), 1.0f);
}

template <BlendMode::Value M>
float blend_channel(float b, float s) {
    if constexpr (M == BlendMode::Darken) {
        return min_num(b, s);
    } else if constexpr (M == BlendMode::Multiply) {
        return b * s;
    } else if constexpr (M == BlendMode::ColorBurn) {
        return color_burn(b, s);
    } else if constexpr (M == BlendMode::LinearBurn) {
        return max_num(b + s - 1.0f, 0.0f);
    } else if constexpr (M == BlendMode::Lighten) {
        return max_num(b, s);
    } else if constexpr (M == BlendMode::Screen) {
        return screen(b, s);
    } else if constexpr (M == BlendMode::ColorDodge) {
        return color_dodge(b, s);
    } else if constexpr (M == BlendMode::LinearDodge) {
        return b + s;
    } else if constexpr (M == BlendMode::Overlay) {
        return b <= 0.5f ? 2.0f * b * s : screen(s, 2.0f * b - 1.0f);
    } else if constexpr (M == BlendMode::SoftLight) {
        if (s <= 0.5f) {
            return 2.0f * b * s + b * b * (1.0f - 2.0f * s);
        }
        return 2.0f * b * (1.0f - s) + std::sqrt(b) * (2.0f * s - 1.0f);
    } else if constexpr (M == BlendMode::HardLight) {
        return s <= 0.5f ? b * (2.0f * s) : screen(b, 2.0f * s - 1.0f);
    } else if constexpr (M == BlendMode::VividLight) {
        return s <= 0.5f ? color_burn(b, 2.0f * s) : color_dodge(b, 2.0f * (s - 0.5f));
    } else if constexpr (M == BlendMode::LinearLight) {
        return clamp01(b + 2.0f * s - 1.0f);
    } else if constexpr (M == BlendMode::PinLight) {
        return s <= 0.5f ? min_num(b, 2.0f * s) : max_num(b, 2.0f * s - 1.0f);
    } else if constexpr (M == BlendMode::HardMix) {
        return b + s >= 1.0f ? 1.0f : 0.0f;
    } else if constexpr (M == BlendMode::Difference) {
        return std::fabs(b - s);
    } else if constexpr (M == BlendMode::Exclusion) {
        return b + s - 2.0f * b * s;
    } else if constexpr (M == BlendMode::Subtract) {
        return max_num(b - s, 0.0f);
    } else if constexpr (M == BlendMode::Divide) {
        if (s <= 0.0f) {
            return b <= 0.0f ? 0.0f : 1.0f;
        }
        return min_num(b / s, 1.0f);
    } else {
        return s;
    }
}

template <BlendMode::Value M>
Rgb blend_colors_of(Rgb b, Rgb s) {
    constexpr BlendMode mode(M);
    if constexpr (!keeps_hdr(mode)) {
        for (int i = 0; i < 3; ++i) {
            b[i] = clamp01(b[i]);
            s[i] = clamp01(s[i]);
        }
    }
    if constexpr (M == BlendMode::PassThrough || M == BlendMode::Normal || M == BlendMode::Dissolve) {
        return s;
    } else if constexpr (separable_mode(mode)) {
        return {blend_channel<M>(b[0], s[0]), blend_channel<M>(b[1], s[1]), blend_channel<M>(b[2], s[2])};
    } else if constexpr (M == BlendMode::DarkerColor) {
        return lum(s) < lum(b) ? s : b;
    } else if constexpr (M == BlendMode::LighterColor) {
        return lum(s) > lum(b) ? s : b;
    } else if constexpr (M == BlendMode::Hue) {
        return set_lum(set_sat(s, sat(b)), lum(b));
    } else if constexpr (M == BlendMode::Saturation) {
        return set_lum(set_sat(b, sat(s)), lum(b));
    } else if constexpr (M == BlendMode::Color) {
        return set_lum(s, lum(b));
    } else {
        static_assert(M == BlendMode::Luminosity);
        return set_lum(b, lum(s));
    }
}

template <BlendMode::Value M>
Rgba composite_of(const Rgba& d, const Rgba& s, std::int32_t x, std::int32_t y) {
    float as = s[3];
    if (as <= 0.0f) {
        return d;
    }
    float k = 1.0f;
    if constexpr (M == BlendMode::Dissolve) {
        if (hash01(x, y, 0x5EED) >= as) {
            return d;
        }
        k = 1.0f / as;
        as = 1.0f;
    }
    const float ab = d[3];
    if (M == BlendMode::PassThrough || M == BlendMode::Normal || M == BlendMode::Dissolve || ab <= 0.0f) {
        const float inv = 1.0f - as;
        return {s[0] * k + d[0] * inv, s[1] * k + d[1] * inv, s[2] * k + d[2] * inv, as + ab * inv};
    }
    const float as_safe = std::max(as, 1e-12f);
    const Rgb cs = {s[0] / as_safe, s[1] / as_safe, s[2] / as_safe};
    const Rgb cb = {d[0] / ab, d[1] / ab, d[2] / ab};
    const Rgb blended = blend_colors_of<M>(cb, cs);
    Rgba out;
    for (int i = 0; i < 3; ++i) {
        out[i] = (1.0f - ab) * cs[i] * as + (1.0f - as) * d[i] + as * ab * blended[i];
    }
    out[3] = as + ab - as * ab;
    return out;
}

template <BlendMode::Value M>
void composite_row_of(std::span<float> picture_row, std::span<const float> layer_row, std::int32_t y) {
    const std::size_t pixels = std::min(picture_row.size(), layer_row.size()) / 4;
    float* d = picture_row.data();
    const float* s = layer_row.data();
    for (std::size_t x = 0; x < pixels; ++x, d += 4, s += 4) {
        const Rgba out = composite_of<M>({d[0], d[1], d[2], d[3]}, {s[0], s[1], s[2], s[3]},
                                         static_cast<std::int32_t>(x), y);
        d[0] = out[0];
        d[1] = out[1];
        d[2] = out[2];
        d[3] = out[3];
    }
}

// Per-mode instances, so each row loop is compiled for its own formula.
template <std::size_t... I>
constexpr auto make_tables(std::index_sequence<I...>) {
    struct Tables {
        std::array<Rgb (*)(Rgb, Rgb), sizeof...(I)> colors;
        std::array<Rgba (*)(const Rgba&, const Rgba&, std::int32_t, std::int32_t), sizeof...(I)> pixel;
        std::array<void (*)(std::span<float>, std::span<const float>, std::int32_t), sizeof...(I)> row;
    };
    return Tables{{&blend_colors_of<static_cast<BlendMode::Value>(I)>...},
                  {&composite_of<static_cast<BlendMode::Value>(I)>...},
                  {&composite_row_of<static_cast<BlendMode::Value>(I)>...}};
}

constexpr auto kTables = make_tables(std::make_index_sequence<BlendMode::kCount>());

std::size_t table_index(BlendMode mode) {
    if (mode.number() >= BlendMode::kCount) {
        common::fatal("a blend mode is one of the 28 modes");
    }
    return mode.number();
}

}  // namespace

float lum(const Rgb& c) {
    return 0.3f * c[0] + 0.59f * c[1] + 0.11f * c[2];
}

float sat(const Rgb& c) {
    return std::max({c[0], c[1], c[2]}) - std::min({c[0], c[1], c[2]});
}

Rgb clip_color(const Rgb& c) {
    const float l = lum(c);
    const float n = std::min({c[0], c[1], c[2]});
    const float x = std::max({c[0], c[1], c[2]});
    Rgb out = c;
    if (n < 0.0f && l - n > 1e-9f) {
        for (float& v : out) {
            v = l + (v - l) * l / (l - n);
        }
    }
    if (x > 1.0f && x - l > 1e-9f) {
        for (float& v : out) {
            v = l + (v - l) * (1.0f - l) / (x - l);
        }
    }
    return out;
}

Rgb set_lum(const Rgb& c, float l) {
    const float d = l - lum(c);
    return clip_color({c[0] + d, c[1] + d, c[2] + d});
}

Rgb set_sat(const Rgb& c, float s) {
    int imax = 0;
    int imin = 0;
    for (int i = 1; i < 3; ++i) {
        if (c[i] > c[imax]) {
            imax = i;
        }
        if (c[i] < c[imin]) {
            imin = i;
        }
    }
    Rgb out = {0.0f, 0.0f, 0.0f};
    if (c[imax] > c[imin]) {
        const int imid = 3 - imax - imin;
        out[imid] = (c[imid] - c[imin]) * s / (c[imax] - c[imin]);
        out[imax] = s;
    }
    return out;
}

Rgb blend_colors(BlendMode mode, const Rgb& b, const Rgb& s) {
    return kTables.colors[table_index(mode)](b, s);
}

float hash01(std::int32_t x, std::int32_t y, std::uint32_t seed) {
    std::uint32_t h = (static_cast<std::uint32_t>(x) * 0x9E3779B1u) ^
                      (static_cast<std::uint32_t>(y) * 0x85EBCA77u) ^ (seed * 0xC2B2AE3Du);
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    h *= 0x297A2D39u;
    h ^= h >> 15;
    return static_cast<float>(h >> 8) / 16777216.0f;
}

Rgba composite_pixel(BlendMode mode, const Rgba& d, const Rgba& s, std::int32_t x, std::int32_t y) {
    return kTables.pixel[table_index(mode)](d, s, x, y);
}

void composite_row(BlendMode mode, std::span<float> picture_row, std::span<const float> layer_row,
                   std::int32_t y) {
    kTables.row[table_index(mode)](picture_row, layer_row, y);
}

}  // namespace raster_core::blend
