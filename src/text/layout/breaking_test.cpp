#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <optional>
#include <random>
#include <tuple>

#include <gtest/gtest.h>

#include "text/layout/breaking.h"
#include "text/layout/paragraph.h"

namespace text::layout {
namespace {

using model::FrameRect;
using model::TextFrame;

struct Fixture {
    std::vector<TextColumn> columns;
    LineFlow flow;
    model::ParagraphStyle style;

    explicit Fixture(float width) {
        columns = build_columns(TextFrame{.shape = FrameRect{0, 0, width, 1e6}});
        flow.columns = columns;
        flow.default_metrics = {8, 2, 12};
    }
    std::vector<LineBreak> breaks(const std::vector<BreakItem>& items, uint8_t first_fit = 0,
                                  std::string_view text = {}, std::span<const float> advances = {}) {
        BreakParams p;
        p.style = &style;
        p.first_fit = first_fit;
        p.items = items;
        p.text = text;
        p.advances = advances;
        return break_lines(flow, p);
    }
};

// A paragraph of words of the given widths, spaces of width 3 (stretch 1.5, shrink 1), optional
// hyphenation points inside words, ending with the fill glue and the forced break. Byte offsets
// are item indices.
std::vector<BreakItem> words(std::vector<std::vector<float>> pieces, float hyphen = 2) {
    std::vector<BreakItem> items;
    uint64_t at = 0;
    for (size_t w = 0; w < pieces.size(); ++w) {
        for (size_t p = 0; p < pieces[w].size(); ++p) {
            if (p > 0)
                items.push_back({at, at, hyphen, kPenalty, 1, 50, 0});
            items.push_back({at, at + 1, pieces[w][p], kBox, 0, 0, 0});
            ++at;
        }
        if (w + 1 < pieces.size()) {
            items.push_back({at, at + 1, 3, kGlue, 0, 1.5f, 1});
            ++at;
        }
    }
    items.push_back({at, at, 0, kGlue, 0, kFillStretch, 0});
    items.push_back({at, at, 0, kPenalty, 0, kForcedBreak, 0});
    return items;
}

TEST(Ratio, Cases) {
    struct Case {
        float L, Y, Z, A, r;
    } cases[] = {
        {100.0005f, 5, 5, 100, 0}, {90, 2e6f, 0, 100, 0}, {90, 0, 0, 100, 10000},
        {110, 0, 0, 100, -10000},  {90, 5, 0, 100, 2},    {110, 0, 20, 100, -0.5f},
    };
    for (auto c : cases)
        EXPECT_FLOAT_EQ(adjustment_ratio(c.L, c.Y, c.Z, c.A), c.r) << c.L << " " << c.A;
}

TEST(TabStops, ExplicitAndDefaultStops) {
    model::ParagraphStyle style;
    style.tabs = {{model::kNoLeader, model::kTabLeft, 100}, {model::kNoLeader, model::kTabLeft, 50}};
    auto table = make_tab_table(style);
    EXPECT_FLOAT_EQ(next_tab_stop(table, 40).position, 50);
    EXPECT_FLOAT_EQ(next_tab_stop(table, 100).position, 108);
    EXPECT_FLOAT_EQ(next_tab_stop(table, 120).position, 144);
    EXPECT_FLOAT_EQ(next_tab_stop(table, NAN).position, 108);
    style.tabs = {{model::kNoLeader, model::kTabLeft, 60.01f}};
    EXPECT_FLOAT_EQ(next_tab_stop(make_tab_table(style), 60).position, 72) << "within 0.01: skipped";
    style.tabs = {{model::kNoLeader, model::kTabLeft, 60.02f}};
    EXPECT_FLOAT_EQ(next_tab_stop(make_tab_table(style), 60).position, 60.02f);
}

TEST(OptimalBreaking, FitsAndPasses) {
    Fixture f(50);
    // Exactly fitting: ratio 0.
    auto exact = f.breaks(words({{20}, {27}}));
    ASSERT_EQ(exact.size(), 1u);
    EXPECT_EQ(exact[0].ratio, 0);
    EXPECT_EQ(exact[0].forced, 1);

    // Pass 1 never breaks at a visible hyphenation point; this paragraph needs one.
    Fixture h(30);
    auto hyphenated = h.breaks(words({{20, 20}}));
    ASSERT_EQ(hyphenated.size(), 2u);
    EXPECT_EQ(hyphenated[0].hyphenated, 1);

    // A word longer than the line: the emergency pass breaks after it.
    Fixture tight(30);
    auto overfull = tight.breaks(words({{40}, {10}}));
    ASSERT_EQ(overfull.size(), 2u);
    EXPECT_EQ(overfull[0].content_end, 1u);
    EXPECT_EQ(overfull[1].start, 2u);

    // An empty paragraph: one line with start = content_end.
    Fixture e(50);
    std::vector<BreakItem> empty = {{0, 0, 0, kGlue, 0, kFillStretch, 0},
                                    {0, 0, 0, kPenalty, 0, kForcedBreak, 0}};
    auto one = e.breaks(empty);
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(one[0].start, one[0].content_end);
    EXPECT_TRUE(e.breaks({}).empty());
}

TEST(OptimalBreaking, HyphenatedLineLimit) {
    // Each word fits a line only when split, so every line but the last ends in a hyphen.
    auto items = words({{14, 14, 14, 14}});
    for (uint8_t limit : {uint8_t(0), uint8_t(2)}) {
        Fixture f(16);
        f.style.max_hyphenated_lines = limit;
        auto lines = f.breaks(items);
        int run = 0, longest = 0;
        for (const auto& l : lines) {
            run = l.hyphenated ? run + 1 : 0;
            longest = std::max(longest, run);
        }
        if (limit == 0)
            EXPECT_EQ(longest, 3);
        else
            EXPECT_LE(longest, 3) << "only the emergency pass may exceed the limit";
    }
}

// A word wider than the line sends the paragraph to the last pass, which still keeps the limit on
// consecutive hyphenated lines where looser lines can keep it; without a limit every line after
// the long word but the last ends in a hyphen.
TEST(OptimalBreaking, LastPassKeepsTheHyphenatedLineLimit) {
    auto items = words({{60}, {10, 12}, {12, 10}, {11, 12}, {12, 11}, {10, 12}, {12, 10}});
    for (uint8_t limit : {uint8_t(0), uint8_t(1), uint8_t(2), uint8_t(3)}) {
        Fixture f(34);
        f.style.max_hyphenated_lines = limit;
        auto lines = f.breaks(items);
        int run = 0, longest = 0;
        for (const auto& l : lines) {
            run = l.hyphenated ? run + 1 : 0;
            longest = std::max(longest, run);
        }
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines[0].content_end, 1u) << "the long word stands alone";
        if (limit == 0)
            EXPECT_EQ(longest, 6);
        else
            EXPECT_LE(longest, limit);
    }
}

// The tolerance bounds the badness: a line whose spaces would stretch six times their stretch is
// refused in the first two passes, and the hyphenated break that fits wins instead.
TEST(OptimalBreaking, ToleranceBoundsTheBadness) {
    Fixture f(52);
    auto lines = f.breaks(words({{20}, {20}, {6, 20}}));
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].hyphenated, 1);
    EXPECT_LE(std::fabs(lines[0].ratio), 1.26f);
}

