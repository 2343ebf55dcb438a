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

}  // namespace

float line_width(LineFlow& flow, const BreakParams& p, uint64_t line, bool* shown) {
    LineSlot slot = flow.slot_for_line(line);
    if (shown)
        *shown = slot.found != 0;
    float w = slot.found ? slot.right - slot.left : 1000000.f;
    w -= p.style->left_indent;
    w -= p.style->right_indent;
    if (line == 0)
        w -= p.style->first_line_indent;
    if (line < p.drop_cap_lines)
        w -= p.drop_cap_width;
    return std::max(w, 1.f);
}

namespace {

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

// The record of every node of a pass, for following a chosen break back to the start.
struct Node {
    size_t prev = 0;
    size_t brk = 0;  // meaningless for the start node, which is node 0
    float ratio = 0;
};

// An active node: what it carries into the lines that may follow it.
struct Member {
    double overflow = 0;  // summed over the overfull lines before this break (last pass only)
    double total = 0;
    size_t node = 0;
    uint32_t excess = 0;  // hyphenated lines past the limit before this break (last pass only)
    uint32_t hyphens = 0;
    int fitness = 1;
    Rank rank() const { return {overflow, excess, total}; }
};

// Active nodes that end at the same break after the same number of lines start the same line:
// its ratio, badness and class at every later breakpoint are worked out once for all of them.
// The members of a group follow each other in the active list, in its order, and share their
// fate, since whether a node stays active depends only on that line.
struct Group {
    float w0 = 0, y0 = 0, z0 = 0;  // prefix sums at the first item of the line
    float width = 0;               // of that line
    size_t start = 0;              // its first item
    uint64_t lines = 0;            // before it
    double least_total = 0;        // of the members (totals are finite or infinite, never NaN)
    bool after_hyphen = false;     // the break is a visible hyphen
    uint8_t count = 0;             // members, 1 to 4

    void add(const Member& m) {
        least_total = count == 0 ? m.total : std::min(least_total, m.total);
        ++count;
    }
};

// What the passes share: prefix sums of width, stretch and shrink (entry j + 1 covers items
// 0..j), the breakpoints in item order, the widths of the lines asked for so far with whether
// each is shown, and the last item whose place the breaks depended on.
struct PassInput {
    std::vector<float> W, Y, Z;
    std::vector<size_t> breakpoints;
    std::vector<float> widths;
    std::vector<uint8_t> shown;
    size_t consulted = 0;
    bool past_frame = false;  // the chosen breaks end with a line past the frame
};

PassInput pass_input(std::span<const BreakItem> items) {
    PassInput in;
    size_t n = items.size();
    in.W.assign(n + 1, 0);
    in.Y.assign(n + 1, 0);
    in.Z.assign(n + 1, 0);
    for (size_t j = 0; j < n; ++j) {
        const auto& it = items[j];
        bool box = it.kind == kBox || it.kind == kTabBox;
        in.W[j + 1] = in.W[j] + (box || it.kind == kGlue ? it.width : 0);
        in.Y[j + 1] = in.Y[j] + (it.kind == kGlue ? it.a : 0);
        in.Z[j + 1] = in.Z[j] + (it.kind == kGlue ? it.b : 0);
        if (is_breakpoint(items, j))
            in.breakpoints.push_back(j);
    }
    return in;
}

// Lines are numbered from 0 without gaps, and the flow finds its slots in that order anyway.
float cached_line_width(LineFlow& flow, const BreakParams& p, PassInput& in, uint64_t line) {
    while (in.widths.size() <= line) {
        bool shown = true;
        in.widths.push_back(line_width(flow, p, in.widths.size(), &shown));
        in.shown.push_back(shown);
    }
    return in.widths[line];
}

// The active list of a pass: groups and their members in list order. Nodes retire mostly from
// its front, the oldest lines being the first to stick out, so the live part begins at a head
// that moves on past them instead of everything after them moving down.
//
// It also knows whether its lines are in order: each group's line starts no earlier in the sums
// (width and stretch) than the one before, in a width no smaller. Then at every breakpoint a
// later group's line is no longer and stretches no more than an earlier one's, so its ratio is
// no smaller where the earlier one's is above 1 and at most 10000, and so are its badness and
// base demerits. Groups are added in order of their breaks, so the list is in order whenever item
// widths and stretches are not negative and line widths do not shrink from line to line.
struct ActiveList {
    std::vector<Group> groups;
    std::vector<Member> members;
    size_t group_head = 0, member_head = 0;
    bool ordered = true;

