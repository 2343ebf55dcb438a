/*
 * Applies one of a fixed set of colour styles to a single colour. A style first shifts or
 * stretches the channels, then in most cases moves them toward or away from the input's luma with
 * saturate. Results may leave 0..1 on the way and are clamped once at the end.
 */
#include "tavel_app/render/looks/color_look.h"

#include <algorithm>

namespace tavel_app::render::looks {
namespace {

// Scales the distance to l: k below 1 mutes the colour, above 1 strengthens it, and 1 would leave
// it alone.
void saturate(Rgb& c, float l, float k) {
    for (float& v : c) {
        v = (v - l) * k + l;
    }
}

}  // namespace

Rgb apply_look_to_color(ColorLook look, const Rgb& color) {
    const float r = color[0];
    const float g = color[1];
    const float b = color[2];
    // Every look that uses the luma uses the input's.
    const float l = 0.2126f * r + 0.7152f * g + 0.0722f * b;
    // Starts as the input, so None or a number without a case goes straight to the final clamp.
    Rgb c = color;
    switch (look) {
        case ColorLook::None:
            break;
        case ColorLook::Warm:
            c = {1.06f * r + 0.02f, 1.01f * g, 0.9f * b};
            saturate(c, l, 1.08f);
            break;
        case ColorLook::Cool:
            c = {0.92f * r, g, 1.08f * b + 0.02f};
            saturate(c, l, 0.95f);
            break;
        case ColorLook::Film:
            for (float& v : c) {
                v = (0.92f * v + 0.05f - 0.5f) * 0.92f + 0.5f;
            }
            saturate(c, l, 0.82f);
            break;
        case ColorLook::Blockbuster: {
            // Runs from -1 for black through 0 at mid luma to 1 for white. A grey of 0.2 gives d =
            // -0.6 and becomes about (0.176, 0.218, 0.242), tinted toward blue.
            const float d = std::clamp(2.0f * l - 1.0f, -1.0f, 1.0f);
            if (d < 0.0f) {
                c = {r + 0.04f * d, g - 0.03f * d, b - 0.07f * d};
            } else {
                c = {r + 0.07f * d, g + 0.02f * d, b - 0.06f * d};
            }
            saturate(c, l, 1.1f);
            break;
        }
        case ColorLook::Faded:
            for (float& v : c) {
                v = 0.82f * v + 0.1f;
            }
            saturate(c, l, 0.75f);
            break;
        case ColorLook::Noir: {
            // Contrast turns around 0.5: luma 0.7 becomes 0.75, and luma below 0.1 ends at 0 after
            // the clamp.
            const float grey = (l - 0.5f) * 1.25f + 0.5f;
            c = {grey, grey, grey};
            break;
        }
        case ColorLook::Vivid:
            for (float& v : c) {
                v = (v - 0.5f) * 1.12f + 0.5f;
            }
            saturate(c, l, 1.4f);
            break;
        case ColorLook::Vintage:
            c = {1.04f * r + 0.04f, 0.98f * g + 0.03f, 0.85f * b + 0.05f};
            saturate(c, l, 0.7f);
            for (float& v : c) {
                v = 0.9f * v + 0.04f;
            }
            break;
    }
    for (float& v : c) {
        v = std::clamp(v, 0.0f, 1.0f);
    }
    return c;
}

}  // namespace tavel_app::render::looks
