#include <algorithm>
#include <cmath>
#include <optional>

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

// Paragraphs longer than this in a frame that cannot grow are first laid out from their beginning
// only, in pieces that double, until a piece overflows the frame well before its own end.
constexpr size_t kFirstPiece = 4 * 1024;

// The paragraph's first `end` bytes (end on a character boundary) as a paragraph of their own.
model::TextRun paragraph_piece(const model::TextRun& run, size_t end) {
    model::TextRun piece;
    piece.text = run.text.substr(0, end);
    piece.style = run.style;
    // A tab anywhere in the paragraph makes it break first-fit; one past the piece still does.
    if (run.text.find('\t', end) != std::string::npos)
        piece.style.first_fit = 1;
    for (const auto& span : run.spans) {
        piece.spans.push_back({span.style.clone(), std::min<uint64_t>(span.end, end)});
        if (span.end >= end)
            break;
    }
    return piece;
}

// Whether two styles choose the same fonts and sizes, and so give runs of the same heights.
bool same_heights(const model::TextStyle& a, const model::TextStyle& b) {
    return a.family == b.family && a.weight == b.weight && a.width == b.width && a.slant == b.slant &&
           a.variations == b.variations && a.locale == b.locale && a.placeholder == b.placeholder &&
           a.placeholder_ascent == b.placeholder_ascent && a.size == b.size &&
           a.baseline_shift == b.baseline_shift && a.vertical_scale == b.vertical_scale &&
           a.vertical_position == b.vertical_position && a.caps == b.caps;
}

// The end of the first piece from which on every span reaching past it has the heights of one
// before it: a piece ending earlier would not see a taller line that later text brings. Many
// heights leave the paragraph whole.
size_t spans_settled_at(const model::TextRun& run) {
    std::vector<const model::TextStyle*> heights;
    size_t settled = 0;
    for (size_t k = 0; k < run.spans.size(); ++k) {
        const model::TextStyle& style = run.spans[k].style;
        if (std::any_of(heights.begin(), heights.end(),
                        [&](const model::TextStyle* seen) { return same_heights(*seen, style); }))
            continue;
        if (heights.size() == 64)
            return run.text.size();
        heights.push_back(&style);
        if (k > 0)
            settled = std::max<size_t>(settled, run.spans[k - 1].end + 1);
    }
    return settled;
}

// Where a piece of about `bytes` bytes ends: after the last space in its second half, else at the
// character boundary there.
size_t piece_end(std::string_view text, size_t bytes) {
    size_t end = unicode::next_boundary(text, bytes);
    size_t space = text.rfind(' ', end - 1);
    return space != std::string_view::npos && space + 1 > end / 2 ? space + 1 : end;
}

}  // namespace