    static bool in_order(const Group& a, const Group& b) {
        return b.w0 >= a.w0 && b.y0 >= a.y0 && b.width >= a.width;
    }
    // A new group without members, for the line from item `start` after `lines` lines. Built
    // where it stays: a copy from a temporary costs more than the rest of adding it.
    void open(const PassInput& in, size_t start, uint64_t lines, float width, bool after_hyphen) {
        bool was_empty = empty();
        Group& g = groups.emplace_back();
        g.w0 = in.W[start];
        g.y0 = in.Y[start];
        g.z0 = in.Z[start];
        g.width = width;
        g.start = start;
        g.lines = lines;
        g.after_hyphen = after_hyphen;
        ordered = ordered && (was_empty || in_order(groups[groups.size() - 2], g));
    }
    // Retiring groups keeps the order; a list out of order may come back into it.
    void check_order() {
        if (ordered)
            return;
        ordered = true;
        for (size_t g = group_head + 1; g < groups.size() && ordered; ++g)
            ordered = in_order(groups[g - 1], groups[g]);
    }

    size_t size() const { return members.size() - member_head; }
    bool empty() const { return group_head == groups.size(); }
    // Drops the retired front once it is most of the storage.
    void trim() {
        if (group_head < 64 || group_head * 2 < groups.size())
            return;
        groups.erase(groups.begin(), groups.begin() + ptrdiff_t(group_head));
        members.erase(members.begin(), members.begin() + ptrdiff_t(member_head));
        group_head = member_head = 0;
    }
    // Past kMaxActive nodes only the best-ranked stay, in rank order (equal ranks keep their
    // order); the groups are then the runs of members that came from the same group.
    void cut() {
        struct Entry {
            Member member;
            size_t group;
        };
        std::vector<Entry> all;
        all.reserve(size());
        size_t m = member_head;
        for (size_t g = group_head; g < groups.size(); ++g)
            for (uint8_t k = 0; k < groups[g].count; ++k)
                all.push_back({members[m++], g});
        std::stable_sort(all.begin(), all.end(), [](const Entry& a, const Entry& b) {
            return better(a.member.rank(), b.member.rank());
        });
        all.resize(kMaxActive);
        std::vector<Group> regrouped;
        std::vector<Member> kept;
        for (size_t k = 0; k < all.size(); ++k) {
            if (k == 0 || all[k].group != all[k - 1].group) {
                regrouped.push_back(groups[all[k].group]);
                regrouped.back().count = 0;
            }
            regrouped.back().add(all[k].member);
            kept.push_back(all[k].member);
        }
        groups = std::move(regrouped);
        members = std::move(kept);
        group_head = member_head = 0;
        ordered = false;
        check_order();
    }
};

template <bool emergency>
std::optional<std::vector<std::pair<uint64_t, float>>> optimal_pass(LineFlow& flow, const BreakParams& p,
                                                                    PassInput& in, float tolerance,
                                                                    bool hyphenate) {
    auto items = p.items;
    size_t n = items.size();
    uint32_t max_hyphenated = p.style->max_hyphenated_lines;
    std::vector<Node> nodes;
    // About one node per breakpoint and fitness class that some line reaches.
    nodes.reserve(n + 1);
    nodes.push_back(Node{});
    ActiveList active;
    std::vector<double> suffix_least;
    active.open(in, first_line_start(items), 0, cached_line_width(flow, p, in, 0), false);
    active.members.push_back(Member{});
    active.groups[0].add(active.members[0]);

    // Written only when a slot is filled; a slot that is not filled is never read but for its
    // rank, which is set at every breakpoint.
    struct Candidate {
        Rank rank;
        float ratio;
        size_t node;
        uint32_t hyphens;
        uint64_t lines;
    };
    // A way of breaking whose next line lies past the frame's last slot is complete: that line is
    // never shown, so it holds the rest of the paragraph, weighed as a last line (ratio 0). The
    // best such way is kept aside, and once no active node has a line left to show, nothing later
    // in the paragraph can change the shown lines.
    struct Terminal {
        Rank rank;
        size_t node;
    };
    std::optional<Terminal> terminal;
    for (size_t i : in.breakpoints) {
        // No node left means no line can end anywhere later.
        if (active.empty())
            break;
        in.consulted = std::max(in.consulted, i);
        const BreakItem& it = items[i];
        if (!hyphenate && hyphen_point(it) && it.a > kForcedBreak)
            continue;
        bool penalty = it.kind == kPenalty;
        float value = penalty ? it.a : 0;
        bool flagged = penalty && it.flagged;
        bool forced = penalty && value <= kForcedBreak;
        float extra = penalty ? it.width : 0;
        // The demerits this break adds to a line ending at it, in the order they are summed; the
        // terms that do not apply are zero, and adding zero leaves a sum as it is.
        double penalty_term = value >= 0             ? double(value) * value
                              : value > kForcedBreak ? -(double(value) * value)
                                                     : 0;
        // Only a hyphen counts against the limit on consecutive ones, and none without a limit.
        bool limited = flagged && max_hyphenated != 0;
        float Wi = in.W[i], Yi = in.Y[i], Zi = in.Z[i];

        Candidate slots[4];
        bool filled[4] = {false, false, false, false};
        for (Candidate& slot : slots)
            slot.rank = Rank{};
        std::vector<Group>& groups = active.groups;
        std::vector<Member>& members = active.members;
        // Groups that stay active move down to the write positions, in order, once some group
        // behind the head has retired; before that they stay where they are.
        size_t group_write = active.group_head, member_write = active.member_head;
        size_t m = active.member_head;
        // The least member total of each group and all groups after it, from the group where it
        // is first needed on.
        bool suffix_ready = false;
        size_t suffix_from = 0;
        bool may_stop = emergency && active.ordered && !forced;
        for (size_t g = active.group_head; g < groups.size(); m += groups[g].count, ++g) {
            const Group& group = groups[g];
            bool keep = true;
            if (group.start <= i) {
                float L = Wi - group.w0 + extra;
                float y = Yi - group.y0, z = Zi - group.z0;
                float A = group.width;
                float r = adjustment_ratio(L, y, z, A);
                keep = r >= -1 && !forced;
                std::optional<double> base;
                double overflow = 0, badness = 0;
                if (r >= -1) {
                    // The tolerance bounds the badness, as the demerits weigh it, not the ratio
                    // itself. The last pass leaves the badness uncapped, so that among lines past
                    // the tolerance the less stretched still win and a word left alone on a short
                    // line costs most.
                    double magnitude = std::fabs(double(r));
                    double cubed = 100.0 * magnitude * magnitude * magnitude;
                    badness = emergency ? cubed : std::fabs(r) >= 10000 ? 10000 : std::min(cubed, 10000.0);
                    if (emergency || badness <= tolerance)
                        base = (badness + 10) * (badness + 10);
                } else if (emergency) {
                    // The line only sticks out further at later breaks, so its first overfull
                    // break is the one candidate it gives and the node retires, as in the other
                    // passes; kept active, such nodes would fill the capped list and crowd out
                    // the newer ones.
                    base = (10000.0 + 10) * (10000.0 + 10);
                    overflow = double(L) - A - z;
                }
                // In an ordered list, a group whose line is loose (class 3) beside a slot of that
                // class with no overflow or excess ends the walk when the slot's total is below
                // the base demerits of its line plus the least total of it and every group after
                // it: those lines are all no tighter, so all give worse candidates of class 3 and
                // stay active (at a forced break they would not, so the walk goes on). They are
                // the youngest, shortest lines, most of the list.
                if (may_stop && r > 1 && r <= 10000 && filled[3] && slots[3].rank.overflow == 0 &&
                    slots[3].rank.excess == 0) {
                    if (!suffix_ready) {
                        suffix_ready = true;
                        suffix_from = g;
                        if (suffix_least.size() < groups.size() - g)
                            suffix_least.resize(groups.size() - g);
                        double least = std::numeric_limits<double>::infinity();
                        for (size_t h = groups.size(); h-- > g;)
                            suffix_least[h - g] = least = std::min(least, groups[h].least_total);
                    }
                    if (slots[3].rank.total < suffix_least[g - suffix_from] + (*base + penalty_term)) {
                        if (group_write != g) {
                            std::copy(groups.begin() + ptrdiff_t(g), groups.end(),
                                      groups.begin() + ptrdiff_t(group_write));
                            std::copy(members.begin() + ptrdiff_t(m), members.end(),
                                      members.begin() + ptrdiff_t(member_write));
                        }
                        group_write += groups.size() - g;
                        member_write += members.size() - m;
                        break;
                    }
                }
                if (base) {
                    double d = *base + penalty_term;
                    if (group.after_hyphen && flagged)
                        d += 3000;
                    int c = r < -0.5f ? 0 : r <= 0.5f ? 1 : r <= 1 ? 2 : 3;
                    // A slot holding a line with no overflow and no hyphens past the limit whose
                    // total is below what every member adds up to keeps its place: skip them.
                    const Candidate& s = slots[c];
                    bool hopeless = filled[c] & (s.rank.overflow == 0) & (s.rank.excess == 0) &
                                    (s.rank.total < group.least_total + d);
                    for (uint8_t k = 0; k < group.count && !hopeless; ++k) {
                        const Member& node = members[m + k];
                        // The first passes refuse a hyphenated line past the limit; the last one
                        // counts it.
                        bool within_limit = !limited || node.hyphens < max_hyphenated;
                        if (!emergency && !within_limit)
                            continue;
                        double demerits = d;
                        if (std::abs(c - node.fitness) >= 2)
                            demerits += 100;
                        Rank ranked{node.overflow + overflow, node.excess + (within_limit ? 0u : 1u),
                                    node.total + demerits};
                        if (!filled[c] || better(ranked, slots[c].rank)) {
                            filled[c] = true;
                            slots[c] = Candidate{ranked, r, node.node, node.hyphens, group.lines};
                        }
                    }
                }
            }
            if (keep) {
                if (group_write != g) {
                    std::copy(members.begin() + ptrdiff_t(m), members.begin() + ptrdiff_t(m + group.count),
                              members.begin() + ptrdiff_t(member_write));
                    groups[group_write] = group;
                }
                ++group_write;
                member_write += group.count;
            } else if (group_write == active.group_head) {
                active.group_head = group_write = g + 1;
                active.member_head = member_write = m + group.count;
            }
        }
        groups.resize(group_write);
        members.resize(member_write);
        // A candidate is left out when another one at this break ends the same number of lines,
        // with no more consecutive hyphens, no more overflow or hyphens past the limit, and a total
        // lower by more than the most the fitness classes can still add (100): every way on from
        // it is then worse than the same way on from the other, so it can never be chosen.
        auto dominated = [&](int c) {
            const Candidate& b = slots[c];
            for (int o = 0; o < 4; ++o) {
                if (o == c || !filled[o])
                    continue;
                const Candidate& a = slots[o];
                if (a.lines == b.lines && a.hyphens <= b.hyphens && a.rank.overflow <= b.rank.overflow &&
                    a.rank.excess <= b.rank.excess && a.rank.total + 100 < b.rank.total)
                    return true;
            }
            return false;
        };
        size_t next_start = 0;
        bool grouping = false;
        for (int c = 0; c < 4; ++c) {
            if (!filled[c] || dominated(c))
                continue;
            const Candidate& from = slots[c];
            uint64_t lines = from.lines + 1;
            if (next_start == 0) {
                next_start = next_line_start(items, i);
                in.consulted = std::max(in.consulted, std::min(next_start, n - 1));
            }
            cached_line_width(flow, p, in, lines);
            if (i + 1 < n && !in.shown[lines]) {
                nodes.push_back(Node{from.node, i, std::max(from.ratio, -1.f)});
                double last_line = (0.0 + 10) * (0.0 + 10) + (std::abs(1 - c) >= 2 ? 100 : 0);
                Rank ranked{from.rank.overflow, from.rank.excess, from.rank.total + last_line};
                if (!terminal || better(ranked, terminal->rank))
                    terminal = Terminal{ranked, nodes.size() - 1};
                continue;
            }
            // The new nodes at this break after the same number of lines form one group.
            if (!grouping || groups.back().lines != lines) {
                active.open(in, next_start, lines, cached_line_width(flow, p, in, lines), hyphen_point(it));
                grouping = true;
            }
            nodes.push_back(Node{from.node, i, std::max(from.ratio, -1.f)});
            Member& fresh = members.emplace_back();
            fresh.overflow = from.rank.overflow;
            fresh.excess = from.rank.excess;
            fresh.total = from.rank.total;
            fresh.hyphens = flagged && it.width > 0 ? from.hyphens + 1 : 0;
            fresh.node = nodes.size() - 1;
            fresh.fitness = c;
            groups.back().add(fresh);
        }
        if (active.size() > kMaxActive)
            active.cut();
        active.trim();
        active.check_order();
    }

    std::optional<size_t> best;
    const std::vector<Member>& members = active.members;
    for (size_t k = active.member_head; k < members.size(); ++k)
        if (members[k].node != 0 && nodes[members[k].node].brk + 1 == n &&
            (!best || better(members[k].rank(), members[*best].rank())))
            best = k;
    bool complete = terminal && (!best || !better(members[*best].rank(), terminal->rank));
    if (!best && !complete)
        return std::nullopt;
    std::vector<std::pair<uint64_t, float>> breaks;
    in.past_frame = complete;
    if (complete)
        breaks.emplace_back(n - 1, 0.f);
    for (size_t k = complete ? terminal->node : members[*best].node; k != 0; k = nodes[k].prev)
        breaks.emplace_back(nodes[k].brk, nodes[k].ratio);
    std::reverse(breaks.begin(), breaks.end());
    return breaks;
}

// A line past the frame's last slot holds the rest of the paragraph.
std::vector<std::pair<uint64_t, float>> first_fit(LineFlow& flow, const BreakParams& p, bool tabs,
                                                  size_t& consulted, bool& past_frame) {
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
        bool shown = true;
        float A = line_width(flow, p, line, &shown);
        consulted = std::max(consulted, s);
        if (!shown) {
            breaks.emplace_back(n - 1, 0.f);
            past_frame = true;
            break;
        }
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
            consulted = std::max(consulted, j);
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
    size_t consulted = 0;
    bool past_frame = false, first_shown = true;
    if (!p.first_fit)
        line_width(flow, p, 0, &first_shown);
    if (p.first_fit) {
        if (p.last_resort)
            *p.last_resort = true;
        breaks = first_fit(flow, p, true, consulted, past_frame);
    } else if (!first_shown) {
        // The frame has no room for the first line: the paragraph is one line past it.
        breaks.emplace_back(p.items.size() - 1, 0.f);
        past_frame = true;
    } else {
        constexpr float kPasses[3] = {100, 200, std::numeric_limits<float>::max()};
        PassInput in = pass_input(p.items);
        std::optional<std::vector<std::pair<uint64_t, float>>> found;
        int pass = 0;
        for (; pass < 3 && !found; ++pass)
            found = pass == 2 ? optimal_pass<true>(flow, p, in, kPasses[pass], true)
                              : optimal_pass<false>(flow, p, in, kPasses[pass], pass > 0);
        if (p.last_resort)
            *p.last_resort = !found || pass == 3;
        consulted = in.consulted;
        past_frame = in.past_frame;
        breaks = found ? std::move(*found) : first_fit(flow, p, false, consulted, past_frame);
    }
    if (p.lines_in_frame)
        *p.lines_in_frame = breaks.size() - (past_frame ? 1 : 0);
    if (p.consulted)
        *p.consulted = std::max(*p.consulted, p.items[std::min(consulted, p.items.size() - 1)].end);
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