// In the last pass a word wider than the line stands alone: the least overflow wins before the
// demerits, so its neighbours do not join it on one overfull line.
TEST(OptimalBreaking, OnlyTheLongWordSticksOut) {
    Fixture f(30);
    auto lines = f.breaks(words({{10}, {10}, {60}, {10}, {10}}));
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].content_end, 3u);
    EXPECT_EQ(lines[1].start, 4u);
    EXPECT_EQ(lines[1].content_end, 5u);
    EXPECT_EQ(lines[2].start, 6u);
}

// Every set of breaks the pass allows, tried exhaustively: none has fewer total demerits than the
// breaker's choice.
TEST(OptimalBreaking, NoBetterBreaksExist) {
    std::mt19937 random(7);
    std::uniform_real_distribution<float> width(4, 18);
    for (int trial = 0; trial < 40; ++trial) {
        std::vector<std::vector<float>> pieces;
        for (int w = 0; w < 6; ++w) {
            std::vector<float> word = {width(random)};
            if (random() % 3 == 0)
                word.push_back(width(random));
            pieces.push_back(word);
        }
        auto items = words(pieces);
        float line = 40 + float(trial % 5) * 6;
        Fixture f(line);
        f.style.max_hyphenated_lines = 0;
        auto chosen = f.breaks(items);

        std::vector<size_t> points;
        for (size_t i = 0; i < items.size(); ++i)
            if ((items[i].kind == kGlue && i > 0 && items[i - 1].kind == kBox) ||
                (items[i].kind == kPenalty && items[i].a < kNoBreak))
                points.push_back(i);
        // The demerits of a break set under a pass's tolerance, or none when it is not allowed.
        auto evaluate = [&](const std::vector<size_t>& set, float tolerance,
                            bool hyphens) -> std::optional<float> {
            float total = 0;
            int prev_class = 1;
            bool prev_flagged = false;
            size_t start = 0;
            for (size_t b : set) {
                float L = 0, Y = 0, Z = 0;
                for (size_t j = start; j < b; ++j) {
                    if (items[j].kind != kPenalty)
                        L += items[j].width;
                    if (items[j].kind == kGlue) {
                        Y += items[j].a;
                        Z += items[j].b;
                    }
                }
                const auto& it = items[b];
                bool flagged = it.kind == kPenalty && it.flagged && it.width > 0;
                if (flagged && !hyphens)
                    return std::nullopt;
                if (it.kind == kPenalty)
                    L += it.width;
                float r = adjustment_ratio(L, Y, Z, line);
                float bad = std::min(100 * std::fabs(r) * std::fabs(r) * std::fabs(r), 10000.f);
                if (r < -1 || bad > tolerance)
                    return std::nullopt;
                float d = std::fabs(r) >= 10000 ? 100200096.f : (bad + 10) * (bad + 10);
                float p = it.kind == kPenalty ? it.a : 0;
                d += p >= 0 ? p * p : p > kForcedBreak ? -p * p : 0;
                if (prev_flagged && flagged)
                    d += 3000;
                int c = r < -0.5f ? 0 : r <= 0.5f ? 1 : r <= 1 ? 2 : 3;
                if (std::abs(c - prev_class) >= 2)
                    d += 100;
                total += d;
                prev_class = c;
                prev_flagged = flagged;
                start = b + 1;
                while (start < items.size() && items[start].kind != kBox &&
                       !(items[start].kind == kPenalty && items[start].a <= kForcedBreak))
                    ++start;
            }
            return total;
        };
        std::optional<float> best;
        float tolerance = 0;
        bool hyphens = false;
        for (auto [tol, hy] : {std::pair{100.f, false}, std::pair{200.f, true}}) {
            size_t free = points.size() - 1;  // the final forced break is always taken
            for (uint64_t mask = 0; mask < (uint64_t(1) << free); ++mask) {
                std::vector<size_t> set;
                for (size_t k = 0; k < free; ++k)
                    if (mask >> k & 1)
                        set.push_back(points[k]);
                set.push_back(points.back());
                if (auto d = evaluate(set, tol, hy); d && (!best || *d < *best))
                    best = d;
            }
            if (best) {
                tolerance = tol;
                hyphens = hy;
                break;
            }
        }
        if (!best)
            continue;  // only the emergency pass succeeds; it is not a search over allowed sets
        std::vector<size_t> chosen_set;
        for (const auto& l : chosen) {
            size_t b = 0;
            for (size_t i = 0; i < items.size(); ++i)
                if (items[i].start >= l.content_end &&
                    (items[i].kind == kGlue || items[i].kind == kPenalty) &&
                    (l.hyphenated ? items[i].kind == kPenalty && items[i].flagged : true)) {
                    b = i;
                    break;
                }
            chosen_set.push_back(b);
        }
        chosen_set.back() = items.size() - 1;
        auto ours = evaluate(chosen_set, tolerance, hyphens);
        ASSERT_TRUE(ours) << "trial " << trial;
        EXPECT_LE(*ours, *best * (1 + 1e-6f)) << "trial " << trial;
    }
}

