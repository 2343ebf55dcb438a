/*
 * Places paragraphs one after another through the columns, going back when a paragraph asks for
 * another try or must stay with its neighbour, then shifts the finished lines for vertical
 * alignment. The cursor and the space pending from the previous paragraph carry state forward;
 * both are saved before each paragraph so that it can be laid out again. Line ranges are gathered
 * once the loop ends, and frame bottoms only after the lines have moved.
 */
#include "text/layout/layout.h"

#include <algorithm>
#include <cmath>

#include "text/layout/frames.h"
#include "text/layout/paragraph.h"
#include "text/model/sanitize.h"

namespace text::layout {
namespace {

struct Snapshot {
    model::LayoutCursor cursor;
    float pending = 0;
    size_t lines = 0;
};

// Glyph and decoration positions are absolute, so they must move along with the baseline.
void move_line(LaidLine& line, float dy) {
    line.baseline += dy;
    for (auto& run : line.glyph_runs)
        for (auto& g : run.glyphs)
            g.y += dy;
    for (auto& d : line.decorations)
        d.y += dy;
}

}  // namespace

TextLayout layout_text(std::span<const model::TextRun> runs, const model::TextFrame& frame,
                       fonts::FontContext& fonts, const model::HyphenationContext& hyphenation,
                       const model::ParagraphStart& start) {
    std::vector<model::SanitizedRun> prepared;
    prepared.reserve(runs.size());
    for (const auto& run : runs)
        prepared.push_back(model::sanitize_run(run));
    std::vector<TextColumn> columns = build_columns(frame);

    TextLayout layout;
    model::LayoutCursor cursor;
    // A column equal to the count means that no column is left, so with two columns a start at 9
    // becomes 2.
    cursor.column = std::min<uint64_t>(start.cursor.column, columns.size());
    cursor.has_y = start.cursor.has_y == 1 && std::isfinite(start.cursor.y) ? 1 : 0;
    cursor.y = start.cursor.has_y == 1 ? start.cursor.y : 0;
    float pending = std::isfinite(start.pending_space) && start.pending_space > 0 ? start.pending_space : 0;
    layout.frames.push_back({});

    std::vector<Snapshot> snapshots;
    std::vector<RetryState> retry(runs.size());
    size_t rollbacks = 0;
    // Once this many rollbacks are used, neither a retry nor a keep is granted and the loop can
    // only go forward. With three paragraphs that is 14.
    const size_t budget = 2 * runs.size() + 8;

    // The retry entries are left alone, so the next attempt runs under other terms than the one
    // undone.
    auto undo_to = [&](size_t m) {
        cursor = snapshots[m].cursor;
        pending = snapshots[m].pending;
        layout.lines.resize(snapshots[m].lines);
        ++rollbacks;
    };

    for (size_t m = 0; m < runs.size();) {
        // Drops snapshots from an attempt that was rolled back, which leaves this paragraph's as
        // the last.
        snapshots.resize(m);
        snapshots.push_back({cursor, pending, layout.lines.size()});
        const model::TextRun& run = prepared[m].get();
        bool allow_retry = rollbacks < budget && retry[m].forced == 0;
        ParagraphOutcome outcome = layout_paragraph(m, run, columns, cursor, pending, retry[m], allow_retry,
                                                    fonts, hyphenation, layout);
        if (outcome.tag == ParagraphOutcome::Retry) {
            retry[m] = {1, outcome.value1};
            undo_to(m);
            continue;
        }
        if (rollbacks < budget && m > 0) {
            const model::ParagraphStyle& previous = prepared[m - 1].get().style;
            uint32_t k = previous.keep_with_next;
            if (k != 0 && retry[m - 1].forced == 0) {
                size_t p0 = snapshots[m - 1].lines, p1 = snapshots[m].lines, c1 = layout.lines.size();
                bool roll = false;
                bool began_inside = snapshots[m - 1].cursor.has_y == 1;
                if (p0 == p1) {
                    roll = c1 > p1 && began_inside;
                } else {
                    auto key = [&](size_t i) {
                        return std::pair{layout.lines[i].frame, layout.lines[i].column};
                    };
                    bool all_with_last = true;
                    for (size_t i = p1; i < std::min<size_t>(p1 + k, c1); ++i)
                        all_with_last = all_with_last && key(i) == key(p1 - 1);
                    // Moving helps only if the previous paragraph began part-way down a column and
                    // ends in the column it began in; at a column's top it would gain no room.
                    roll = !all_with_last && began_inside && key(p0) == key(p1 - 1);
                }
                if (roll) {
                    retry[m - 1] = {1, 0};
                    undo_to(m - 1);
                    --m;
                    continue;
                }
            }
        }
        // Handled after the keep rule, so that an overflowing paragraph can still move the one
        // before it.
        if (outcome.tag == ParagraphOutcome::Overflow) {
            layout.overflowed = 1;
            layout.overflow_at = {outcome.value1, outcome.value2};
            break;
        }
        pending = std::max(run.style.space_after, 0.f);
        ++m;
    }

    // One start for each paragraph tried, the overflowing one included.
    for (const auto& s : snapshots)
        layout.paragraph_starts.push_back({s.cursor, s.pending});
    layout.end = cursor;
    layout.pending_space = layout.overflowed ? 0 : pending;

    for (uint64_t f = 0; f < layout.frames.size(); ++f) {
        auto& summary = layout.frames[f];
        for (size_t i = 0; i < layout.lines.size(); ++i)
            if (layout.lines[i].frame == f) {
                // end_line is one past the last line, so 0 can only mean that no line was seen
                // yet.
                if (summary.end_line == 0)
                    summary.first_line = i;
                summary.end_line = i + 1;
            }
    }

    uint8_t a = frame.vertical_align;
    for (const auto& column : columns) {
        // A growing column has no bottom to align to, and text that overflowed is not spread out.
        if (a == model::kTop || std::isinf(column.bottom) || (a == model::kJustify && layout.overflowed))
            continue;
        std::vector<size_t> in_column;
        for (size_t i = 0; i < layout.lines.size(); ++i)
            if (layout.lines[i].frame == 0 && layout.lines[i].column == column.column)
                in_column.push_back(i);
        if (in_column.empty())
            continue;
        const LaidLine& last = layout.lines[in_column.back()];
        // With a column from 0 to 100 and a last line ending at 36, free is 64: centred lines move
        // by 32, and three justified lines by 0, 32 and 64.
        float free =
            std::max((column.bottom - column.top) - (last.baseline + last.descent - column.top), 0.f);
        for (size_t j = 0; j < in_column.size(); ++j) {
            float dy = a == model::kCentre    ? free * 0.5f
                       : a == model::kBottom  ? free
                       : in_column.size() > 1 ? float(j) * free / float(in_column.size() - 1)
                                              : 0;
            if (a == model::kCentre || a == model::kBottom || a == model::kJustify)
                move_line(layout.lines[in_column[j]], dy);
        }
    }

    for (auto& summary : layout.frames)
        summary.bottom = 0;
    for (const auto& line : layout.lines)
        if (line.frame < layout.frames.size())
            layout.frames[line.frame].bottom =
                std::max(layout.frames[line.frame].bottom, line.baseline + line.descent);
    return layout;
}

}  // namespace text::layout
