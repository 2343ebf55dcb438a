/*
 * Turns fitted line breaks into placed glyphs, carets, decorations and tab leaders, and appends
 * the finished lines to the layout. Each line copies its glyphs from the shaped runs, adds a
 * hyphen if needed, and stretches word spaces; the runs are then put in visual order, after which
 * letter spacing and tabs settle the widths. Only then can alignment fix the origin from which a
 * running pen places everything. Vertical positions are relative to the baseline until the slot's
 * baseline is added near the end, and a drop cap joins the first line after that.
 */
#include <algorithm>
#include <cmath>
#include <compare>

#include "common/fatal.h"
#include "text/layout/paragraph.h"
#include "text/unicode/unicode.h"

namespace text::layout {
namespace {

using shaping::ShapedGlyph;

// Bounds the glyphs drawn for one tab's leader, however wide the tab is.
constexpr size_t kMaxLeaderGlyphs = 4096;

// The part of a shaped run that lies on one line, with its byte range cut to the line. The glyphs
// are the line's own, since spacing and tabs rewrite their advances while the shaped paragraph
// stays unchanged.
struct LineRun {
    std::vector<ShapedGlyph> glyphs;
    size_t run = 0;
    uint64_t start = 0;
    uint64_t end = 0;
    uint8_t level = 0;
};

struct Leader {
    size_t run = 0;  // index into the line's visual runs
    // Counted from the line's text start, because the alignment offset is not known until the tabs
    // have been widened; the origin is added when the leader is drawn.
    float left = 0, right = 0;
    uint32_t character = 0;
};

GlyphRun empty_glyph_run(const shaping::ShapedRun& run, std::span<const model::TextSpan> spans, uint8_t rtl) {
    GlyphRun out;
    out.font = run.font;
    out.span = run.span;
    out.size = run.size;
    out.horizontal_scale = run.horizontal_scale;
    out.colour = run.span < spans.size() ? spans[run.span].style.decoration_colour : 0;
    out.rtl = rtl;
    return out;
}

// Tells which characters take part in word spacing. A tab does not, as its width comes from a tab
// stop, nor do the fixed U+2007 and U+202F; the no-break space U+00A0 does, like an ordinary
// space.
bool stretchable_space(char32_t c) {
    if (c == 0x20 || c == 0xA0)
        return true;
    if (c < 0x85 || c == 0x85 || c == 0x2007 || c == 0x2028 || c == 0x2029 || c == 0x202F)
        return false;
    return unicode::is_white_space(c);
}

// Rule L2: from the highest level down to the lowest odd level, every maximal sequence of runs at
// that level or above is reversed.
void reorder_visually(std::vector<LineRun>& runs) {
    if (runs.empty())
        return;
    // With no odd level, 255 keeps the loop below from running and the order stands. Runs A, B, C,
    // D at levels 0, 1, 2, 1 become A, D, C, B: level 2 reverses C alone, level 1 reverses the
    // last three. Whole runs move here; the glyphs inside them keep their order.
    uint8_t highest = 0, lowest_odd = 255;
    for (const auto& r : runs) {
        highest = std::max(highest, r.level);
        if (r.level & 1)
            lowest_odd = std::min(lowest_odd, r.level);
    }
    for (int level = highest; level >= lowest_odd && level > 0; --level)
        for (size_t i = 0; i < runs.size();) {
            if (runs[i].level < level) {
                ++i;
                continue;
            }
            size_t j = i;
            while (j < runs.size() && runs[j].level >= level)
                ++j;
            std::reverse(runs.begin() + long(i), runs.begin() + long(j));
            i = j;
        }
}

}  // namespace

// Needs one slot for each break, and the breaks in text order. On overflow the lines already
// appended stay in the layout, so a caller that wants to try again has to remove them itself.
ParagraphOutcome position_lines(uint64_t paragraph_index, const shaping::ShapedParagraph& shaped,
                                const model::ParagraphStyle& style, const FittedLines& fitted,
                                const ParagraphMetrics& metrics, const DropCap& drop_cap, LineFlow& flow,
                                model::LayoutCursor& cursor, TextLayout& layout) {
    std::string_view T = shaped.text;
    const auto& spans = shaped.spans;
    const size_t line_count = fitted.breaks.size();
    TabTable tabs = make_tab_table(style);
    float largest_span_size = 0;
    for (const auto& s : spans)
        largest_span_size = std::max(largest_span_size, s.style.size);

    size_t first_run = 0;
    for (size_t i = 0; i < line_count; ++i) {
        const LineBreak& br = fitted.breaks[i];
        const LineSlot& slot = fitted.slots[i];
        uint64_t s = br.start, t = br.content_end;
        if (!slot.found) {
            cursor = {0, 0, flow.columns.size()};
            // The second value is the byte where the unplaced text begins. For the first line it
            // is 0 rather than s, since with a drop cap that line starts behind the cap, and the
            // cap has not been placed either.
            return {ParagraphOutcome::Overflow, paragraph_index, i > 0 ? s : 0};
        }
        if (slot.column >= flow.columns.size())
            common::fatal("a line slot lies in a column of the frame");
        bool drop_line = drop_cap.end && i < drop_cap.lines;
        float indent =
            (i == 0 ? style.first_line_indent : 0) + style.left_indent + (drop_line ? drop_cap.indent : 0);
        // Kept at 1 or more, so that indents wider than the slot do not give a zero or negative
        // width.
        float measure = std::max(slot.right - slot.left - indent - style.right_indent, 1.f);

        bool last = i + 1 == line_count;
        bool justified;
        uint8_t alignment;
        // Values 0 to 2 justify the body and move only the last or a forced line, by 4 + align:
        // align 1 makes that 5, which is centred. Value 3 justifies the last line too, and 4 and
        // up never justify. An unforced last line still uses its break's ratio, but is placed by
        // its own alignment.
        if (style.align >= 4) {
            justified = false;
            alignment = style.align;
        } else if (style.align == 3) {
            justified = true;
            alignment = last ? 4 : 3;
        } else if (!last && !br.forced) {
            justified = true;
            alignment = style.align;
        } else {
            justified = !br.forced;
            alignment = uint8_t(4 + style.align);
        }

        // Runs follow each other through the text, and lines too: the runs ending by this line's
        // start are behind every later line.
        while (first_run < shaped.runs.size() && shaped.runs[first_run].end <= s)
            ++first_run;
        std::vector<LineRun> runs;
        for (size_t r = first_run; r < shaped.runs.size() && shaped.runs[r].start < std::max(s, t); ++r) {
            const auto& run = shaped.runs[r];
            if (run.end > s)
                runs.push_back({take_run_glyphs(T, run, s, t), r, std::max(run.start, s),
                                std::min(run.end, t), run.level});
        }

        if (br.hyphenated) {
            // The hyphen goes to the run holding the last byte of the line's content, so it takes
            // that run's font and size. This happens before the widths are summed, so its advance
            // counts.
            for (auto& lr : runs) {
                const auto& run = shaped.runs[lr.run];
                if (!(run.start < t && t <= run.end))
                    continue;
                std::string_view hyphen = run.font->has_glyph(0x2010) ? "\xE2\x80\x90" : "-";
                auto glyphs = shaping::shape_glyphs(hyphen, 0, hyphen.size(), run.face, run.params, run.level,
                                                    run.size);
                for (auto& g : glyphs) {
                    // Cluster t lies just past the content, which keeps the hyphen out of word
                    // spacing and gives it no caret.
                    g.cluster = t;
                    g.unsafe_to_break = 0;
                }
                // Glyphs stand from left to right within a run, so the end of right-to-left text
                // is at the front.
                if (run.level & 1)
                    lr.glyphs.insert(lr.glyphs.begin(), glyphs.begin(), glyphs.end());
                else
                    lr.glyphs.insert(lr.glyphs.end(), glyphs.begin(), glyphs.end());
                break;
            }
        }

        float desired = std::max(style.word_spacing, 0.01f);
        float r_used = justified ? br.ratio : 0;
        // A ratio of 1 reaches the widest word space and -1 the narrowest. With a desired 1 and a
        // maximum of 1.5, ratio 0.5 gives the factor 1.25; with a minimum of 0.8, ratio -0.5 gives
        // 0.9. A limit on the wrong side of the desired value counts as no room.
        float k = r_used >= 0 ? style.word_spacing_max - desired : desired - style.word_spacing_min;
        float factor = desired + r_used * std::max(k, 0.f);
        float W = 0;
        for (auto& lr : runs)
            for (auto& g : lr.glyphs) {
                if (g.cluster < t && g.cluster < T.size() && stretchable_space(unicode::decode(T, g.cluster)))
                    g.advance *= factor;
                W += g.advance;
            }

        // Must come before letter spacing, which spares the rightmost glyph, and before tabs,
        // which measure the text to their right.
        reorder_visually(runs);

        // Letters take only what the word spaces left over.
        if (justified && style.letter_spacing_max > 0 && measure - 0.01f > W) {
            size_t clusters = 0;
            for (const auto& lr : runs)
                for (size_t g = 0; g < lr.glyphs.size(); ++g)
                    if (g == 0 || lr.glyphs[g].cluster != lr.glyphs[g - 1].cluster)
                        ++clusters;
            if (clusters >= 2) {
                float limit = largest_span_size * style.letter_spacing_max;
                // There is one gap fewer than clusters: a measure of 100, a width of 91 and 10
                // clusters give 1 per gap. With a largest size of 12 and a limit of 0.05, that is
                // cut to 0.6.
                float extra = (measure - W) / float(clusters - 1);
                if (!std::isnan(limit))
                    extra = std::min(extra, limit);
                for (auto& lr : runs)
                    for (size_t g = 0; g < lr.glyphs.size(); ++g)
                        if (g + 1 == lr.glyphs.size() || lr.glyphs[g + 1].cluster != lr.glyphs[g].cluster)
                            lr.glyphs[g].advance += extra;
                // The rightmost glyph gives its share back, else the line would end in empty space
                // short of the margin. Trailing runs without glyphs are passed over.
                for (auto it = runs.rbegin(); it != runs.rend(); ++it)
                    if (!it->glyphs.empty()) {
                        it->glyphs.back().advance -= extra;
                        break;
                    }
            }
        }

        // Tabs, in visual order, with the pen counted from the line's text start.
        std::vector<Leader> leaders;
        float pen = 0;
        for (size_t ri = 0; ri < runs.size(); ++ri)
            for (size_t gi = 0; gi < runs[ri].glyphs.size(); ++gi) {
                auto& g = runs[ri].glyphs[gi];
                if (g.cluster >= T.size() || T[g.cluster] != '\t') {
                    pen += g.advance;
                    continue;
                }
                model::TabStop stop = next_tab_stop(tabs, pen);
                float w = 0;
                bool done = false;
                // Measures the text this tab has to align: everything to its right up to the next
                // tab or, when the stop aligns on a character, up to that character. An align
                // value below 0x110000 is such a character.
                for (size_t rj = ri; rj < runs.size() && !done; ++rj)
                    for (size_t gj = rj == ri ? gi + 1 : 0; gj < runs[rj].glyphs.size(); ++gj) {
                        const auto& h = runs[rj].glyphs[gj];
                        char32_t c = h.cluster < T.size() ? unicode::decode(T, h.cluster) : 0;
                        if (c == '\t' || (stop.align < 0x110000 && c == stop.align)) {
                            done = true;
                            break;
                        }
                        w += h.advance;
                    }
                // For a stop at 200 followed by 60 of text, the text starts at 200, 170 or 140 for
                // left, centre and the remaining kinds. On a character stop, the character itself
                // thus begins at 200.
                float target = stop.align == model::kTabLeft     ? stop.position
                               : stop.align == model::kTabCentre ? stop.position - 0.5f * w
                                                                 : stop.position - w;
                // The pen never moves back: text already past the target gives the tab no width,
                // and what follows starts right there.
                g.advance = std::max(target - pen, 0.f);
                if (stop.leader != model::kNoLeader)
                    leaders.push_back({ri, pen, pen + g.advance, stop.leader});
                pen += g.advance;
            }
        // The tabs have replaced their shaped advances, so the earlier W no longer holds and
        // alignment needs the new sum.
        float W2 = pen;
        float offset = alignment == 5 ? (measure - W2) * 0.5f : alignment == 6 ? measure - W2 : 0;
        float text_start = slot.left + indent;
        float origin = text_start + offset;

        LaidLine line;
        line.paragraph = paragraph_index;
        pen = origin;
        for (const auto& lr : runs) {
            const auto& run = shaped.runs[lr.run];
            GlyphRun out = empty_glyph_run(run, spans, lr.level & 1);
            float run_pen = pen;
            for (const auto& g : lr.glyphs) {
                out.glyphs.push_back(
                    {g.cluster, g.glyph, pen + g.x_offset, run.vertical_offset + g.y_offset, g.advance});
                pen += g.advance;
            }

            // Caret segments: one extent per cluster, split evenly over its grapheme clusters.
            std::vector<uint64_t> clusters;
            for (const auto& g : lr.glyphs)
                clusters.push_back(g.cluster);
            // Clusters rise through a left-to-right run and fall through a right-to-left one, so
            // sorting them is a reversal at most, which keeps a line of a long run linear.
            if (std::is_sorted(clusters.rbegin(), clusters.rend()))
                std::reverse(clusters.begin(), clusters.end());
            else if (!std::is_sorted(clusters.begin(), clusters.end()))
                std::sort(clusters.begin(), clusters.end());
            clusters.erase(std::unique(clusters.begin(), clusters.end()), clusters.end());
            // Glyphs of one cluster stand together, and their joint extent becomes the width that
            // its carets share.
            for (size_t g = 0; g < out.glyphs.size();) {
                uint64_t c = out.glyphs[g].cluster;
                float left = out.glyphs[g].x, right = out.glyphs[g].x + out.glyphs[g].advance;
                size_t h = g;
                for (; h < out.glyphs.size() && out.glyphs[h].cluster == c; ++h) {
                    left = std::min(left, out.glyphs[h].x);
                    right = std::max(right, out.glyphs[h].x + out.glyphs[h].advance);
                }
                g = h;
                uint64_t limit = std::max(lr.end, t);
                // Passes over glyphs that stand for no text of this line, such as the added
                // hyphen.
                if (c >= limit && c != lr.start)
                    continue;
                // A cluster reaches to the next higher one in the run, or to the run's end:
                // clusters 3, 3, 6 in a run ending at 8 give [3, 6) and [6, 8).
                auto above = std::upper_bound(clusters.begin(), clusters.end(), c);
                uint64_t end = std::max(c, lr.end);
                if (above != clusters.end() && *above < end)
                    end = *above;
                if (end > T.size())
                    end = T.size();
                auto pieces = unicode::grapheme_boundaries(T.substr(c, end > c ? end - c : 0));
                // Boundaries include both ends, so n + 1 of them make n pieces. A ligature of
                // three letters, 30 wide, gets three carets of 10.
                size_t count = std::max<size_t>(pieces.size() > 1 ? pieces.size() - 1 : 1, 1);
                float width = (right - left) / float(count);
                std::vector<CaretSegment> segs;
                for (size_t q = 0; q < count; ++q) {
                    uint64_t ps = c + (q < pieces.size() ? pieces[q] : 0);
                    uint64_t pe = q + 1 < pieces.size() ? c + pieces[q + 1] : end;
                    // In right-to-left text the first piece lies at the right edge; the reversal
                    // below then lists the segments from left to right.
                    float x0 = lr.level & 1 ? right - width * float(q + 1) : left + width * float(q);
                    segs.push_back({ps, pe, x0, x0 + width, uint8_t(lr.level & 1)});
                }
                if (lr.level & 1)
                    std::reverse(segs.begin(), segs.end());
                line.carets.insert(line.carets.end(), segs.begin(), segs.end());
            }

            if (run.span < spans.size()) {
                const auto& st = spans[run.span].style;
                float scale = run.size / run.font->units_per_em;
                auto bar = [&](float thickness, float position, uint8_t kind) {
                    // Font units become layout units, with y growing downward. At size 20 and 1000
                    // units per em, a thickness of 50 and a position of -100 give a bar 1 thick at
                    // y 2.5 below the baseline.
                    float th = thickness * scale;
                    line.decorations.push_back({run_pen, pen, th / 2 - position * scale + run.vertical_offset,
                                                th, st.decoration_colour, kind});
                };
                if (st.underline)
                    bar(run.font->underline_thickness, run.font->underline_position, kUnderline);
                if (st.strikethrough)
                    bar(run.font->strikeout_thickness, run.font->strikeout_position, kStrikethrough);
            }
            line.glyph_runs.push_back(std::move(out));
        }

        // The run indices stored with the leaders refer to the visual order, so the runs must not
        // be moved between the tab step and this one.
        for (const auto& leader : leaders) {
            const auto& run = shaped.runs[runs[leader.run].run];
            uint32_t glyph = run.face->glyph_for(leader.character);
            if (glyph == 0)
                continue;
            float A = float(run.face->horizontal_advance(glyph)) * run.size / run.font->units_per_em *
                      run.horizontal_scale;
            // Very narrow glyphs would fill a gap with a huge number of copies. Written as a
            // negation, the test also turns away a NaN advance.
            if (!(A >= 0.05f * run.size))
                continue;
            GlyphRun dots = empty_glyph_run(run, spans, 0);
            // Half an advance stays free at both ends: in a gap from 0 to 50 with A of 10, glyphs
            // start at 5, 15, 25 and 35.
            for (float x = leader.left + origin + A / 2;
                 x + A <= leader.right + origin - A / 2 && dots.glyphs.size() < kMaxLeaderGlyphs; x += A)
                dots.glyphs.push_back({run.start, glyph, x, run.vertical_offset, A});
            line.glyph_runs.push_back(std::move(dots));
        }

        // Without runs there is nothing to hang a caret on, so one of zero width marks where text
        // would appear: the middle, the right edge, or the left.
        if (runs.empty()) {
            bool rtl = shaped.base_level & 1;
            float x = alignment == 5            ? text_start + measure / 2
                      : (alignment == 6 || rtl) ? text_start + measure
                                                : text_start;
            line.carets.push_back({s, s, x, x, uint8_t(rtl)});
        }

        // Has to run before the drop cap is inserted, because the cap's glyphs already carry their
        // final y and would be shifted twice.
        for (auto& gr : line.glyph_runs)
            for (auto& g : gr.glyphs)
                g.y += slot.baseline;
        for (auto& d : line.decorations)
            d.y += slot.baseline;

        line.start = s;
        if (i == 0 && drop_cap.end) {
            uint64_t n = drop_cap.lines;
            // An estimate for when line n is absent or in another column: a baseline of 100 with a
            // line height of 14 and 3 lines gives 128. Otherwise the real baseline of line n is
            // used, which may differ from it.
            float B = slot.baseline + float(n - 1) * metrics.line_height;
            if (n - 1 < line_count && fitted.slots[n - 1].found && fitted.slots[n - 1].column == slot.column)
                B = fitted.slots[n - 1].baseline;
            // The cap stands at the left indent; the first-line indent moves only the text beside
            // it.
            float dpen = slot.left + style.left_indent;
            std::vector<GlyphRun> cap_runs;
            std::vector<CaretSegment> cap_carets;
            for (const auto& run : shaped.runs) {
                if (run.start >= drop_cap.end)
                    continue;
                GlyphRun gr = empty_glyph_run(run, spans, run.level & 1);
                float before = dpen;
                for (const auto& g : take_run_glyphs(T, run, 0, drop_cap.end)) {
                    gr.glyphs.push_back({g.cluster, g.glyph, dpen + g.x_offset,
                                         B + g.y_offset + run.vertical_offset, g.advance});
                    dpen += g.advance;
                }
                cap_carets.push_back(
                    {run.start, std::min(run.end, drop_cap.end), before, dpen, uint8_t(run.level & 1)});
                cap_runs.push_back(std::move(gr));
            }
            line.glyph_runs.insert(line.glyph_runs.begin(), cap_runs.begin(), cap_runs.end());
            line.carets.insert(line.carets.begin(), cap_carets.begin(), cap_carets.end());
            // The breaks begin behind the cap, so the line is stretched back to cover the cap's
            // bytes.
            line.start = 0;
        }

        line.content_end = t;
        line.next = br.next;
        line.frame = flow.columns[slot.column].frame;
        line.column = flow.columns[slot.column].column;
        line.x = slot.left;
        line.width = slot.right - slot.left;
        line.baseline = slot.baseline;
        const LineMetrics lm = i < flow.line_metrics.size()
                                   ? flow.line_metrics[i]
                                   : LineMetrics{metrics.ascent, metrics.descent, metrics.line_height};
        line.ascent = lm.ascent;
        line.descent = lm.descent;
        line.ratio = r_used;
        line.hyphenated = br.hyphenated;
        line.rtl = shaped.base_level & 1;
        layout.lines.push_back(std::move(line));
    }
    // With no lines the cursor stays where it was.
    if (line_count > 0)
        cursor = flow.cursor_after(line_count - 1);
    return {ParagraphOutcome::Placed, 0, 0};
}

}  // namespace text::layout