// The last pass against the plain rule it keeps: at every breakpoint, for each fitness class, the
// best way to end a line there from every earlier line end that is still open, ranked by overflow,
// hyphenated lines past the limit, then demerits with the badness uncapped, with no cap on the
// line ends kept, and capped as in the other passes on lines past the frame's last slot, which
// are never shown; no break set the rule finds ranks before the breaker's choice. Tight spaces
// send these paragraphs to the last pass, where the breaker passes over the nodes that cannot
// win. Spaces without stretch give lines of ratio 10000; a frame narrowing line by line, a first
// line or a drop capital wider than the rest put its active list out of the order that lets it
// stop early. A frame that cannot grow, with a tail of wide words and spaces that do not stretch
// past it: the text past its last line is one line of ratio 0. A tail narrower than 1,000,000
// gets the breaks that lines past the frame of that width, their badness capped, would give.
TEST(OptimalBreaking, LastPassFindsTheBestBreaks) {
    std::mt19937 random(11);
    auto uniform = [&](float a, float b) { return std::uniform_real_distribution<float>(a, b)(random); };
    int last_pass = 0;
    for (int trial = 0; trial < 200; ++trial) {
        std::vector<std::vector<float>> pieces;
        float wmin = uniform(1, 30), wmax = wmin + uniform(0, 80);
        for (int w = 0; w < 40; ++w) {
            std::vector<float> word = {random() % 40 == 0 ? uniform(100, 300) : uniform(wmin, wmax)};
            for (int k = 0; k < 2 && random() % 3 == 0; ++k)
                word.push_back(uniform(4, 16));
            pieces.push_back(word);
        }
        const bool tail = trial % 6 == 2, short_tail = tail && trial % 12 == 2;
        if (tail)
            for (int w = 0; w < (short_tail ? 15 : 30); ++w)
                pieces.push_back({uniform(40000, 60000)});
        auto items = words(pieces);
        for (size_t j = 0; j < items.size(); ++j) {
            BreakItem& it = items[j];
            if (it.kind == kGlue && it.a < kFillStretch)
                it.a = tail && j > 0 && items[j - 1].width >= 40000 ? 0
                       : trial % 5 == 0                             ? uniform(0, 0.01f)
                       : random() % 4 == 0                          ? 0
                                                                    : uniform(0.1f, 0.6f);
        }
        float line = uniform(60, 360);
        Fixture f(line);
        if (tail) {
            f.columns = build_columns(TextFrame{.shape = FrameRect{0, 0, line, uniform(30, 60)}});
            f.flow.columns = f.columns;
        }
        if (trial % 2 == 1) {
            using geometry::PathElement;
            double height = uniform(30, 60);
            f.columns = build_columns(TextFrame{
                .shape = geometry::Path{PathElement::move_to({0, 0}), PathElement::line_to({line, 0}),
                                        PathElement::line_to({0, height}), PathElement::close()}});
            f.flow.columns = f.columns;
        }
        f.style.max_hyphenated_lines = uint8_t(trial % 3);
        if (trial % 4 == 1)
            f.style.first_line_indent = uniform(-60, 0);
        BreakParams params;
        params.style = &f.style;
        params.items = items;
        if (trial % 4 == 2) {
            params.drop_cap_lines = 1 + trial % 3;
            params.drop_cap_width = uniform(-40, 0);
        }
        bool last_resort = false;
        params.last_resort = &last_resort;
        auto chosen = break_lines(f.flow, params);
        if (!last_resort)
            continue;
        ++last_pass;
        auto shown = [&](uint64_t k) { return f.flow.slot_for_line(k).found != 0; };
        // Lines past the frame as wide as 1,000,000 with their badness capped, or one line of
        // ratio 0 to the paragraph's end.
        bool wide_hidden_lines = false;
        auto width = [&](uint64_t k) {
            LineSlot slot = f.flow.slot_for_line(k);
            float w = slot.found ? slot.right - slot.left : 1000000.f;
            w -= (k == 0 ? f.style.first_line_indent : 0) +
                 (k < params.drop_cap_lines ? params.drop_cap_width : 0);
            return std::max(w, 1.f);
        };

        // The sums as the breaker takes them, so that equal break sets cost exactly the same.
        std::vector<float> W(items.size() + 1), Y(items.size() + 1), Z(items.size() + 1);
        for (size_t j = 0; j < items.size(); ++j) {
            bool content = items[j].kind != kPenalty, glue = items[j].kind == kGlue;
            W[j + 1] = W[j] + (content ? items[j].width : 0);
            Y[j + 1] = Y[j] + (glue ? items[j].a : 0);
            Z[j + 1] = Z[j] + (glue ? items[j].b : 0);
        }
        auto next_start = [&](size_t b) {
            size_t k = b + 1;
            while (k < items.size() && items[k].kind != kBox)
                ++k;
            return k;
        };
        auto visible = [&](size_t b) {
            return items[b].kind == kPenalty && items[b].flagged && items[b].width > 0;
        };
        struct State {
            size_t brk = SIZE_MAX;  // none: the paragraph's start
            int fitness = 1;
            uint32_t run = 0;
            uint64_t lines = 0;
            double overflow = 0;
            uint32_t excess = 0;
            double total = 0;
            bool open = true;  // its line may still end further on
        };
        auto rank = [](const State& s) { return std::tuple(s.overflow, s.excess, s.total); };
        // The state a line from `from` ending at breakpoint b leaves, or none when it may not end there.
        uint32_t limit = f.style.max_hyphenated_lines;
        auto extend = [&](State& from, size_t b) -> std::optional<State> {
            size_t start = from.brk == SIZE_MAX ? 0 : next_start(from.brk);
            if (!from.open || start > b)
                return std::nullopt;
            const BreakItem& it = items[b];
            bool penalty = it.kind == kPenalty;
            float L = W[b] - W[start] + (penalty ? it.width : 0), z = Z[b] - Z[start];
            float A = width(from.lines);
            float r = adjustment_ratio(L, Y[b] - Y[start], z, A);
            if (!wide_hidden_lines && !shown(from.lines)) {
                if (b + 1 < items.size())
                    return std::nullopt;
                r = 0;
            }
            State to;
            to.brk = b;
            double base;
            if (r >= -1) {
                double m = std::fabs(double(r)), bad = 100.0 * m * m * m;
                if (!shown(from.lines))
                    bad = std::min(bad, 10000.0);
                base = (bad + 10) * (bad + 10);
            } else {
                from.open = false;  // it only sticks out further
                base = (10000.0 + 10) * (10000.0 + 10);
                to.overflow = double(L) - A - z;
            }
            if (penalty && it.a <= kForcedBreak)
                from.open = false;
            double p = penalty ? it.a : 0, d = base;
            d += p >= 0 ? p * p : p > kForcedBreak ? -p * p : 0;
            bool flagged = penalty && it.flagged;
            if (from.brk != SIZE_MAX && visible(from.brk) && flagged)
                d += 3000;
            to.fitness = r < -0.5f ? 0 : r <= 0.5f ? 1 : r <= 1 ? 2 : 3;
            if (std::abs(to.fitness - from.fitness) >= 2)
                d += 100;
            bool within = !flagged || limit == 0 || from.run < limit;
            to.excess = from.excess + (within ? 0 : 1);
            to.overflow += from.overflow;
            to.total = from.total + d;
            to.run = visible(b) ? from.run + 1 : 0;
            to.lines = from.lines + 1;
            return to;
        };
        for (bool wide : {false, true}) {
            if (wide && !short_tail)
                break;
            wide_hidden_lines = wide;
            // Every state reached so far, the best one for each key.
            std::vector<State> states = {State{}};
            std::map<std::pair<size_t, int>, size_t> index;
            for (size_t b = 0; b < items.size(); ++b) {
                bool breakpoint = (items[b].kind == kGlue && b > 0 && items[b - 1].kind == kBox &&
                                   !(b + 1 < items.size() && items[b + 1].kind == kPenalty &&
                                     items[b + 1].a <= kForcedBreak)) ||
                                  (items[b].kind == kPenalty && items[b].a < kNoBreak);
                if (!breakpoint)
                    continue;
                std::vector<State> reached;
                for (State& from : states)
                    if (auto to = extend(from, b))
                        reached.push_back(*to);
                for (const State& to : reached) {
                    auto key = std::pair(to.brk, to.fitness);
                    auto [at, fresh] = index.try_emplace(key, states.size());
                    if (fresh)
                        states.push_back(to);
                    else if (rank(to) < rank(states[at->second]))
                        states[at->second] = to;
                }
            }
            std::optional<State> best;
            for (const State& s : states)
                if (s.brk == items.size() - 1 && (!best || rank(s) < rank(*best)))
                    best = s;
            ASSERT_TRUE(best);

            // The breaker's choice, costed the same way.
            State ours;
            size_t s = 0;
            for (const auto& l : chosen) {
                size_t b = s;
                while (b < items.size() && !(items[b].start >= l.content_end && items[b].kind != kBox &&
                                             (!l.hyphenated || visible(b))))
                    ++b;
                if (b < items.size() && items[b].kind == kGlue && items[b].a >= kFillStretch)
                    ++b;  // the last line ends at the forced break after the fill
                auto to = extend(ours, std::min(b, items.size() - 1));
                ASSERT_TRUE(to) << "trial " << trial;
                ours = *to;
                s = next_start(ours.brk);
            }
            EXPECT_EQ(ours.brk, items.size() - 1) << "trial " << trial;
            EXPECT_EQ(ours.overflow, best->overflow) << "trial " << trial;
            EXPECT_EQ(ours.excess, best->excess) << "trial " << trial;
            EXPECT_LE(ours.total, best->total * (1 + 1e-12)) << "trial " << trial;
        }
    }
    EXPECT_GE(last_pass, 150);
}

