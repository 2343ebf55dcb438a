#include "raster-core/convert/srgb.h"

#include <algorithm>
#include <cmath>

#include "common/fatal.h"

namespace raster_core::convert {

namespace {

// The integer part of value × 255 + 0.5 within 0..255; NaN gives 0.
uint8_t unit_byte(float value) {
    const float v = value * 255.0f + 0.5f;
    if (!(v > 0.0f)) {
        return 0;
    }
    return static_cast<uint8_t>(std::min(v, 255.0f));
}

// Clamped to 0..1 with NaN as 0.
float unit(float value) {
    return value > 0.0f ? std::min(value, 1.0f) : 0.0f;
}

}  // namespace

float srgb_to_linear(float c) {
    return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f);
}

const std::array<float, 256>& srgb_to_linear_table() {
    static const std::array<float, 256> table = [] {
        std::array<float, 256> t{};
        for (int i = 0; i < 256; ++i) {
            t[static_cast<size_t>(i)] = srgb_to_linear(static_cast<float>(i) / 255.0f);
        }
        return t;
    }();
    return table;
}

std::vector<uint8_t> to_bgra8(const frame::LinearFrame& frame) {
    const size_t channels = static_cast<size_t>(frame.channels);
    if (channels == 0) {
        common::fatal("a frame has at least one channel");
    }
    const size_t pixels = frame.pixels.size() / channels;
    std::vector<uint8_t> out(pixels * 4);
    for (size_t p = 0; p < pixels; ++p) {
        const float* s = &frame.pixels[p * channels];
        uint8_t* d = &out[p * 4];
        if (channels < 4) {
            const uint8_t v = unit_byte(unit(s[channels - 1]));
            d[0] = d[1] = d[2] = v;
            d[3] = 255;
            continue;
        }
        const float a = unit(s[channels - 1]);
        if (a <= 0.0f) {
            d[0] = d[1] = d[2] = 0;
        } else {
            for (int c = 0; c < 3; ++c) {
                const float v = unit(s[c] / a);
                const float e = v <= 0.0031308f ? 12.92f * v : 1.055f * std::pow(v, 0.41666666f) - 0.055f;
                d[2 - c] = unit_byte(e);
            }
        }
        d[3] = unit_byte(a);
    }
    return out;
}

}  // namespace raster_core::convert
