/*
 * Turns a text frame into columns and finds where each line of a paragraph can sit in them.
 * build_columns checks and splits the frame and flattens its outline and exclusions to segments.
 * LineFlow::slot_for_line then moves a baseline down a column, uses scanline_intervals to see what
 * the shapes leave free, and takes the widest piece. Each line starts from the result of the one
 * before, so slots are filled in order and kept; after a change to the flow's metrics, start,
 * columns or break_before, slots and history must both be cleared. cursor_after hands the end
 * position to the next paragraph.
 */
#include "text/layout/frames.h"

#include <algorithm>
#include <cmath>
#include <compare>
#include <limits>

#include "geometry/bounds.h"
#include "geometry/flatten.h"

namespace text::layout {
namespace {

constexpr double kLimit = 100000000;
constexpr float kInfinity = std::numeric_limits<float>::infinity();

// The negated comparison makes NaN count as out of range too.
bool out_of_range(double v) {
    return !(std::fabs(v) <= kLimit);
}

// NaN passes through so that the caller decides: a NaN inset makes the frame's edges fail the
// range check, while a NaN column gap is replaced by 0.
double clamp_nan_kept(double v, double lo, double hi) {
    return std::isnan(v) ? v : std::min(std::max(v, lo), hi);
}

// Orders two corners that may be swapped: 100 and 20 give left 20 and right 100. If either is NaN
// the first is returned, so a NaN in x leaves either a NaN edge or a zero width, and build_columns
// rejects both.
double pick(double first, double second, bool min) {
    if (std::isnan(second))
        return first;
    if (std::isnan(first))
        return first;
    return min ? std::min(first, second) : std::max(first, second);
}

std::optional<geometry::Rect> path_bounds(std::span<const geometry::PathElement> path) {
    return geometry::bounding_box(path);
}

}  // namespace

// Produces closed loops, as the winding count in scanline_intervals needs: a subpath left open
// gets a segment back to its start, both when the next one begins and at the end of the path.
FlatShape flatten_outline(std::span<const geometry::PathElement> path) {
    FlatShape out;
    geometry::Point current{}, start{};
    bool open = false;
    auto close_subpath = [&] {
        if (open && (current.x != start.x || current.y != start.y))
            out.push_back({current.x, current.y, start.x, start.y});
        // Drawing that goes on after a close without a new move starts from the subpath's starting
        // point.
        current = start;
    };
    geometry::flatten(path, 0.25, [&](const geometry::PathElement& e) {
        switch (e.kind) {
            case geometry::ElementKind::MoveTo:
                close_subpath();
                start = current = e.points[0];
                open = true;
                break;
            case geometry::ElementKind::LineTo:
                if (!open) {
                    start = current;
                    open = true;
                }
                out.push_back({current.x, current.y, e.points[0].x, e.points[0].y});
                current = e.points[0];
                break;
            case geometry::ElementKind::Close:
                close_subpath();
                break;
            default:
                break;
        }
    });
    close_subpath();
    return out;
}

// Gives the stretches of the line at height y that lie inside the shape by the nonzero winding
// rule, from left to right.
std::vector<std::pair<double, double>> scanline_intervals(const FlatShape& shape, double y) {
    struct Crossing {
        double x;
        int winding;
    };
    std::vector<Crossing> crossings;
    // Each edge includes its upper end and excludes its lower one, so a vertex shared by two edges
    // going the same way counts once. Horizontal edges match neither test, which also keeps the
    // divisor from being zero.
    for (const auto& s : shape) {
        if (s.y0 <= y && y < s.y1)
            crossings.push_back({s.x0 + (s.x1 - s.x0) * (y - s.y0) / (s.y1 - s.y0), +1});
        else if (s.y1 <= y && y < s.y0)
            crossings.push_back({s.x0 + (s.x1 - s.x0) * (y - s.y0) / (s.y1 - s.y0), -1});
    }
    // strong_order ranks NaN as well, so the comparator stays a valid ordering for any crossing.
    std::stable_sort(crossings.begin(), crossings.end(),
                     [](const Crossing& a, const Crossing& b) { return std::strong_order(a.x, b.x) < 0; });
    std::vector<std::pair<double, double>> out;
    int sum = 0;
    double from = 0;
    for (const auto& c : crossings) {
        int before = sum;
        // Nested loops of the same direction give sums 1, 2, 1, 0 and so one interval; an inner
        // loop of opposite direction gives 1, 0, 1, 0 and leaves a hole.
        sum += c.winding;
        if (before == 0 && sum != 0)
            from = c.x;
        else if (before != 0 && sum == 0)
            out.emplace_back(from, c.x);
    }
    return out;
}

// An empty result means the frame can hold no text: its path has no bounds, its edges are out of
// range, or the inset leaves no width, or no height in a frame that does not grow.
std::vector<TextColumn> build_columns(const model::TextFrame& frame) {
    double x0, y0, x1, y1;
    std::optional<FlatShape> outline;
    bool rectangle = std::holds_alternative<model::FrameRect>(frame.shape);
    if (rectangle) {
        const auto& r = std::get<model::FrameRect>(frame.shape);
        x0 = r.x0, y0 = r.y0, x1 = r.x1, y1 = r.y1;
    } else {
        const auto& path = std::get<geometry::Path>(frame.shape);
        auto box = path_bounds(path);
        if (!box)
            return {};
        x0 = box->x0, y0 = box->y0, x1 = box->x1, y1 = box->y1;
        outline = flatten_outline(path);
    }
    double inset = clamp_nan_kept(frame.inset, 0, kLimit);
    double left = pick(x0, x1, true) + inset, top = pick(y0, y1, true) + inset;
    double right = pick(x0, x1, false) - inset, bottom = pick(y0, y1, false) - inset;
    if (out_of_range(left) || out_of_range(bottom) || out_of_range(top) || out_of_range(right) ||
        right - left <= 0 || (bottom <= top && frame.grow == 0))
        return {};
    double n = frame.columns == 0 ? 1 : frame.columns;
    double gap = clamp_nan_kept(frame.column_gap, 0, kLimit);
    if (std::isnan(gap))
        gap = 0;
    // A frame 300 wide with 3 columns and a gap of 15 gives (300 - 30) / 3 = 90, with columns
    // starting at 0, 105 and 210 from the left. The floor of 1 applies when the gaps use up the
    // frame.
    double width = std::max((right - left - (n - 1) * gap) / n, 1.0);

    std::vector<FlatShape> exclusions;
    for (const auto& path : frame.exclusions) {
        auto box = path_bounds(path);
        if (!box || out_of_range(box->x0) || out_of_range(box->x1) || out_of_range(box->y0) ||
            out_of_range(box->y1))
            continue;
        // An exclusion without usable bounds was skipped above; it does not reject the whole
        // frame.
        exclusions.push_back(flatten_outline(path));
    }

    std::vector<TextColumn> out;
    for (uint64_t j = 0; j < uint64_t(n); ++j) {
        double l = left + double(j) * (width + gap), r = l + width;
        if (!std::isfinite(r))
            break;
        TextColumn c;
        c.exclusions = exclusions;
        c.outline = outline;
        c.column = j;
        c.grid = frame.grid;
        c.left = float(l);
        c.right = float(r);
        c.top = float(top);
        // Only a rectangle can grow without end; a path frame keeps the bottom of its bounds.
        c.bottom = rectangle && frame.grow == 1 ? kInfinity : float(bottom);
        out.push_back(std::move(c));
    }
    return out;
}

// Fills the cache up to the requested line. The column in a slot is an index into this flow's
// columns, not the number stored in TextColumn::column.
LineSlot LineFlow::slot_for_line(uint64_t line) {
    while (slots.size() < line + 1) {
        uint64_t k = slots.size();
        if (!slots.empty() && !slots.back().found) {
            // Once a line finds no slot, no later line does.
            slots.push_back({});
            history.push_back({0, history.back().y, columns.size()});
            continue;
        }
        SlotHistory prev =
            k == 0 ? SlotHistory{start.has_y == 1 ? 1u : 0u, start.y, start.column} : history[k - 1];
        // A forced break moves on a column only if something was placed before it, so a paragraph
        // already opening a column does not skip it.
        bool forced = break_before && *break_before == k;
        uint64_t c = forced && prev.found ? prev.column + 1 : prev.column;
        bool continuing = prev.found && !forced;
        LineMetrics m = k < line_metrics.size() ? line_metrics[k] : default_metrics;
        // The distance a blocked baseline moves before the next try: an advance of 16 gives steps
        // of 4.
        float base_step = std::max(m.advance * 0.25f, 1.f);

        std::optional<LineSlot> found;
        bool give_up = false;
        for (; c < columns.size() && !found && !give_up; ++c, continuing = false) {
            const TextColumn& col = columns[c];
            float step = base_step;
            // Only the first column tried can continue below earlier text. In a fresh column the
            // line's top touches the column's top, and first_space is not added.
            float y = continuing ? prev.y + m.advance + (k == 0 ? first_space : 0) : col.top + m.ascent;
            if (use_grid && col.grid.enabled == 1 && std::isfinite(col.grid.origin) &&
                std::isfinite(col.grid.increment) && col.grid.increment >= 1) {
                float inc = col.grid.increment, origin = col.grid.origin;
                // Rounds the baseline down the page to the next grid line. With origin 0 and
                // increment 12, y = 25 becomes 36, while 24.005 becomes 24 because of the small
                // tolerance. Stepping by the increment then keeps later tries on the grid.
                y = std::max(std::ceil((y - origin) / inc - 0.001f), 0.f) * inc + origin;
                step = inc;
            }
            for (uint32_t t = 0;; ++t) {
                // Leaves this column when the line would pass its bottom, when the position is no
                // longer finite, when y is so large that adding the step changes nothing, or after
                // 20000 tries.
                if (!std::isfinite(y + m.descent) || y + step == y || t > 19999 ||
                    y + m.descent > col.bottom + 0.01f)
                    break;
                double band_top = double(y) - m.ascent, band_bottom = double(y) + m.descent;
                // The outer samples lie 0.01 inside the band so that a line flush with the outline
                // still fits: in a square from 0 to 10, height 10 crosses no edge but 9.99 does.
                double h1 = band_top + 0.01, h2 = (band_top + band_bottom) * 0.5, h3 = band_bottom - 0.01;
                std::vector<std::pair<double, double>> free;
                if (!col.outline) {
                    free.emplace_back(col.left, col.right);
                } else {
                    for (auto [a, b] : scanline_intervals(*col.outline, h1)) {
                        a = std::max(a, double(col.left));
                        b = std::min(b, double(col.right));
                        if (a < b)
                            free.emplace_back(a, b);
                    }
                    // A piece stays free only where the outline covers it at all three sampled
                    // heights.
                    for (double h : {h2, h3}) {
                        std::vector<std::pair<double, double>> next;
                        auto at = scanline_intervals(*col.outline, h);
                        for (auto [a, b] : free)
                            for (auto [c0, c1] : at)
                                if (std::max(a, c0) < std::min(b, c1))
                                    next.emplace_back(std::max(a, c0), std::min(b, c1));
                        free = std::move(next);
                    }
                }
                for (const auto& ex : col.exclusions) {
                    // Gathers the exclusion's full horizontal extent within the band. Text is kept
                    // out of all of it, gaps between its parts included. If nothing is taken, e0
                    // stays above e1 and the exclusion is ignored below.
                    double e0 = std::numeric_limits<double>::infinity(), e1 = -e0;
                    auto take = [&](double x) {
                        e0 = std::min(e0, x);
                        e1 = std::max(e1, x);
                    };
                    for (const auto& s : ex) {
                        double lo = std::min(s.y0, s.y1), hi = std::max(s.y0, s.y1);
                        if (hi < band_top || lo > band_bottom)
                            continue;
                        // For a nearly flat edge both ends are taken, since dividing by its height
                        // would be unstable.
                        if (std::fabs(s.y1 - s.y0) < 0.000000001) {
                            take(s.x0);
                            take(s.x1);
                            continue;
                        }
                        for (double h : {std::max(band_top, lo), std::min(band_bottom, hi)})
                            take(s.x0 + (s.x1 - s.x0) * (h - s.y0) / (s.y1 - s.y0));
                    }
                    for (double h : {h1, h2, h3})
                        for (auto [a, b] : scanline_intervals(ex, h)) {
                            take(a);
                            take(b);
                        }
                    if (!(e1 > e0))
                        continue;
                    std::vector<std::pair<double, double>> next;
                    for (auto [a, b] : free) {
                        // Cuts the extent out of the piece, which can leave two: 0 to 100 without
                        // 40 to 60 leaves 0 to 40 and 60 to 100.
                        if (a < e1 && e0 < b) {
                            if (e0 > a)
                                next.emplace_back(a, e0);
                            if (e1 < b)
                                next.emplace_back(e1, b);
                        } else {
                            next.emplace_back(a, b);
                        }
                    }
                    free = std::move(next);
                }
                const std::pair<double, double>* widest = nullptr;
                // A line uses one piece only. On equal widths the later one wins, here the one
                // further right.
                for (const auto& r : free)
                    if (!widest || std::strong_order(r.second - r.first, widest->second - widest->first) >= 0)
                        widest = &r;
                if (widest && float(widest->second) - float(widest->first) >= min_width) {
                    found = LineSlot{1, c, float(widest->first), float(widest->second), y};
                    break;
                }
                // An endless column never fails the bottom test, so the search stops far below its
                // top and tries no further columns.
                if (std::isinf(col.bottom) && y > col.top + 1000000) {
                    give_up = true;
                    break;
                }
                y += step;
            }
            if (found)
                break;
        }
        if (found) {
            slots.push_back(*found);
            history.push_back({1, found->baseline, found->column});
        } else {
            slots.push_back({});
            // The column index past the end records that no room is left; later lines inherit it.
            history.push_back({0, prev.y, columns.size()});
        }
    }
    return slots[line];
}

// When the line has no slot, the returned column lies past the last one, so a paragraph started
// from this cursor on the same columns finds no slot either.
model::LayoutCursor LineFlow::cursor_after(uint64_t line) {
    LineSlot s = slot_for_line(line);
    if (!s.found)
        return {0, 0, columns.size()};
    return {1, s.baseline, s.column};
}

}  // namespace text::layout