// A frame of three lines 200 wide, then words and a tail word of many widths, some narrower than
// 1,000,000 from one line end and wider from another: the text past the frame is never shown, so
// the shown lines and where the first line past them begins are the same whatever the tail, in
// every pass, and the breaker stops looking before the tail.
TEST(OptimalBreaking, ShownLinesIgnoreTheTextPastTheFrame) {
    std::mt19937 random(5);
    for (int trial = 0; trial < 12; ++trial) {
        std::vector<std::vector<float>> pieces;
        for (int w = 0; w < 80; ++w)
            pieces.push_back({float(8 + random() % 12)});
        pieces.push_back({0});
        const size_t tail_item = pieces.size() * 2 - 2;
        std::optional<std::vector<LineBreak>> first;
        std::vector<float> tails = {10, 5e6};
        for (float t = 998500; t < 999500; t += 5)
            tails.push_back(t);
        for (float tail : tails) {
            pieces.back()[0] = tail;
            auto items = words(pieces);
            ASSERT_EQ(items[tail_item].width, tail);
            for (auto& it : items)
                if (it.kind == kGlue && it.a < kFillStretch)
                    it.a = trial % 3 == 0 ? 0.2f : trial % 3 == 1 ? 4.f : 8.f;
            Fixture f(200);
            f.columns = build_columns(TextFrame{.shape = FrameRect{0, 0, 200, 40}});
            f.flow.columns = f.columns;
            f.style.first_fit = uint8_t(trial == 11);
            BreakParams params;
            params.style = &f.style;
            params.first_fit = f.style.first_fit;
            params.items = items;
            uint64_t consulted = 0;
            params.consulted = &consulted;
            auto lines = break_lines(f.flow, params);
            ASSERT_GE(lines.size(), 4u) << "trial " << trial;
            EXPECT_LT(consulted, items[tail_item].start) << "trial " << trial;
            if (!first) {
                first = lines;
                continue;
            }
            for (size_t k = 0; k < 3; ++k) {
                EXPECT_EQ(lines[k].start, (*first)[k].start) << "trial " << trial << " tail " << tail;
                EXPECT_EQ(lines[k].content_end, (*first)[k].content_end)
                    << "trial " << trial << " tail " << tail;
                EXPECT_EQ(lines[k].ratio, (*first)[k].ratio) << "trial " << trial << " tail " << tail;
            }
            EXPECT_EQ(lines[3].start, (*first)[3].start) << "trial " << trial << " tail " << tail;
        }
    }
}

