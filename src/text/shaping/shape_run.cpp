/*
 * Turns one itemized run and its text style into glyphs, kept together with the settings they were
 * shaped with. The style first yields the effective size and baseline offset, then the feature
 * list and the face, and these feed shape_glyphs; a spacing pass over the result follows when
 * kerning is off. The font must be settled before the scale is computed, because variations
 * rebuild its metrics.
 */
#include <algorithm>
#include <bit>

#include "text/shaping/shaping.h"

namespace text::shaping {
namespace {

using model::make_tag;

FontFeature whole(std::string_view tag, uint32_t value) {
    return {make_tag(tag), value, 0, 0xFFFFFFFF};
}

uint32_t big_endian_tag(uint32_t tag) {
    return fonts::to_hb_tag(tag);
}

}  // namespace

ShapedRun shape_run(std::string_view text, const ItemizedRun& run, const model::TextStyle& style,
                    const SmallCapsProbe& probe) {
    const FontRef& base = run.font;
    ShapedRun out;
    out.start = run.start;
    out.end = run.end;
    out.span = run.span;
    out.level = run.level;

    float size = std::clamp(style.size, 0.1f, 10000.f);
    float offset = -style.baseline_shift;
    // The offset uses the full size, so it is computed before the size shrinks. Negative moves up,
    // as vertical_offset is positive downwards.
    if (style.vertical_position == 1) {
        offset = -style.baseline_shift - base->superscript_offset * size;
        size *= base->superscript_size;
    } else if (style.vertical_position == 2) {
        offset = base->subscript_offset * size - style.baseline_shift;
        size *= base->subscript_size;
    }
    // Heights of 500 and 700 give 0.714, while 300 and 700 are lifted to 0.6; the max keeps a zero
    // cap height from dividing.
    if (run.synthetic_small_caps)
        size *= std::clamp(base->x_height / std::max(base->cap_height, 1.f), 0.6f, 0.85f);

    auto found = probe.find({base->font_data_id, base->face_index});
    bool real_small_caps = found != probe.end() && found->second;

    std::vector<FontFeature> features;
    if (style.kerning_off)
        features.push_back(whole("kern", 0));
    if (style.ligatures == 0) {
        features.push_back(whole("liga", 0));
        features.push_back(whole("clig", 0));
    }
    if (real_small_caps && style.caps == 3) {
        features.push_back(whole("smcp", 1));
        features.push_back(whole("c2sc", 1));
    } else if (real_small_caps && style.caps == 2) {
        features.push_back(whole("smcp", 1));
    }
    for (const auto& f : style.features)
        features.push_back({f.tag, f.value, 0, 0xFFFFFFFF});

    FontRef font = base;
    FaceRef face = base->face;
    if (!style.variations.empty()) {
        auto coordinates = base->face->normalized_coordinates(style.variations);
        face = base->face->at_coordinates(std::move(coordinates));
        uint64_t id = base->font_data_id;
        for (const auto& v : style.variations) {
            // The value's bits fill the upper half and the tag the lower; the rotation makes the
            // id depend on the order of the settings.
            uint64_t word = uint64_t(std::bit_cast<uint32_t>(v.value)) << 32 | big_endian_tag(v.tag);
            id = std::rotl(id, 13) ^ word;
        }
        font = fonts::build_font_metrics(face, id, base->face_index, base->family_name, base->embolden,
                                         base->skew);
    }

    ShapingParams params;
    params.features = std::move(features);
    params.locale = style.locale;
    params.script = run.script;
    params.scale = size / font->units_per_em;
    params.horizontal_scale = std::clamp(style.horizontal_scale, 0.1f, 10.f);
    // Based on the style's size, so raised or small-caps text keeps full-size tracking: 20, 100
    // and 1.5 give 3 pixels.
    params.tracking = style.size * style.tracking / 1000.f * params.horizontal_scale;
    params.upper_case = style.caps == 1 || run.synthetic_small_caps ? 1 : 0;

    out.glyphs = shape_glyphs(text, run.start, run.end, face, params, run.level, size);

    if (style.kerning_off) {
        float k = params.scale * params.horizontal_scale;
        for (size_t i = 0; i + 1 < out.glyphs.size(); ++i) {
            auto& g = out.glyphs[i];
            const auto& h = out.glyphs[i + 1];
            if (g.cluster == h.cluster)
                continue;
            auto eg = face->ink_extents(g.glyph);
            auto eh = face->ink_extents(h.glyph);
            if (!eg || !eh || eg->width <= 0 || eh->width <= 0)
                continue;
            // Half the distance to a gap of 0.06 size is corrected, within limits: at size 40,
            // touching ink gives 2.4 * 0.5 = 1.2 pixels.
            float gap = g.advance - (eg->x_bearing + eg->width) * k + eh->x_bearing * k;
            g.advance += std::clamp((0.06f * size - gap) * 0.5f, -0.08f * size, 0.04f * size);
        }
    }

    out.face = std::move(face);
    out.params = std::move(params);
    out.font = std::move(font);
    out.size = size;
    out.vertical_offset = offset;
    // Read through out.params because params has been moved from.
    out.horizontal_scale = out.params.horizontal_scale;
    return out;
}

}  // namespace text::shaping
