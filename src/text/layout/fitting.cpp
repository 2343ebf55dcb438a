/*
 * Breaks a shaped paragraph into lines and settles which slot of the frame each line takes.
 * build_break_items turns the text into boxes, glue and penalties; fit_lines hands them to
 * break_lines together with a LineFlow that answers how wide each line may be, then measures the
 * chosen lines with range_metrics. Widths depend on line heights and heights on the breaks, so
 * breaking and measuring run at most twice. The caller's LineFlow is shared state: its metrics and
 * cached slots are rewritten on the way. The result may name a line to retry from, for the orphan
 * and widow rules.
 */
#include <algorithm>
#include <cmath>

#include "text/layout/paragraph.h"
#include "text/unicode/unicode.h"

namespace text::layout {
namespace {

// A NaN candidate is skipped, so one bad metric leaves the maximum gathered so far unchanged.
float nan_max(float a, float candidate) {
    return std::isnan(candidate) ? a : std::max(a, candidate);
}

// Measures the hyphen by shaping it with the face, size and level of the run at byte s, so it
// matches the text it follows. An s that no run holds uses the last run; a paragraph without runs
// gives 0.
float hyphen_width(const shaping::ShapedParagraph& shaped, uint64_t s) {
    const shaping::ShapedRun* run = nullptr;
    // Runs follow each other through the text: the first ending after s is the one holding s, if any.
    auto after = std::partition_point(shaped.runs.begin(), shaped.runs.end(),
                                      [s](const shaping::ShapedRun& r) { return r.end <= s; });
    if (after != shaped.runs.end() && after->start <= s)
        run = &*after;
    if (!run && !shaped.runs.empty())
        run = &shaped.runs.back();
    if (!run)
        return 0;
    std::string_view hyphen = run->font->has_glyph(0x2010) ? "\xE2\x80\x90" : "-";
    float width = 0;
    for (const auto& g :
         shaping::shape_glyphs(hyphen, 0, hyphen.size(), run->face, run->params, run->level, run->size))
        width += g.advance;
    return width;
}

// The baseline is left out on purpose: breaks depend on the width offered, so a line that only
// moved down keeps them. Two missing slots are equal whatever their other fields hold.
bool same_slot(const LineSlot& a, const LineSlot& b) {
    if (!a.found && !b.found)
        return true;
    return a.found && b.found && a.column == b.column && a.left == b.left && a.right == b.right;
}

}  // namespace

// Takes the largest ascent, descent and font size over the runs and spans that touch the range.
// With a cursor, successive calls must move forward through the text, because runs and spans
// ending by s are passed for good; without one, each call scans from the beginning.
ParagraphMetrics range_metrics(const shaping::ShapedParagraph& shaped, const model::ParagraphStyle& style,
                               uint64_t s, uint64_t t, bool whole_paragraph, RunCursor* cursor,
                               float least_size) {
    ParagraphMetrics m;
    // M is the exclusive end. An empty line still covers one byte, so it takes the metrics of the
    // run at s: s = t = 7 gives M = 8.
    uint64_t M = whole_paragraph ? std::max<uint64_t>(shaped.text.size(), 1) : std::max(t, s + 1);
    auto in_range = [&](uint64_t start, uint64_t end) {
        return whole_paragraph ? start < M && end != 0 : start < M && end > s;
    };
    // Runs and spans follow each other through the text: those ending by s are behind every later
    // line too, and those starting at M or later are past this one.
    RunCursor from;
    if (cursor && !whole_paragraph) {
        while (cursor->run < shaped.runs.size() && shaped.runs[cursor->run].end <= s)
            ++cursor->run;
        while (cursor->span < shaped.spans.size() && shaped.spans[cursor->span].end <= s)
            cursor->span_start = shaped.spans[cursor->span++].end;
        from = *cursor;
    }
    float A = 0, D = 0;
    for (size_t r = from.run; r < shaped.runs.size(); ++r) {
        const auto& run = shaped.runs[r];
        if (cursor && run.start >= M)
            break;
        if (!in_range(run.start, run.end))
            continue;
        const model::TextStyle* style_of =
            run.span < shaped.spans.size() ? &shaped.spans[run.span].style : nullptr;
        if (style_of && (style_of->placeholder & 1)) {
            float h = std::isfinite(style_of->placeholder_ascent)
                          ? std::clamp(style_of->placeholder_ascent, 0.f, 100000.f)
                          : 0;
            // A placeholder stands on the baseline, so it adds height above and nothing below.
            A = nan_max(A, h - run.vertical_offset);
        } else {
            float scale = run.size / run.font->units_per_em;
            // A positive vertical offset lowers the run: ascent 10, descent 3 and offset 2 count
            // as 8 above the baseline and 5 below.
            A = nan_max(A, run.font->ascent * scale - run.vertical_offset);
            D = nan_max(D, run.font->descent * scale + run.vertical_offset);
        }
    }
    if (A == 0 && D == 0 && !shaped.runs.empty()) {
        const auto& first = shaped.runs.front();
        float scale = first.size / first.font->units_per_em;
        A = first.font->ascent * scale;
        D = first.font->descent * scale;
    }
    float S = 0;
    bool any = false;
    uint64_t span_start = from.span_start;
    for (size_t k = from.span; k < shaped.spans.size(); ++k) {
        const auto& span = shaped.spans[k];
        if (cursor && span_start >= M)
            break;
        if (in_range(span_start, span.end)) {
            S = any ? nan_max(S, span.style.size) : span.style.size;
            any = true;
        }
        span_start = span.end;
    }
    // Written as a negation so that a NaN size also falls back to the size of the last span.
    if (!(S > 0))
        S = shaped.spans.empty() ? 0 : shaped.spans.back().style.size;
    S = std::max({S, least_size, 1.f});
    m.largest_size = S;
    // Mode 1 takes line_height as a distance; any other mode takes it as a multiple of the largest
    // size, so 1.2 at size 10 gives 12.
    m.line_height = style.line_height_mode == 1 ? std::max(style.line_height, 0.1f)
                                                : std::clamp(style.line_height, 0.5f, 10.f) * S;
    // With no usable font metrics the size is split around the baseline: size 10 gives 8 above and
    // 2 below.
    if (A + D <= 0) {
        m.ascent = 0.8f * S;
        m.descent = 0.2f * S;
    } else {
        m.ascent = A;
        m.descent = D;
    }
    return m;
}

// Walks the break opportunities from start. Each stretch from a to p gives boxes for its content,
// then glue for trailing spaces or a penalty where there are none, and at a forced end the closing
// items. Items stay in text order, which fit_lines relies on when it searches them from the back.
std::vector<BreakItem> build_break_items(const shaping::ShapedParagraph& shaped, uint64_t start,
                                         const model::ParagraphStyle& style,
                                         const model::HyphenationContext& hyphenation) {
    std::string_view T = shaped.text;
    uint64_t L = T.size();
    const auto& x = shaped.advances;
    std::vector<BreakItem> items;
    // Widths are differences of running advances, so x needs an entry for each offset used, L
    // included. Only a tab that stands alone gets the tab kind.
    auto box = [&](uint64_t c, uint64_t s) {
        uint8_t kind = s - c == 1 && T[c] == '\t' ? kTabBox : kBox;
        items.push_back({c, s, x[s] - x[c], kind, 0, 0, 0});
    };
    const BreakItem fill{0, 0, 0, kGlue, 0, kFillStretch, 0};
    uint64_t a = start;
    for (const auto& o : break_opportunities(T, shaped.spans, start)) {
        uint64_t p = o.offset;
        if (p <= a)
            continue;
        uint64_t e = content_end(T, a, p, o.mandatory);
        uint64_t y = p;
        if (o.mandatory) {
            // Steps back over the break character, which must not count as space. Continuation
            // bytes are skipped, so a three-byte U+2028 ending at p = 9 gives y = 6.
            y = p - 1;
            while (y > a && (static_cast<unsigned char>(T[y]) & 0xC0) == 0x80)
                --y;
        }
        if (e > a) {
            uint64_t c = a;
            for (auto [s, kind] : split_points(T, shaped.spans, a, e, style, hyphenation)) {
                if (s <= c)
                    continue;
                box(c, s);
                // The hyphen's width sits on the penalty, not in a box, because it is needed only
                // if the line ends here. A hyphen point at e is no extra break: the end of the
                // stretch is handled below.
                if (kind == kHyphenPoint && s < e)
                    items.push_back({s, s, hyphen_width(shaped, s), kPenalty, 1, style.hyphen_penalty, 0});
                c = s;
            }
            if (c < e)
                box(c, e);
        }
        if (e < y) {
            float w = x[std::min(y, L)] - x[std::min({e, y, L})];
            // Spaces 4 wide with word_spacing 1, maximum 1.5 and minimum 0.8 give glue 4 wide that
            // stretches by 2 and, where justified, shrinks by 0.8. The floor on d keeps the
            // divisions defined.
            float d = std::max(style.word_spacing, 0.01f);
            // Spaces shrink only where the line is justified: a ragged line counted as fitting
            // is drawn at its natural width and must not pass its measure.
            float shrink = style.align >= model::kAlignLeft ? 0.f : std::max(1 - style.word_spacing_min / d, 0.f);
            items.push_back({e, y, w * d, kGlue, 0, w * d * std::max(style.word_spacing_max / d - 1, 0.f),
                             w * d * shrink});
        } else if (!o.mandatory && p < L) {
            // A break with no space before it. After a visible hyphen or en dash it costs as much
            // as hyphenation but adds no width, since the character is already in the box.
            uint8_t flagged = 0;
            float width = 0;
            if (e > 0) {
                uint64_t prev = e - 1;
                while (prev > 0 && (static_cast<unsigned char>(T[prev]) & 0xC0) == 0x80)
                    --prev;
                char32_t before = unicode::decode(T, prev);
                flagged = before == '-' || before == 0x2010 || before == 0x2013 || before == 0xAD;
                // The segmenter breaks after a soft hyphen; the line that ends there must show the
                // hyphen the soft hyphen stands for, as any hyphenation point does.
                if (before == 0xAD)
                    width = hyphen_width(shaped, prev);
            }
            items.push_back({e, e, width, kPenalty, flagged, flagged ? style.hyphen_penalty : 0, 0});
        }
        if (o.mandatory || p == L) {
            // The fill glue takes up the rest of the line, so a closing line is not spread out.
            // kJustifyAll drops it only at the end of the text; mandatory breaks before that keep
            // it.
            if (!(style.align == model::kJustifyAll && p == L)) {
                BreakItem f = fill;
                f.start = f.end = p;
                items.push_back(f);
            }
            items.push_back({p, p, 0, kPenalty, 0, kForcedBreak, 0});
        }
        a = p;
    }
    // With nothing after start, as in an empty paragraph, the breaker still gets one forced end.
    if (items.empty()) {
        BreakItem f = fill;
        f.start = f.end = start;
        items.push_back(f);
        items.push_back({start, start, 0, kPenalty, 0, kForcedBreak, 0});
    }
    return items;
}

FittedLines fit_lines(const shaping::ShapedParagraph& shaped, std::span<const BreakItem> items,
                      const model::ParagraphStyle& style, const DropCap& drop_cap, LineFlow& flow,
                      bool allow_retry, const model::LayoutCursor& cursor) {
    FittedLines out;
    std::string_view T = shaped.text;
    BreakParams params;
    params.style = &style;
    params.drop_cap_lines = drop_cap.end ? drop_cap.lines : 0;
    params.drop_cap_width = drop_cap.end ? drop_cap.indent : 0;
    uint64_t B = drop_cap.end;
    // A tab anywhere after the drop cap selects first fit whatever the style says. substr throws
    // when B is past the end, so the drop cap must end within the text.
    params.first_fit = style.first_fit != 0 || T.substr(B).find('\t') != std::string_view::npos;
    params.text = T;
    params.advances = shaped.advances;
    params.items = items;
    params.consulted = &out.consulted;
    uint64_t in_frame = 0;
    params.lines_in_frame = &in_frame;

    // The first pass breaks with the metrics the flow arrived with. The second runs only if the
    // measured metrics moved some line to another column or extent, and breaks again with those
    // metrics.
    for (int pass = 0; pass < 2; ++pass) {
        out.breaks = break_lines(flow, params);
        if (out.breaks.empty())
            return out;
        // These must be read before the metrics are replaced: they are the slots that the breaks
        // were chosen for.
        std::vector<LineSlot> before;
        for (size_t i = 0; i < out.breaks.size(); ++i)
            before.push_back(flow.slot_for_line(i));
        std::vector<LineMetrics> metrics_list;
        RunCursor lines;
        for (const auto& b : out.breaks) {
            auto m = range_metrics(shaped, style, b.start, b.content_end, false, &lines);
            metrics_list.push_back({m.ascent, m.descent, m.line_height});
        }
        flow.line_metrics = std::move(metrics_list);
        // slot_for_line does not recompute a cached line, so slots and history from the old
        // metrics have to go together.
        flow.slots.clear();
        flow.history.clear();
        if (pass == 1)
            break;
        bool equal = true;
        for (size_t i = 0; i < out.breaks.size(); ++i)
            equal = equal && same_slot(before[i], flow.slot_for_line(i));
        if (equal)
            break;
    }
    for (size_t i = 0; i < out.breaks.size(); ++i)
        out.slots.push_back(flow.slot_for_line(i));
    // The line that holds the text past the frame may find a slot once the lines have their own
    // metrics; it is shown there only when its text fits, as a last line broken for that slot
    // would: text sticking out of the frame is text that does not fit.
    if (in_frame < out.slots.size() && out.slots[in_frame].found) {
        const LineBreak& rest = out.breaks[in_frame];
        // Finds the first item of the remaining text; everything from there to the end is then
        // measured as a single line. Penalty widths stay out of the sum, as no break is taken at
        // them.
        size_t first = items.size() - 1;
        while (first > 0 && items[first - 1].start >= rest.start)
            --first;
        float L = 0, Y = 0, Z = 0;
        for (size_t j = first; j < items.size(); ++j) {
            const BreakItem& it = items[j];
            L += it.kind != kPenalty ? it.width : 0;
            Y += it.kind == kGlue ? it.a : 0;
            Z += it.kind == kGlue ? it.b : 0;
        }
        // A ratio below -1 asks for more shrink than the glue has, so the line is marked as not
        // placed.
        if (adjustment_ratio(L, Y, Z, line_width(flow, params, in_frame)) < -1)
            out.slots[in_frame].found = 0;
    }

    size_t n = out.slots.size();
    if (!allow_retry || n < 2)
        return out;
    std::optional<size_t> k;
    for (size_t i = 1; i < n && !k; ++i)
        if (out.slots[i].found && (!out.slots[0].found || out.slots[i].column != out.slots[0].column))
            k = i;
    if (!k)
        return out;
    bool has_y = cursor.has_y == 1;
    size_t o = std::max<size_t>(style.orphan_lines, 1), w = std::max<size_t>(style.widow_lines, 1);
    // A paragraph that opens a column has nowhere better to go: only the widow rule applies.
    if (has_y && (style.keep_together != 0 || *k < o))
        out.retry_line = 0;
    if (out.retry_line)
        return out;
    size_t c = 0;
    while (*k + c < n && out.slots[*k + c].found && out.slots[*k + c].column == out.slots[*k].column)
        ++c;
    if (c < w && n > w && *k + c == n && n - w >= o)
        out.retry_line = n - w;
    return out;
}

}  // namespace text::layout
