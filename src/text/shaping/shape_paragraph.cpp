/*
 * Turns a paragraph into shaped runs and a table of running advances. Spans are first put in
 * order, then the text is walked by grapheme cluster: each cluster gets a font, script, bidi level
 * and small-capitals flag, and neighbours that agree on all of these and on their span join into
 * one run. The runs are shaped in text order, placeholder glyphs are swapped in, and the advances
 * are summed last. The small-capitals probe is filled during the walk and passed on to shaping.
 */
#include <algorithm>
#include <cmath>

#include "text/shaping/shaping.h"
#include "text/unicode/unicode.h"

namespace text::shaping {
namespace {

bool in(char32_t c, char32_t lo, char32_t hi) {
    return c >= lo && c <= hi;
}

bool same_font(const FontRef& a, const FontRef& b) {
    // Two missing fonts count as the same, so clusters without a font can share a run; this also
    // guards the dereference below.
    if (!a || !b)
        return !a && !b;
    return a->same_drawn_font(*b);
}

// Shapes "a" with and without small capitals: a face has real ones when the feature changes the
// glyph (or only the feature gives one).
uint8_t probe_small_caps(const FontRef& font) {
    // `font` must not be null; the caller tests it first.
    ShapingParams params;
    params.script = unicode::script_tag("Latn");
    params.scale = 12.f / font->units_per_em;
    ShapingParams with = params;
    with.features.push_back({model::make_tag("smcp"), 1, 0, 0xFFFFFFFF});
    auto small = shape_glyphs("a", 0, 1, font->face, with, 0, 12);
    auto plain = shape_glyphs("a", 0, 1, font->face, params, 0, 12);
    // No glyph with the feature on means no real small capitals, whatever the plain shaping gave.
    return !small.empty() && (plain.empty() || small[0].glyph != plain[0].glyph) ? 1 : 0;
}

}  // namespace

model::TextStyle default_span_style() {
    model::TextStyle s;
    s.family = "Helvetica";
    return s;
}

bool is_emoji_cluster(std::string_view cluster) {
    if (cluster.empty())
        return false;
    char32_t c = unicode::decode(cluster, 0);
    bool keycap_or_vs16 = false, zwj = false;
    for (size_t i = 0; i < cluster.size();) {
        char32_t d = unicode::decode(cluster, i, &i);
        keycap_or_vs16 = keycap_or_vs16 || d == 0x20E3 || d == 0xFE0F;
        zwj = zwj || d == 0x200D;
    }
    // An ASCII base needs a keycap mark or variation selector: "1" followed by U+FE0F and U+20E3
    // is emoji, while a bare "1" is ordinary text.
    if (c < 0x80)
        return keycap_or_vs16;
    if (in(c, 0x1F000, 0x1FAFF) && !in(c, 0x1F100, 0x1F1E5))
        return true;
    if (keycap_or_vs16)
        return true;
    // Symbols and arrows in these older blocks count as emoji here only because a joiner is in the
    // cluster; alone they stay text.
    if (zwj)
        return in(c, 0x1F000, 0x1FAFF) || in(c, 0x2600, 0x27BF) || in(c, 0x2B00, 0x2BFF) ||
               in(c, 0x2190, 0x21FF) || in(c, 0x2300, 0x23FF);
    return false;
}

std::vector<model::TextSpan> normalize_spans(const model::TextRun& run) {
    std::vector<model::TextSpan> out;
    const std::string& text = run.text;
    uint64_t kept_end = 0;
    for (size_t i = 0; i < run.spans.size(); ++i) {
        uint64_t end = std::min<uint64_t>(run.spans[i].end, text.size());
        // A span that ends at or before the last kept end covers no text and is dropped. With 5
        // bytes of text and ends 9 and 2, the first is limited to 5 and the second disappears.
        if (end > kept_end) {
            end = unicode::next_boundary(text, end);
            out.push_back({run.spans[i].style.clone(), end});
            kept_end = end;
        } else if (text.empty() && i == 0) {
            // Empty text keeps the first span's style, so that the paragraph still resolves a font
            // from it.
            out.push_back({run.spans[i].style.clone(), 0});
        }
    }
    if (out.empty())
        out.push_back({default_span_style(), text.size()});
    // The last span takes in any text the spans left uncovered, so the walk in shape_paragraph
    // finds a style for every cluster.
    out.back().end = text.size();
    return out;
}

ShapedParagraph shape_paragraph(const model::TextRun& run, fonts::FontContext& context) {
    ShapedParagraph out;
    out.text = run.text;
    out.spans = normalize_spans(run);
    const std::string& text = out.text;

    auto bidi = unicode::embedding_levels(text, run.style.base_direction);
    out.base_level = bidi.base_level;
    auto boundaries = unicode::grapheme_boundaries(text);

    std::vector<FontRef> span_fonts;
    for (const auto& span : out.spans)
        span_fonts.push_back(fonts::resolve_font(context, span.style));

    SmallCapsProbe probe;
    std::vector<ItemizedRun> runs;
    size_t span = 0;
    uint32_t previous_script = unicode::script_tag("Latn");
    for (size_t b = 0; b + 1 < boundaries.size(); ++b) {
        uint64_t s = boundaries[b], e = boundaries[b + 1];
        while (span + 1 < out.spans.size() && out.spans[span].end <= s)
            ++span;
        const model::TextStyle& style = out.spans[span].style;
        char32_t c = unicode::decode(text, s);
        std::string code = unicode::script_code(c);
        // Common, inherited and unknown characters take the script before them, so a space or
        // comma does not split a run; at the start of the paragraph they count as Latin.
        uint32_t script = (code == "Zyyy" || code == "Zinh" || code == "Zzzz") ? previous_script
                                                                               : unicode::script_tag(code);
        previous_script = script;
        bool emoji = is_emoji_cluster(std::string_view(text).substr(s, e - s));
        FontRef font = choose_cluster_font(context, style, span_fonts[span], c, emoji);

        uint8_t synthetic = 0;
        bool qualifies =
            (style.caps == 2 && unicode::is_lowercase(c)) || (style.caps == 3 && unicode::is_alphabetic(c));
        if (qualifies && font) {
            // Probing shapes text twice, so the answer is kept per font data and face index.
            ProbeKey key{font->font_data_id, font->face_index};
            auto it = probe.find(key);
            if (it == probe.end())
                it = probe.emplace(key, probe_small_caps(font)).first;
            // Small capitals are synthesized only where the face has none of its own.
            synthetic = it->second ? 0 : 1;
        }
        uint8_t level = bidi.levels[s];
        if (!runs.empty()) {
            auto& last = runs.back();
            if (last.level == level && last.synthetic_small_caps == synthetic && last.span == span &&
                last.script == script && same_font(last.font, font)) {
                last.end = e;
                continue;
            }
        }
        runs.push_back({s, e, span, font, script, level, synthetic});
    }

    for (const auto& r : runs) {
        // Text without a font gives no glyphs, and its advances stay zero.
        if (!r.font)
            continue;
        ShapedRun shaped = shape_run(text, r, out.spans[r.span].style, probe);
        const auto& style = out.spans[r.span].style;
        if (style.placeholder & 1) {
            // NaN or infinity gives a width of 0, and 250000 is limited to 100000.
            float w = std::isfinite(style.placeholder_advance)
                          ? std::clamp(style.placeholder_advance, 0.f, 100000.f)
                          : 0;
            std::vector<uint64_t> seen;
            for (auto& g : shaped.glyphs) {
                // The width goes to the first glyph of a cluster and the others get 0; otherwise a
                // cluster shaped into three glyphs would be three times as wide.
                bool first = std::find(seen.begin(), seen.end(), g.cluster) == seen.end();
                if (first)
                    seen.push_back(g.cluster);
                g = {g.cluster, kPlaceholderGlyph, first ? w : 0, 0, 0, g.unsafe_to_break};
            }
        }
        out.runs.push_back(std::move(shaped));
    }

    // Empty text yields no runs above; this gives it one in the first span's font. normalize_spans
    // returns at least one span, so front() is valid.
    if (out.runs.empty() && span_fonts.front()) {
        ItemizedRun whole{
            0, text.size(), 0, span_fonts.front(), unicode::script_tag("Latn"), uint8_t(out.base_level), 0};
        out.runs.push_back(shape_run(text, whole, out.spans.front().style, probe));
    }

    // Summing by cluster offset first makes the glyph order irrelevant, which matters for
    // right-to-left runs.
    std::vector<float> per_byte(text.size() + 1, 0.f);
    for (const auto& r : out.runs)
        for (const auto& g : r.glyphs)
            if (g.cluster < text.size())
                per_byte[g.cluster] += g.advance;
    out.advances.assign(text.size() + 1, 0.f);
    // The width of bytes i to j is advances[j] - advances[i]: "ab" with advances 6 and 7 gives 0,
    // 6, 13. A cluster's whole width falls on its first byte.
    for (size_t i = 0; i < text.size(); ++i)
        out.advances[i + 1] = out.advances[i] + per_byte[i];
    return out;
}

}  // namespace text::shaping
