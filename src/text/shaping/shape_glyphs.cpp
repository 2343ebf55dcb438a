#include <hb.h>

#include "text/shaping/shaping.h"
#include "text/unicode/unicode.h"

namespace text::shaping {
namespace {

constexpr int kContextCharacters = 16;

// The one cap on runs of combining marks the shaping engine sees, after the stream-safe text
// format: after every 30 non-starters in a row it is given U+E0020 (tag space), whose bytes count
// as the character before it. The engine searches back over every mark for the base a mark
// attaches to; the stream-safe format's own U+034F is a mark itself and would not end that search,
// whereas a tag character does and is then hidden with no advance. A run of thousands of marks on
// one letter so costs what the same marks in short clusters cost.
constexpr int kMaxNonStarters = 30;
constexpr std::string_view kMarkRunCut = "\xF3\xA0\x80\xA0";

bool needs_mark_cap(std::string_view text, size_t start, size_t end) {
    int run = 0;
    for (size_t i = start; i < end;) {
        char32_t c = unicode::decode(text, i, &i);
        run = unicode::combining_class(c) != 0 ? run + 1 : 0;
        if (run > kMaxNonStarters)
            return true;
    }
    return false;
}

// The engine's text for [start, end): upper-cased when asked, with the mark cap applied; `map`
// receives, for every byte of it, the paragraph offset (relative to start) of the character it
// came from.
std::string engine_text(std::string_view text, size_t start, size_t end, const ShapingParams& params,
                        std::vector<uint32_t>& map) {
    std::string out;
    bool turkic = params.upper_case && params.locale && params.locale->size() >= 2 &&
                  (params.locale->starts_with("tr") || params.locale->starts_with("az"));
    int run = 0;
    uint32_t previous = 0;
    for (size_t i = start; i < end;) {
        size_t from = i;
        char32_t c = unicode::decode(text, i, &i);
        if (unicode::combining_class(c) != 0) {
            if (++run > kMaxNonStarters) {
                out += kMarkRunCut;
                map.insert(map.end(), kMarkRunCut.size(), previous);
                run = 1;
            }
        } else {
            run = 0;
        }
        std::string mapped = !params.upper_case     ? std::string(text.substr(from, i - from))
                             : turkic && c == U'i' ? std::string("\xC4\xB0")
                                                   : unicode::full_upper(c);
        out += mapped;
        previous = uint32_t(from - start);
        map.insert(map.end(), mapped.size(), previous);
    }
    return out;
}

bool advances_nothing(char32_t c) {
    return (c >= 0x0A && c <= 0x0D) || c == 0x85 || c == 0xAD || c == 0x200B || c == 0x200C || c == 0x200D ||
           c == 0x2028 || c == 0x2029 || c == 0xFEFF;
}

size_t back_characters(std::string_view text, size_t at, int count) {
    while (count-- > 0 && at > 0) {
        --at;
        while (at > 0 && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80)
            --at;
    }
    return at;
}

size_t forward_characters(std::string_view text, size_t at, int count) {
    while (count-- > 0 && at < text.size())
        unicode::decode(text, at, &at);
    return at;
}

}  // namespace

std::vector<ShapedGlyph> shape_glyphs(std::string_view text, uint64_t start, uint64_t end,
                                      const FaceRef& face, const ShapingParams& params, uint8_t level,
                                      float size) {
    std::vector<ShapedGlyph> out;
    if (start >= end || end > text.size() || !face)
        return out;

    hb_buffer_t* buffer = hb_buffer_create();
    // Engine byte of the range -> paragraph byte (relative to start), when the engine's text is
    // not the paragraph's own.
    std::vector<uint32_t> map;
    size_t context_start = start, item_offset = 0;
    if (params.upper_case) {
        // Upper-cased text is shaped without context.
        std::string upper = engine_text(text, start, end, params, map);
        hb_buffer_add_utf8(buffer, upper.data(), int(upper.size()), 0, int(upper.size()));
    } else {
        context_start = back_characters(text, start, kContextCharacters);
        size_t context_end = forward_characters(text, end, kContextCharacters);
        item_offset = start - context_start;
        if (needs_mark_cap(text, start, end)) {
            std::string capped(text.substr(context_start, item_offset));
            capped += engine_text(text, start, end, params, map);
            size_t length = capped.size() - item_offset;
            capped += text.substr(end, context_end - end);
            hb_buffer_add_utf8(buffer, capped.data(), int(capped.size()), unsigned(item_offset), int(length));
        } else {
            hb_buffer_add_utf8(buffer, text.data() + context_start, int(context_end - context_start),
                               unsigned(item_offset), int(end - start));
        }
    }

    uint32_t s = params.script;
    hb_buffer_set_script(
        buffer, hb_script_from_iso15924_tag(HB_TAG(s & 0xFF, s >> 8 & 0xFF, s >> 16 & 0xFF, s >> 24)));
    if (params.locale)
        hb_buffer_set_language(buffer,
                               hb_language_from_string(params.locale->c_str(), int(params.locale->size())));
    hb_buffer_set_direction(buffer, level & 1 ? HB_DIRECTION_RTL : HB_DIRECTION_LTR);

    std::vector<hb_feature_t> features;
    for (const auto& f : params.features)
        features.push_back({fonts::to_hb_tag(f.tag), f.value, f.start, f.end});

    hb_segment_properties_t props;
    hb_buffer_get_segment_properties(buffer, &props);
    auto coords = face->coordinates();
    hb_shape_plan_t* plan =
        hb_shape_plan_create_cached2(face->hb_face(), &props, features.data(), unsigned(features.size()),
                                     coords.data(), unsigned(coords.size()), nullptr);
    // The shared font is immutable; the size travels on a sub-font of this call.
    hb_font_t* font = hb_font_create_sub_font(face->hb_font());
    hb_font_set_ptem(font, size);
    bool shaped = hb_shape_plan_execute(plan, font, buffer, features.data(), unsigned(features.size()));
    hb_font_destroy(font);
    hb_shape_plan_destroy(plan);

    if (shaped) {
        unsigned count = 0;
        hb_glyph_info_t* infos = hb_buffer_get_glyph_infos(buffer, &count);
        hb_glyph_position_t* positions = hb_buffer_get_glyph_positions(buffer, &count);
        out.reserve(count);
        for (unsigned i = 0; i < count; ++i) {
            ShapedGlyph g;
            if (!map.empty()) {
                size_t at = infos[i].cluster - item_offset;
                g.cluster = start + (infos[i].cluster >= item_offset && at < map.size() ? map[at] : 0);
            } else {
                g.cluster = context_start + infos[i].cluster;
            }
            g.glyph = infos[i].codepoint;
            g.advance = float(positions[i].x_advance) * params.scale * params.horizontal_scale;
            g.x_offset = float(positions[i].x_offset) * params.scale * params.horizontal_scale;
            g.y_offset = -float(positions[i].y_offset) * params.scale;
            g.unsafe_to_break =
                (hb_glyph_info_get_glyph_flags(&infos[i]) & HB_GLYPH_FLAG_UNSAFE_TO_BREAK) ? 1 : 0;
            char32_t c = g.cluster < text.size() ? unicode::decode(text, g.cluster) : 0;
            if (advances_nothing(c))
                g.advance = 0;
            // Control characters (a TAB, a line feed) take space but are never drawn: most fonts
            // give them their missing-glyph box.
            if (c < 0x20 || (c >= 0x7F && c <= 0x9F))
                g.glyph = kPlaceholderGlyph;
            out.push_back(g);
        }
    }
    hb_buffer_destroy(buffer);

    if (params.tracking != 0)
        for (size_t i = 0; i < out.size(); ++i)
            if ((i + 1 == out.size() || out[i + 1].cluster != out[i].cluster) && out[i].advance > 0)
                out[i].advance += params.tracking;
    return out;
}

}  // namespace text::shaping
