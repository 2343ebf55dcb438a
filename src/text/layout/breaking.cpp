#include "text/layout/breaking.h"

#include <algorithm>
#include <cmath>
#include <compare>
#include <limits>

#include "text/unicode/unicode.h"

namespace text::layout {
namespace {

constexpr size_t kMaxActive = 256;

bool is_forced(const BreakItem& it) {
    return it.kind == kPenalty && it.a <= kForcedBreak;
}

bool is_breakpoint(std::span<const BreakItem> items, size_t i) {
    const BreakItem& it = items[i];
    if (it.kind == kPenalty)
        return it.a < kNoBreak;
    if (it.kind != kGlue || i == 0)
        return false;
    bool after_box = items[i - 1].kind == kBox || items[i - 1].kind == kTabBox;
    bool before_forced = i + 1 < items.size() && is_forced(items[i + 1]);
    return after_box && !before_forced;
}

size_t first_line_start(std::span<const BreakItem> items) {
    size_t k = 0;
    while (k < items.size() && items[k].kind == kPenalty && !is_forced(items[k]))
        ++k;
    return k;
}

size_t next_line_start(std::span<const BreakItem> items, size_t b) {
    size_t k = b + 1;
    while (k < items.size() && items[k].kind != kBox && items[k].kind != kTabBox && !is_forced(items[k]))
        ++k;
    return k;
}

bool hyphen_point(const BreakItem& it) {
    return it.kind == kPenalty && it.flagged && it.width > 0;
}

float line_width(LineFlow& flow, const BreakParams& p, uint64_t line) {
    LineSlot slot = flow.slot_for_line(line);
    float w = slot.found ? slot.right - slot.left : 1000000.f;
    w -= p.style->left_indent;
    w -= p.style->right_indent;
    if (line == 0)
        w -= p.style->first_line_indent;
    if (line < p.drop_cap_lines)
        w -= p.drop_cap_width;
    return std::max(w, 1.f);
}

struct Node {
    std::optional<size_t> prev;
    std::optional<size_t> brk;
    size_t start = 0;
    uint64_t lines = 0;
    int fitness = 1;
    double overflow = 0;  // summed over the overfull lines before this break (last pass only)
    uint32_t excess = 0;  // hyphenated lines past the limit before this break (last pass only)
    double total = 0;
    float ratio = 0;
    uint32_t hyphens = 0;
    float width = 0;          // of the line that starts here
    bool after_hyphen = false;  // the break is a visible hyphen
};

// How the last pass ranks two ways of breaking: by how far lines stick out, so that a word wider
// than its line stands alone and the lines around it break as they would without it; then by the
// hyphenated lines past the limit on consecutive ones, so that the limit holds wherever some set
// of breaks keeps it, however loose its lines; then by demerits. The other passes see neither.
struct Rank {
    double overflow = 0;
    uint32_t excess = 0;
    double total = 0;
};
bool better(const Rank& a, const Rank& b) {
    if (a.overflow != b.overflow)
        return a.overflow < b.overflow;
    if (a.excess != b.excess)
        return a.excess < b.excess;
    return std::strong_order(a.total, b.total) < 0;
}
Rank rank(const Node& n) {
    return {n.overflow, n.excess, n.total};
}

std::optional<std::vector<std::pair<uint64_t, float>>> optimal_pass(LineFlow& flow, const BreakParams& p,
                                                                    float tolerance, bool hyphenate,
                                                                    bool emergency) {
    auto items = p.items;
    size_t n = items.size();
    std::vector<float> W(n + 1, 0), Y(n + 1, 0), Z(n + 1, 0);
    for (size_t j = 0; j < n; ++j) {
        const auto& it = items[j];
        bool box = it.kind == kBox || it.kind == kTabBox;
        W[j + 1] = W[j] + (box || it.kind == kGlue ? it.width : 0);
        Y[j + 1] = Y[j] + (it.kind == kGlue ? it.a : 0);
        Z[j + 1] = Z[j] + (it.kind == kGlue ? it.b : 0);
    }
    uint32_t max_hyphenated = p.style->max_hyphenated_lines;
    std::vector<Node> nodes;
    // About one node per breakpoint and fitness class that some line reaches.
    nodes.reserve(n + 1);
    nodes.push_back(Node{std::nullopt, std::nullopt, first_line_start(items), 0, 1, 0, 0, 0, 0, 0,
                         line_width(flow, p, 0), false});
    std::vector<size_t> active = {0}, next_active;

    for (size_t i = 0; i < n; ++i) {
        if (!is_breakpoint(items, i))
            continue;
        const BreakItem& it = items[i];
        if (!hyphenate && hyphen_point(it) && it.a > kForcedBreak)
            continue;
        bool penalty = it.kind == kPenalty;
        float value = penalty ? it.a : 0;
        bool flagged = penalty && it.flagged;
        bool forced = penalty && value <= kForcedBreak;
        float extra = penalty ? it.width : 0;

        struct Candidate {
            size_t node;
            Rank rank;
            float ratio;
        };
        std::optional<Candidate> slots[4];
        next_active.clear();
        for (size_t a : active) {
            const Node& node = nodes[a];
            if (node.start > i) {
                next_active.push_back(a);
                continue;
            }
            float L = W[i] - W[node.start] + extra;
            float y = Y[i] - Y[node.start], z = Z[i] - Z[node.start];
            float A = node.width;
            float r = adjustment_ratio(L, y, z, A);
            // The first passes refuse a hyphenated line past the limit; the last one counts it.
            bool within_limit = !flagged || max_hyphenated == 0 || node.hyphens < max_hyphenated;
            bool allowed = within_limit || emergency;
            // The tolerance bounds the badness, as the demerits weigh it, not the ratio itself. The
            // last pass leaves the badness uncapped, so that among lines past the tolerance the
            // less stretched still win and a word left alone on a short line costs most.
            double magnitude = std::fabs(double(r));
            double cubed = 100.0 * magnitude * magnitude * magnitude;
            double badness = emergency ? cubed : std::fabs(r) >= 10000 ? 10000 : std::min(cubed, 10000.0);
            std::optional<double> base;
            double overflow = 0;
            if (r >= -1) {
                if (!forced)
                    next_active.push_back(a);
                if (allowed && (emergency || badness <= tolerance))
                    base = (badness + 10) * (badness + 10);
            } else {
                // The line only sticks out further at later breaks, so its first overfull break
                // is the one candidate it gives and the node retires, as in the other passes;
                // kept active, such nodes would fill the capped list and crowd out the newer ones.
                if (allowed && emergency) {
                    base = (10000.0 + 10) * (10000.0 + 10);
                    overflow = double(L) - A - z;
                }
            }
            if (!base)
                continue;
            double d = *base;
            if (value >= 0)
                d += double(value) * value;
            else if (value > kForcedBreak)
                d -= double(value) * value;
            if (node.after_hyphen && flagged)
                d += 3000;
            int c = r < -0.5f ? 0 : r <= 0.5f ? 1 : r <= 1 ? 2 : 3;
            if (std::abs(c - node.fitness) >= 2)
                d += 100;
            Rank ranked{node.overflow + overflow, node.excess + (within_limit ? 0u : 1u), node.total + d};
            if (!slots[c] || better(ranked, slots[c]->rank))
                slots[c] = Candidate{a, ranked, r};
        }
        // A candidate is left out when another one at this break ends the same number of lines,
        // with no more consecutive hyphens, no more overflow or hyphens past the limit, and a total
        // lower by more than the most the fitness classes can still add (100): every way on from
        // it is then worse than the same way on from the other, so it can never be chosen.
        auto dominated = [&](int c) {
            const Candidate& b = *slots[c];
            for (int o = 0; o < 4; ++o) {
                if (o == c || !slots[o])
                    continue;
                const Candidate& a = *slots[o];
                if (nodes[a.node].lines == nodes[b.node].lines && nodes[a.node].hyphens <= nodes[b.node].hyphens &&
                    a.rank.overflow <= b.rank.overflow && a.rank.excess <= b.rank.excess &&
                    a.rank.total + 100 < b.rank.total)
                    return true;
            }
            return false;
        };
        for (int c = 0; c < 4; ++c) {
            if (!slots[c] || dominated(c))
                continue;
            const Node& prev = nodes[slots[c]->node];
            Node fresh;
            fresh.prev = slots[c]->node;
            fresh.brk = i;
            fresh.start = next_line_start(items, i);
            fresh.lines = prev.lines + 1;
            fresh.fitness = c;
            fresh.overflow = slots[c]->rank.overflow;
            fresh.excess = slots[c]->rank.excess;
            fresh.total = slots[c]->rank.total;
            fresh.ratio = std::max(slots[c]->ratio, -1.f);
            fresh.hyphens = flagged && it.width > 0 ? prev.hyphens + 1 : 0;
            fresh.width = line_width(flow, p, fresh.lines);
            fresh.after_hyphen = hyphen_point(it);
            nodes.push_back(fresh);
            next_active.push_back(nodes.size() - 1);
        }
        if (next_active.size() > kMaxActive) {
            std::stable_sort(next_active.begin(), next_active.end(), [&](size_t a, size_t b) {
                return better(rank(nodes[a]), rank(nodes[b]));
            });
            next_active.resize(kMaxActive);
        }
        std::swap(active, next_active);
    }

    std::optional<size_t> best;
    for (size_t a : active)
        if (nodes[a].brk && *nodes[a].brk + 1 == n &&
            (!best || better(rank(nodes[a]), rank(nodes[*best]))))
            best = a;
    if (!best)
        return std::nullopt;
    std::vector<std::pair<uint64_t, float>> breaks;
    for (std::optional<size_t> k = best; k && nodes[*k].brk; k = nodes[*k].prev)
        breaks.emplace_back(*nodes[*k].brk, nodes[*k].ratio);
    std::reverse(breaks.begin(), breaks.end());
    return breaks;
}

std::vector<std::pair<uint64_t, float>> first_fit(LineFlow& flow, const BreakParams& p, bool tabs) {
    auto items = p.items;
    size_t n = items.size();
    TabTable table = make_tab_table(*p.style);
    std::vector<std::pair<uint64_t, float>> breaks;
    size_t s = first_line_start(items);
    for (uint64_t line = 0; s < n; ++line) {
        float x = 0, Y = 0, Z = 0;
        bool pending = false;
        model::TabStop stop;
        float tab_x = 0, segment = 0;
        std::optional<float> offset;
        std::optional<std::pair<size_t, float>> candidate, end;
        float A = line_width(flow, p, line);
        auto add_width = [&](const BreakItem& it, bool search) {
            if (!pending) {
                x += it.width;
                return;
            }
            if (search && stop.align < 0x110000 && !offset) {
                if (auto found = decimal_tab_offset(p.text, p.advances, it.start, it.end, stop.align))
                    offset = *found + segment;
            }
            segment += it.width;
            float off = stop.align == model::kTabLeft     ? 0
                        : stop.align == model::kTabCentre ? segment * 0.5f
                        : stop.align == model::kTabRight  ? segment
                        : offset                          ? *offset
                                                          : segment;
            x = std::max(tab_x + segment, stop.position - off + segment);
        };
        for (size_t j = s; j < n && !end; ++j) {
            const BreakItem& it = items[j];
            if (it.kind == kTabBox) {
                if (!tabs)
                    continue;
                stop = next_tab_stop(table, x);
                stop.position = std::max(stop.position, x);
                tab_x = x;
                segment = 0;
                offset.reset();
                x = stop.position;
                pending = true;
            } else if (it.kind == kBox) {
                add_width(it, tabs);
            } else if (is_breakpoint(items, j)) {
                float L = x + (it.kind == kPenalty ? it.width : 0);
                float r = adjustment_ratio(L, Y, Z, A);
                if (is_forced(it)) {
                    end = r >= -1 || !candidate ? std::pair{j, r} : *candidate;
                } else if (r < -1) {
                    end = candidate ? *candidate : std::pair{j, r};
                } else {
                    candidate = std::pair{j, r};
                    if (it.kind == kGlue) {
                        Y += it.a;
                        Z += it.b;
                        add_width(it, false);
                    }
                }
            } else if (it.kind == kGlue) {
                Y += it.a;
                Z += it.b;
                add_width(it, false);
            }
        }
        if (!end)
            end = candidate;
        if (!end)
            break;
        breaks.emplace_back(end->first, std::max(end->second, -1.f));
        if ((end->first + 1 == n && is_forced(items[n - 1])))
            break;
        s = next_line_start(items, end->first);
    }
    return breaks;
}

}  // namespace

TabTable make_tab_table(const model::ParagraphStyle& style) {
    TabTable t;
    t.stops = style.tabs;
    std::stable_sort(t.stops.begin(), t.stops.end(), [](const model::TabStop& a, const model::TabStop& b) {
        return std::strong_order(a.position, b.position) < 0;
    });
    t.interval = std::max(style.tab_interval, 1.f);
    return t;
}

model::TabStop next_tab_stop(const TabTable& table, float x) {
    for (const auto& s : table.stops)
        if (s.position > x + 0.01f)
            return s;
    float base = table.stops.empty() ? 0 : table.stops.back().position;
    float y = std::isnan(x) ? base : std::max(base, x);
    return {model::kNoLeader, model::kTabLeft, (std::floor(y / table.interval) + 1) * table.interval};
}

std::optional<float> decimal_tab_offset(std::string_view text, std::span<const float> advances,
                                        uint64_t start, uint64_t end, char32_t c) {
    if (start > end || end > text.size() || advances.size() < text.size() + 1 ||
        unicode::next_boundary(text, start) != start || unicode::next_boundary(text, end) != end)
        return std::nullopt;
    for (size_t p = start; p < end;) {
        size_t at = p;
        if (unicode::decode(text, p, &p) == c)
            return advances[at] - advances[start];
    }
    return std::nullopt;
}

std::vector<LineBreak> build_line_breaks(std::span<const BreakItem> items,
                                         std::span<const std::pair<uint64_t, float>> breaks) {
    std::vector<LineBreak> out;
    size_t s = first_line_start(items);
    for (auto [b, r] : breaks) {
        LineBreak line;
        line.start = s < items.size() ? items[s].start : items[b].start;
        size_t first = b;
        while (first > s && first > 0 &&
               (items[first - 1].kind == kGlue || items[first - 1].kind == kPenalty))
            --first;
        line.content_end = std::max(items[first].start, line.start);
        size_t k = next_line_start(items, b);
        line.next = k < items.size() ? items[k].start : items[b].end;
        line.ratio = std::fabs(r) < 10000 ? r : 0;
        line.hyphenated = hyphen_point(items[b]) ? 1 : 0;
        line.forced = is_forced(items[b]) ? 1 : 0;
        out.push_back(line);
        s = k;
    }
    return out;
}

std::vector<LineBreak> break_lines(LineFlow& flow, const BreakParams& p) {
    if (p.items.empty())
        return {};
    std::vector<std::pair<uint64_t, float>> breaks;
    if (p.first_fit) {
        if (p.last_resort)
            *p.last_resort = true;
        breaks = first_fit(flow, p, true);
    } else {
        constexpr float kPasses[3] = {100, 200, std::numeric_limits<float>::max()};
        std::optional<std::vector<std::pair<uint64_t, float>>> found;
        int pass = 0;
        for (; pass < 3 && !found; ++pass)
            found = optimal_pass(flow, p, kPasses[pass], pass > 0, pass == 2);
        if (p.last_resort)
            *p.last_resort = !found || pass == 3;
        breaks = found ? std::move(*found) : first_fit(flow, p, false);
    }
    return build_line_breaks(p.items, breaks);
}

std::vector<shaping::ShapedGlyph> take_run_glyphs(std::string_view text, const shaping::ShapedRun& run,
                                                  uint64_t a, uint64_t b) {
    uint64_t lo = std::max(a, run.start), hi = std::min(b, run.end);
    if (lo >= hi)
        return {};
    // Clusters rise through a left-to-right run and fall through a right-to-left one, so the
    // glyphs of [lo, hi) are one stretch of the list, found by bisection.
    const auto& glyphs = run.glyphs;
    bool rtl = run.level & 1;
    auto before = [&](uint64_t limit) {
        return [limit, rtl](const shaping::ShapedGlyph& g) {
            return rtl ? g.cluster >= limit : g.cluster < limit;
        };
    };
    auto first = std::partition_point(glyphs.begin(), glyphs.end(), before(rtl ? hi : lo));
    auto last = std::partition_point(first, glyphs.end(), before(rtl ? lo : hi));
    bool cut_start = a > run.start, cut_end = b < run.end;
    bool unsafe = false;
    for (auto it = first; it != last; ++it)
        if (it->unsafe_to_break && cut_start && it->cluster == lo)
            unsafe = true;
    if (cut_end) {
        // The glyphs of cluster hi sit right after the stretch, or right before it when the run
        // is right-to-left.
        if (!rtl)
            for (auto it = last; it != glyphs.end() && it->cluster == hi; ++it)
                unsafe = unsafe || it->unsafe_to_break;
        else
            for (auto it = first; it != glyphs.begin() && (it - 1)->cluster == hi; --it)
                unsafe = unsafe || (it - 1)->unsafe_to_break;
    }
    if (unsafe)
        return shaping::shape_glyphs(text, lo, hi, run.face, run.params, run.level, run.size);
    return {first, last};
}

void sort_break_candidates(std::vector<std::pair<uint64_t, uint8_t>>& candidates) {
    std::stable_sort(candidates.begin(), candidates.end());
}

}  // namespace text::layout