// The pen after the tabbed text shows in the ratio of the line: a glue of stretch 10 that is not
// a breakpoint sits before the final break, so the ratio is (300 − pen) / 10.
TEST(FirstFit, TabAlignment) {
    std::string text = "a\tx12.50";  // the box [3, 8) is "12.50", 30 wide, its ".50" 14 wide
    std::vector<float> advances = {0, 100, 100, 100, 108, 116, 120, 125, 130};
    struct Case {
        uint32_t align;
        float pen;
    } cases[] = {{model::kTabRight, 200}, {model::kTabCentre, 215}, {model::kTabLeft, 230}, {'.', 214}};
    for (auto c : cases) {
        Fixture f(300);
        f.style.tabs = {{model::kNoLeader, c.align, 200}};
        std::vector<BreakItem> items = {{0, 1, 100, kBox},
                                        {1, 2, 0, kTabBox},
                                        {3, 8, 30, kBox},
                                        {8, 8, 0, kGlue, 0, 10, 0},
                                        {8, 8, 0, kPenalty, 0, kForcedBreak, 0}};
        auto lines = f.breaks(items, 1, text, advances);
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_FLOAT_EQ(lines[0].ratio, (300 - c.pen) / 10) << c.align;
    }
}

TEST(BreakItems, OpportunitiesAndContentEnds) {
    struct Case {
        std::string text;
        uint64_t a, p;
        bool mandatory;
        uint64_t end;
    } cases[] = {
        {"a\r\nb", 0, 3, true, 1}, {"ab\t", 0, 3, false, 3}, {"ab\xc2\xa0", 0, 4, false, 4},
        {"ab  ", 0, 4, false, 2},  {"   ", 0, 3, false, 0},  {"ab\xe2\x80\x83", 0, 5, false, 2},
    };
    for (const auto& c : cases)
        EXPECT_EQ(content_end(c.text, c.a, c.p, c.mandatory), c.end) << c.text;

    std::vector<model::TextSpan> spans = {
        {model::TextStyle{}, 3}, {model::TextStyle{.no_break = 1}, 9}, {model::TextStyle{}, 12}};
    auto ops = break_opportunities("aa bb cc dd", spans, 0);
    std::vector<uint64_t> at;
    for (auto o : ops)
        at.push_back(o.offset);
    EXPECT_EQ(at, (std::vector<uint64_t>{3, 9, 11})) << "the break at 6 lies inside the no-break span";
    auto lf = break_opportunities("a\nb", {}, 0);
    ASSERT_EQ(lf.size(), 2u);
    EXPECT_EQ(lf[0].mandatory, 1);
    EXPECT_EQ(lf[1].offset, 3u);
}

