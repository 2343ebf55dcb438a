#include <hb.h>

#include <algorithm>
#include <utility>

#include "text/shaping/shaping.h"
#include "text/unicode/unicode.h"

namespace text::shaping {
namespace {

constexpr int kContextCharacters = 16;

// The one cap on the length of a cluster the shaping engine sees: within every grapheme cluster,
// after each 30 characters that continue it (marks of any combining class, including the class-0
// vowel signs of Thai and the Indic scripts, joiners, Hangul jamo, tag characters), the engine is
// given U+E0020 (tag space), whose bytes count as the character before it. The engine searches
// back over every mark for the base a mark attaches to, and marks cluster ranges unsafe to break
// over the whole cluster, so one long cluster costs the square of its length; a tag character ends
// that search and is then hidden with no advance. A cluster of thousands of marks on one letter so
// costs what the same marks in short clusters cost. The Indic and other syllable shapers would see
// the marks after a cut as a broken cluster and put a dotted circle before them, which the uncut
// text never shows, so a cut cluster is shaped on its own without dotted circles, and the text
// around it, where a lone mark still shows its dotted circle, with them.
constexpr size_t kMaxContinuations = 30;
constexpr std::string_view kClusterCut = "\xF3\xA0\x80\xA0";

// The grapheme clusters of [start, end) long enough to need cuts, ascending, and the byte offsets
// before which the engine gets a cut.
struct ClusterCuts {
    std::vector<std::pair<size_t, size_t>> clusters;
    std::vector<size_t> cuts;
};

ClusterCuts cluster_cuts(std::string_view text, size_t start, size_t end) {
    ClusterCuts out;
    // A range of no more characters than a cluster may hold cannot hold a cluster too long.
    size_t characters = 0;
    for (size_t i = start; i < end && characters <= kMaxContinuations + 1; ++characters)
        unicode::decode(text, i, &i);
    if (characters <= kMaxContinuations + 1)
        return out;
    auto boundaries = unicode::grapheme_boundaries(text.substr(start, end - start));
    for (size_t b = 0; b + 1 < boundaries.size(); ++b) {
        size_t i = start + boundaries[b], cluster_end = start + boundaries[b + 1];
        if (cluster_end - i <= kMaxContinuations + 1)  // too few bytes for too many characters
            continue;
        const size_t cluster_start = i, before = out.cuts.size();
        unicode::decode(text, i, &i);
        for (size_t run = 0; i < cluster_end; ++run) {
            if (run == kMaxContinuations) {
                out.cuts.push_back(i);
                run = 0;
            }
            unicode::decode(text, i, &i);
        }
        if (out.cuts.size() > before)
            out.clusters.emplace_back(cluster_start, cluster_end);
    }
    return out;
}

// The engine's text for [start, end): upper-cased when asked, with a cut before every offset of
// `cuts`; `map` receives, for every byte of it, the paragraph offset (relative to start) of the
// character it came from.
std::string engine_text(std::string_view text, size_t start, size_t end, const ShapingParams& params,
                        const std::vector<size_t>& cuts, std::vector<uint32_t>& map) {
    std::string out;
    bool turkic = params.upper_case && params.locale && params.locale->size() >= 2 &&
                  (params.locale->starts_with("tr") || params.locale->starts_with("az"));
    uint32_t previous = 0;
    size_t next_cut = 0;
    for (size_t i = start; i < end;) {
        size_t from = i;
        char32_t c = unicode::decode(text, i, &i);
        if (next_cut < cuts.size() && cuts[next_cut] == from) {
            ++next_cut;
            out += kClusterCut;
            map.insert(map.end(), kClusterCut.size(), previous);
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

namespace {

// The glyphs of [start, end) in the engine's order, with a cut before every offset of `cuts` (all
// within the range), and without dotted circles when `cut`.
std::vector<ShapedGlyph> shape_piece(std::string_view text, size_t start, size_t end, const FaceRef& face,
                                     const ShapingParams& params, uint8_t level, float size,
                                     const std::vector<size_t>& cuts, bool cut) {
    std::vector<ShapedGlyph> out;
    hb_buffer_t* buffer = hb_buffer_create();
    // Engine byte of the range -> paragraph byte (relative to start), when the engine's text is
    // not the paragraph's own.
    std::vector<uint32_t> map;
    size_t context_start = start, item_offset = 0;
    if (params.upper_case) {
        // Upper-cased text is shaped without context.
        std::string upper = engine_text(text, start, end, params, cuts, map);
        hb_buffer_add_utf8(buffer, upper.data(), int(upper.size()), 0, int(upper.size()));
    } else {
        context_start = back_characters(text, start, kContextCharacters);
        size_t context_end = forward_characters(text, end, kContextCharacters);
        item_offset = start - context_start;
        if (!cuts.empty()) {
            std::string capped(text.substr(context_start, item_offset));
            capped += engine_text(text, start, end, params, cuts, map);
            size_t length = capped.size() - item_offset;
            capped += text.substr(end, context_end - end);
            hb_buffer_add_utf8(buffer, capped.data(), int(capped.size()), unsigned(item_offset), int(length));
        } else {
            hb_buffer_add_utf8(buffer, text.data() + context_start, int(context_end - context_start),
                               unsigned(item_offset), int(end - start));
        }
    }

    if (cut)
        hb_buffer_set_flags(buffer, hb_buffer_flags_t(hb_buffer_get_flags(buffer) |
                                                      HB_BUFFER_FLAG_DO_NOT_INSERT_DOTTED_CIRCLE));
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
    return out;
}

}  // namespace

std::vector<ShapedGlyph> shape_glyphs(std::string_view text, uint64_t start, uint64_t end,
                                      const FaceRef& face, const ShapingParams& params, uint8_t level,
                                      float size) {
    std::vector<ShapedGlyph> out;
    if (start >= end || end > text.size() || !face)
        return out;
    const ClusterCuts found = cluster_cuts(text, start, end);
    if (found.clusters.empty()) {
        out = shape_piece(text, start, end, face, params, level, size, {}, false);
    } else {
        // The cut clusters and the text between them, in the engine's order (right to left
        // reversed), each shaped with the text around it as its context.
        std::vector<std::vector<ShapedGlyph>> pieces;
        size_t at = start, next_cut = 0;
        for (const auto& [from, to] : found.clusters) {
            if (at < from)
                pieces.push_back(shape_piece(text, at, from, face, params, level, size, {}, false));
            std::vector<size_t> cuts;
            for (; next_cut < found.cuts.size() && found.cuts[next_cut] < to; ++next_cut)
                cuts.push_back(found.cuts[next_cut]);
            pieces.push_back(shape_piece(text, from, to, face, params, level, size, cuts, true));
            at = to;
        }
        if (at < end)
            pieces.push_back(shape_piece(text, at, end, face, params, level, size, {}, false));
        if (level & 1)
            std::reverse(pieces.begin(), pieces.end());
        for (auto& piece : pieces)
            out.insert(out.end(), piece.begin(), piece.end());
    }

    if (params.tracking != 0)
        for (size_t i = 0; i < out.size(); ++i)
            if ((i + 1 == out.size() || out[i + 1].cluster != out[i].cluster) && out[i].advance > 0)
                out[i].advance += params.tracking;
    return out;
}

}  // namespace text::shaping
