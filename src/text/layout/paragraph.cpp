#include <algorithm>

#include "common/fatal.h"
#include "text/layout/paragraph.h"
#include "text/unicode/unicode.h"

namespace text::layout {
namespace {

const model::TextStyle* style_at(std::span<const model::TextSpan> spans, uint64_t byte) {
    for (const auto& s : spans)
        if (s.end > byte)
            return &s.style;
    return spans.empty() ? nullptr : &spans.back().style;
}

// The drop cap, when the paragraph asks for one and its font has a cap height: the paragraph is
// rebuilt with its first clusters enlarged to reach from the first line's top to line n's
// baseline.
std::optional<std::pair<DropCap, shaping::ShapedParagraph>> make_drop_cap(const model::TextRun& run,
                                                                          const ParagraphMetrics& metrics,
                                                                          fonts::FontContext& fonts) {
    const auto& p = run.style;
    if (p.drop_cap != 1 || p.drop_cap_lines < 2 || p.drop_cap_chars < 1 || run.text.empty())
        return std::nullopt;
    auto boundaries = unicode::grapheme_boundaries(run.text);
    if (p.drop_cap_chars >= boundaries.size() || boundaries[p.drop_cap_chars] >= run.text.size())
        return std::nullopt;
    uint64_t e = boundaries[p.drop_cap_chars];

    model::TextStyle source = shaping::default_span_style();
    const model::TextSpan* first_nonempty = nullptr;
    for (const auto& s : run.spans)
        if (s.end != 0) {
            first_nonempty = &s;
            break;
        }
    if (first_nonempty)
        source = first_nonempty->style.clone();
    else if (!run.spans.empty())
        source = run.spans.back().style.clone();
    fonts::FontRef font = fonts::resolve_font(fonts, source);
    if (!font)
        return std::nullopt;
    float H = font->cap_height / font->units_per_em * source.size;
    if (!(H > 0))
        return std::nullopt;
    model::TextStyle enlarged = source.clone();
    enlarged.size = source.size * (H + metrics.line_height * float(p.drop_cap_lines - 1)) / H;

    model::TextRun rebuilt;
    rebuilt.style = p;
    rebuilt.push_text(std::string_view(run.text).substr(0, e), enlarged);
    uint64_t previous = 0;
    for (const auto& span : shaping::normalize_spans(run)) {
        uint64_t from = std::max(previous, e);
        if (span.end > from)
            rebuilt.push_text(std::string_view(run.text).substr(from, span.end - from), span.style.clone());
        previous = span.end;
    }
    shaping::ShapedParagraph shaped = shaping::shape_paragraph(rebuilt, fonts);
    uint64_t L2 = shaped.text.size();
    float W = shaped.advances[std::min(e, L2)] - shaped.advances[0];
    auto spans = shaping::normalize_spans(run);
    const model::TextStyle* body = style_at(spans, e);
    float body_size = body ? body->size : 12.f;
    DropCap cap{e, p.drop_cap_lines, W + 0.15f * body_size};
    return std::pair{cap, std::move(shaped)};
}

}  // namespace

ParagraphOutcome layout_paragraph(uint64_t paragraph_index, const model::TextRun& run,
                                  std::span<const TextColumn> columns, model::LayoutCursor& cursor,
                                  float pending_space, RetryState retry, bool allow_retry,
                                  fonts::FontContext& fonts, const model::HyphenationContext& hyphenation,
                                  TextLayout& layout) {
    shaping::ShapedParagraph shaped = shaping::shape_paragraph(run, fonts);
    ParagraphMetrics metrics = range_metrics(shaped, run.style, 0, shaped.text.size(), true);
    DropCap drop_cap;
    if (auto cap = make_drop_cap(run, metrics, fonts)) {
        drop_cap = cap->first;
        shaped = std::move(cap->second);
    }
    for (const auto& span : shaped.spans)
        if (unicode::next_boundary(shaped.text, span.end) != span.end)
            common::fatal("span ends lie on character boundaries");

    LineFlow flow;
    if (retry.forced == 1)
        flow.break_before = retry.line;
    flow.default_metrics = {metrics.ascent, metrics.descent, metrics.line_height};
    flow.start = cursor;
    flow.columns = columns;
    flow.first_space = cursor.has_y == 1 ? std::max(run.style.space_before, 0.f) + pending_space : 0;
    float largest = 0;
    for (const auto& s : shaped.spans)
        largest = std::max(largest, s.style.size);
    flow.min_width = std::max(largest + run.style.left_indent + run.style.right_indent, 1.f);
    flow.use_grid = run.style.baseline_grid;

    auto items = build_break_items(shaped, drop_cap.end, run.style, hyphenation);
    FittedLines fitted = fit_lines(shaped, items, run.style, drop_cap, flow, allow_retry, cursor);
    if (fitted.retry_line)
        return {ParagraphOutcome::Retry, *fitted.retry_line, 0};
    if (fitted.breaks.empty())
        return {ParagraphOutcome::Placed, 0, 0};
    return position_lines(paragraph_index, shaped, run.style, fitted, metrics, drop_cap, flow, cursor,
                          layout);
}

}  // namespace text::layout
