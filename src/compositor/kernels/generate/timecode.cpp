/*
 * Draws a time as eight seven-segment digits, with colons between the pairs, over a darkened box.
 * timecode_layout turns the settings into pixel geometry and digit values once per call, and
 * timecode_ink then tells how strongly a given point is lit. apply_timecode joins the two: inside
 * the padded box it first dims the picture, then lays the coloured ink on top.
 */
#include <algorithm>
#include <cmath>

#include "compositor/kernels/generate/generate.h"

namespace compositor::kernels::generate {
namespace {

// Bit b of an entry lights bars[b] in timecode_ink, so the two orders must change together.
constexpr std::uint8_t kSegments[10] = {63, 6, 91, 79, 102, 109, 125, 7, 127, 111};

// Coverage of the pixel centred on (x, y): 0 from half a pixel outside an edge, 0.5 on the edge, 1
// from half a pixel inside it.
float bar(float x, float y, float xa, float ya, float xb, float yb) {
    return core::clampf(std::fmin(x - xa + 0.5f, xb - x + 0.5f), 0, 1) *
           core::clampf(std::fmin(y - ya + 0.5f, yb - y + 0.5f), 0, 1);
}

// Eight digits plus three colons of half a digit's width.
float box_width(const TimecodeLayout& l) { return 8.0f * l.char_width + 1.5f * l.char_width; }

}  // namespace

TimecodeLayout timecode_layout(const effects::TimecodeSettings& s, const EffectContext& ctx) {
    TimecodeLayout l;
    // 29.97 counts as 30 frames; a rate of 0 becomes 1, which keeps the divisions by fps defined.
    const std::uint64_t fps = std::clamp<std::uint64_t>(core::round_count(std::round(s.fps)), 1, 240);
    const double t = std::isfinite(s.time) && s.time > 0 ? s.time : 0.0;
    l.height = std::fmax(static_cast<float>(static_cast<double>(s.size) * ctx.scale), 4.0f);
    l.char_width = 0.6f * l.height;
    const float w = box_width(l);
    const float px = core::to_pixel_x(ctx, s.position[0]), py = core::to_pixel_y(ctx, s.position[1]);
    l.x0 = std::round(px - w / 2.0f);
    l.y0 = std::round(py - l.height / 2.0f);
    l.color = s.color;
    // The small addend keeps a product that rounding left just below a whole frame from showing
    // the frame before.
    const std::uint64_t n = core::to_count(std::floor(static_cast<double>(fps) * t + 0.000001));
    const std::uint64_t secs = n / fps, frame = n % fps;
    // Hours wrap at 100, and frames keep their last two digits: frame 168 at 240 fps shows as 68.
    const std::uint64_t parts[4] = {(secs / 3600) % 100, (secs / 60) % 60, secs % 60, frame % 100};
    for (int i = 0; i < 4; ++i) {
        l.digits[i * 2] = static_cast<std::uint8_t>(parts[i] / 10);
        l.digits[i * 2 + 1] = static_cast<std::uint8_t>(parts[i] % 10);
    }
    return l;
}

float timecode_ink(const TimecodeLayout& l, float x, float y) {
    const float h = l.height, cw = l.char_width;
    const float th = std::fmax(0.12f * h, 1.0f);
    float u = x - l.x0, left_edge = l.x0;
    int k = 0;
    // Ending at cell 10 gives points in the right padding to the last digit, as a negative u gives
    // those in the left padding to the first.
    for (; k < 10; ++k) {
        const float width = k % 3 == 2 ? cw / 2.0f : cw;
        if (u < width) break;
        u -= width;
        left_edge += width;
    }
    if (k % 3 == 2) {
        const float mx = left_edge + cw / 4.0f;
        const float ink1 = bar(x, y, mx - th / 2, l.y0 + 0.3f * h - th / 2, mx + th / 2, l.y0 + 0.3f * h + th / 2);
        const float ink2 = bar(x, y, mx - th / 2, l.y0 + 0.7f * h - th / 2, mx + th / 2, l.y0 + 0.7f * h + th / 2);
        return std::fmax(ink1, ink2);
    }
    // Discounts the colons already passed: cell 7 has two before it and reads digit 5.
    const std::uint8_t digit = std::min<std::uint8_t>(l.digits[k - k / 3], 9);
    const float left = left_edge + 0.12f * cw, right = left + 0.76f * cw;
    const float mid = l.y0 + h / 2.0f, bottom = l.y0 + h, y0 = l.y0;
    const float bars[7][4] = {{left, y0, right, y0 + th},           {right - th, y0, right, mid},
                              {right - th, mid, right, bottom},     {left, bottom - th, right, bottom},
                              {left, mid, left + th, bottom},       {left, y0, left + th, mid},
                              {left, mid - th / 2, right, mid + th / 2}};
    float ink = 0;
    for (int b = 0; b < 7; ++b) {
        if (kSegments[digit] & (1u << b)) ink = std::fmax(ink, bar(x, y, bars[b][0], bars[b][1], bars[b][2], bars[b][3]));
    }
    return ink;
}

void apply_timecode(const effects::TimecodeSettings& s, LinearFrame& picture, const EffectContext& ctx) {
    if (core::is_empty(picture)) return;
    const TimecodeLayout l = timecode_layout(s, ctx);
    const float pad = 0.15f * l.height, w = box_width(l);
    const std::uint64_t width = picture.width;
    core::each_row(picture, [&](std::uint64_t uy, float* row) {
        const float y = static_cast<float>(uy) + 0.5f;
        if (y < l.y0 - pad || y >= l.y0 + l.height + pad) return;
        for (std::uint64_t ux = 0; ux < width; ++ux) {
            const float x = static_cast<float>(ux) + 0.5f;
            if (x < l.x0 - pad || x >= l.x0 + w + pad) continue;
            float* p = row + ux * 4;
            // Black at 60% over a premultiplied pixel: colour shrinks to 0.4 of itself, alpha
            // moves toward 1.
            constexpr float keep = 1.0f - 0.6f;
            for (int c = 0; c < 3; ++c) p[c] = p[c] * keep;
            p[3] = p[3] * keep + 0.6f;
            const float ink = timecode_ink(l, x, y);
            float top[4];
            for (int c = 0; c < 4; ++c) top[c] = l.color[c] * ink;
            for (int c = 0; c < 4; ++c) p[c] = top[c] + p[c] * (1.0f - top[3]);
        }
    });
}

}  // namespace compositor::kernels::generate