ParagraphOutcome layout_paragraph(uint64_t paragraph_index, const model::TextRun& run,
                                  std::span<const TextColumn> columns, model::LayoutCursor& cursor,
                                  float pending_space, RetryState retry, bool allow_retry,
                                  fonts::FontContext& fonts, const model::HyphenationContext& hyphenation,
                                  TextLayout& layout) {
    // A frame that cannot grow shows only the lines it holds, and the text past them, never shown,
    // counts as one line: the breaks depend on the text only as far as the breaker looked
    // (BreakParams::consulted). So a long paragraph is shaped and broken from its beginning in
    // doubling pieces until one whose breaks were decided in its first half overflows the frame
    // or asks to be laid out again; the lines of that piece are the paragraph's, the text near a
    // piece's cut, which may shape otherwise, lying far from them. A piece that fits says nothing
    // about the rest, so the next piece is tried, and the whole last. The sizes of the spans past
    // a piece count for its line height and narrowest line as they do for the whole, and a piece
    // is shaped only once it holds what sets the paragraph's direction and a span of every height
    // the paragraph's spans have.
    bool fixed = !columns.empty() && std::all_of(columns.begin(), columns.end(),
                                                 [](const TextColumn& c) { return std::isfinite(c.bottom); });
    float largest = 0;
    if (fixed && run.text.size() > 2 * kFirstPiece)
        for (const auto& span : shaping::normalize_spans(run))
            largest = std::max(largest, span.style.size);
    // Height of the columns from the top of `column` at y (or of the first column) to the end.
    auto height_from = [&](uint64_t column, std::optional<float> y) {
        double h = 0;
        for (uint64_t c = column; c < columns.size(); ++c)
            h += double(columns[c].bottom) - (c == column && y ? double(*y) : double(columns[c].top));
        return h;
    };
    double room = height_from(cursor.column, cursor.has_y ? std::optional<float>(cursor.y) : std::nullopt);
    std::optional<size_t> settled = std::optional<size_t>(0);
    if (fixed && run.style.base_direction == 0)
        settled = unicode::base_level_settled_at(run.text);
    if (fixed && settled)
        settled = std::max(*settled, spans_settled_at(run));
    for (size_t bytes = kFirstPiece; fixed && settled && bytes < run.text.size() / 2;) {
        size_t end = piece_end(run.text, bytes);
        if (end < *settled) {
            bytes *= 2;
            continue;
        }
        model::TextRun piece = paragraph_piece(run, end);
        model::LayoutCursor piece_cursor = cursor;
        size_t kept = layout.lines.size();
        uint64_t consulted = 0;
        ParagraphOutcome outcome =
            layout_whole_paragraph(paragraph_index, piece, columns, piece_cursor, pending_space, retry,
                                   allow_retry, fonts, hyphenation, layout, &consulted, largest);
        if (outcome.tag != ParagraphOutcome::Placed && consulted <= end / 2) {
            cursor = piece_cursor;
            return outcome;
        }
        layout.lines.resize(kept);
        // A piece that fitted shows how much text the frame's height holds: the next piece is
        // three times what the whole frame would hold at that rate, so that its breaks are
        // decided in its first half (a tall frame soon asks for the whole paragraph), at least
        // twice this one.
        double next = 2.0 * double(bytes);
        if (outcome.tag == ParagraphOutcome::Placed && piece_cursor.column <= columns.size()) {
            double used = room - (piece_cursor.column < columns.size()
                                      ? height_from(piece_cursor.column,
                                                    piece_cursor.has_y ? std::optional<float>(piece_cursor.y)
                                                                       : std::nullopt)
                                      : 0.0);
            if (used > 0)
                next = std::max(next, 3.0 * double(end) * room / used);
        }
        bytes = next < double(run.text.size()) ? size_t(next) : run.text.size();
    }
    return layout_whole_paragraph(paragraph_index, run, columns, cursor, pending_space, retry, allow_retry,
                                  fonts, hyphenation, layout);
}

ParagraphOutcome layout_whole_paragraph(uint64_t paragraph_index, const model::TextRun& run,
                                        std::span<const TextColumn> columns, model::LayoutCursor& cursor,
                                        float pending_space, RetryState retry, bool allow_retry,
                                        fonts::FontContext& fonts,
                                        const model::HyphenationContext& hyphenation, TextLayout& layout,
                                        uint64_t* consulted, float largest_size) {
    shaping::ShapedParagraph shaped = shaping::shape_paragraph(run, fonts);
    ParagraphMetrics metrics =
        range_metrics(shaped, run.style, 0, shaped.text.size(), true, nullptr, largest_size);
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
    float largest = largest_size;
    for (const auto& s : shaped.spans)
        largest = std::max(largest, s.style.size);
    flow.min_width = std::max(largest + run.style.left_indent + run.style.right_indent, 1.f);
    flow.use_grid = run.style.baseline_grid;

    auto items = build_break_items(shaped, drop_cap.end, run.style, hyphenation);
    FittedLines fitted = fit_lines(shaped, items, run.style, drop_cap, flow, allow_retry, cursor);
    if (consulted)
        *consulted = fitted.consulted;
    if (fitted.retry_line)
        return {ParagraphOutcome::Retry, *fitted.retry_line, 0};
    if (fitted.breaks.empty())
        return {ParagraphOutcome::Placed, 0, 0};
    return position_lines(paragraph_index, shaped, run.style, fitted, metrics, drop_cap, flow, cursor,
                          layout);
}

}  // namespace text::layout