TEST(BreakItems, HyphenationPoints) {
    model::ParagraphStyle style;
    model::HyphenationContext context;
    std::vector<model::TextSpan> spans = {{model::TextStyle{.locale = "en-US"}, 100}};
    std::string soft = "co\xc2\xadop";
    auto points = split_points(soft, spans, 0, soft.size(), style, context);
    ASSERT_EQ(points.size(), 1u);
    EXPECT_EQ(points[0], std::make_pair(uint64_t(4), uint8_t(kHyphenPoint)));

    style.auto_hyphenate = 1;
    style.min_word_length = 5;
    auto of = [&](std::string word) {
        return split_points(word, spans, 0, word.size(), style, context).size();
    };
    EXPECT_GT(of("hyphenation"), 0u);
    EXPECT_EQ(of("HYPHENATION"), 0u);
    EXPECT_EQ(of("Hyphenation"), 0u);
    style.hyphenate_capitalized = 1;
    EXPECT_GT(of("Hyphenation"), 0u) << "capitalised words are looked up in lower case";
    EXPECT_EQ(of("a"), 0u);
    EXPECT_EQ(of(std::string(65, 'a')), 0u);
    std::string tabbed = "hyphenation\tx";
    auto with_tab = split_points(tabbed, spans, 0, tabbed.size(), style, context);
    EXPECT_EQ(with_tab.back().second, kTabEdge);
}

}  // namespace
}  // namespace text::layout
