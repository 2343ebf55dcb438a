/*
 * Turns a sorted list of animation keys into flat per-key and per-segment tables. The steps build
 * on one another: values are flattened into parts, tangents come from the values, segment lengths
 * from both, new times for roving keys from the lengths, and speeds from lengths and times.
 * Changing that order would make a later step read numbers that are not final. Curved segments
 * also get a table of arc lengths, sampled with the same bezier function the header offers to
 * other code.
 */
#include "compositor/animation/sampling_tables.h"

#include <algorithm>
#include <cmath>

namespace compositor::animation {

namespace {

constexpr int kArcSteps = 32;

// Euclidean distance over the parts both lists have; extra parts of the longer one are ignored.
double distance(const std::vector<double>& a, const std::vector<double>& b) {
    const std::size_t n = std::min(a.size(), b.size());
    double sum = 0;
    for (std::size_t k = 0; k < n; ++k) {
        const double d = b[k] - a[k];
        sum += d * d;
    }
    return std::sqrt(sum);
}

// Parts are paired by position, so both keys need the same shape and, for lists, the same number
// of entries. An open and a closed mask path do not pair even when their vertex counts match.
bool segment_usable(const KeyValue& a, const KeyValue& b) {
    if (a.index() != b.index()) {
        return false;
    }
    if (const auto* pa = std::get_if<std::vector<Vec2>>(&a)) {
        return pa->size() == std::get<std::vector<Vec2>>(b).size();
    }
    if (const auto* pa = std::get_if<MaskPath>(&a)) {
        const auto& pb = std::get<MaskPath>(b);
        return pa->vertices.size() == pb.vertices.size() && pa->closed == pb.closed;
    }
    return true;
}

// A tangent given in a key covers exactly the value's parts; parts it lacks are 0.
std::vector<double> fitted_tangent(const std::vector<double>& given, std::size_t parts) {
    std::vector<double> out(parts, 0.0);
    std::copy_n(given.begin(), std::min(parts, given.size()), out.begin());
    return out;
}

// Entry k is the length travelled from p0 up to u = k / 32, summed over straight chords, so there
// are 33 entries that never decrease and the last is the whole length. Tangents are offsets from
// their own end point and need as many parts as p0.
std::vector<double> arc_table(const std::vector<double>& p0, const std::vector<double>& out_tangent,
                              const std::vector<double>& p3, const std::vector<double>& in_tangent) {
    const std::size_t n = p0.size();
    std::vector<double> p1(n), p2(n);
    for (std::size_t k = 0; k < n; ++k) {
        p1[k] = p0[k] + out_tangent[k];
        p2[k] = p3[k] + in_tangent[k];
    }
    std::vector<double> table;
    table.reserve(kArcSteps + 1);
    table.push_back(0.0);
    std::vector<double> previous = p0;
    std::vector<double> point(n);
    double running = 0;
    for (int k = 1; k <= kArcSteps; ++k) {
        bezier_into(p0.data(), p1.data(), p2.data(), p3.data(), static_cast<double>(k) / kArcSteps, point);
        running += distance(previous, point);
        table.push_back(running);
        // The swap makes this point the start of the next chord and reuses the other buffer, which
        // keeps its n parts as bezier_into takes its part count from it.
        std::swap(previous, point);
    }
    return table;
}

KeyInterpolation bezier_unless_hold(KeyInterpolation i) {
    return i == KeyInterpolation::Hold ? KeyInterpolation::Hold : KeyInterpolation::Bezier;
}

}  // namespace

// The four weights depend on u alone and sum to 1, so they are worked out once for all parts; u =
// 0.5 gives 0.125, 0.375, 0.375, 0.125. Each input must hold at least out.size() values.
void bezier_into(const double* p0, const double* p1, const double* p2, const double* p3, double u,
                 std::span<double> out) {
    const double m = 1.0 - u;
    const double b0 = m * m * m;
    const double b1 = 3.0 * m * m * u;
    const double b2 = 3.0 * m * u * u;
    const double b3 = u * u * u;
    for (std::size_t k = 0; k < out.size(); ++k) {
        out[k] = b0 * p0[k] + b1 * p1[k] + b2 * p2[k] + b3 * p3[k];
    }
}

// Needs at least one key: the first key's value decides how all of them are treated, and count - 1
// would wrap around for an empty list.
SamplingTables build_sampling_tables(const std::vector<AnimationKey>& keys, bool spatial) {
    SamplingTables tb;
    const std::size_t count = keys.size();
    tb.times.reserve(count);
    tb.values.reserve(count);
    for (const AnimationKey& key : keys) {
        tb.times.push_back(key.time);
        tb.values.push_back(value_parts(key.value));
    }
    const KeyValue& first = keys.front().value;
    tb.one_part = std::holds_alternative<double>(first);
    const bool curved =
        spatial && (std::holds_alternative<Vec2>(first) || std::holds_alternative<Rgba>(first));
    const std::size_t parts = tb.values.front().size();

    tb.segments.resize(count - 1);
    for (std::size_t i = 0; i + 1 < count; ++i) {
        tb.segments[i].usable = segment_usable(keys[i].value, keys[i + 1].value);
    }

    tb.in_tangent.assign(count, {});
    tb.out_tangent.assign(count, {});
    if (curved) {
        for (std::size_t i = 0; i < count; ++i) {
            std::vector<double> in(parts, 0.0), out(parts, 0.0);
            // The first and last keys lack a neighbour on one side, so their automatic tangents
            // stay 0.
            if (i > 0 && i + 1 < count) {
                const auto& prev = tb.values[i - 1];
                const auto& here = tb.values[i];
                const auto& next = tb.values[i + 1];
                const double w = distance(prev, here);
                const double v = distance(here, next);
                // When all three positions coincide there is no direction, and the division would
                // be 0 / 0.
                if (w + v > 0) {
                    for (std::size_t k = 0; k < parts; ++k) {
                        const double d = next[k] - prev[k];
                        // Both tangents lie along the line from prev to next, shared out by the
                        // distance to each neighbour. For x = 0, 3, 9: d = 9, w = 3, v = 6, so in
                        // = -1 and out = 2, a third of each distance.
                        in[k] = -d * w / (3.0 * (w + v));
                        out[k] = d * v / (3.0 * (w + v));
                    }
                }
            }
            tb.in_tangent[i] =
                keys[i].in_tangent ? fitted_tangent(*keys[i].in_tangent, parts) : std::move(in);
            tb.out_tangent[i] =
                keys[i].out_tangent ? fitted_tangent(*keys[i].out_tangent, parts) : std::move(out);
        }
    }

    for (std::size_t i = 0; i + 1 < count; ++i) {
        Segment& s = tb.segments[i];
        if (!s.usable) {
            continue;
        }
        if (tb.one_part) {
            // Signed, unlike the other lengths: the speeds below need to know whether the value
            // rises or falls.
            s.length = tb.values[i + 1][0] - tb.values[i][0];
        } else if (curved) {
            s.arc_table = arc_table(tb.values[i], tb.out_tangent[i], tb.values[i + 1], tb.in_tangent[i + 1]);
            s.length = s.arc_table->back();
        } else {
            s.length = distance(tb.values[i], tb.values[i + 1]);
        }
    }

    // Roving keys between two anchors are spread by the distance travelled, with a small even share
    // so that neighbouring times never coincide.
    std::size_t a = 0;
    // The last key ends a run even if it is marked roving, and key 0 starts the first one, so
    // their times never change.
    for (std::size_t b = 1; b < count; ++b) {
        if (b + 1 < count && keys[b].roving) {
            continue;
        }
        const std::size_t n = b - a;
        if (n >= 2) {
            double total = 0;
            for (std::size_t j = a; j < b; ++j) {
                // One-part lengths can be negative; without fabs a move there and back would
                // cancel out.
                total += std::fabs(tb.segments[j].length);
            }
            const double ta = tb.times[a];
            const double span = tb.times[b] - ta;
            double travelled = 0;
            for (std::size_t k = 1; k < n; ++k) {
                travelled += std::fabs(tb.segments[a + k - 1].length);
                const double kd = static_cast<double>(k);
                const double nd = static_cast<double>(n);
                // With lengths 30 and 70 between times 0 and 10, the middle key lands at 10 *
                // (0.02 * 1/2 + 0.98 * 0.3) = 3.04. If nothing moves, the keys are spaced evenly.
                tb.times[a + k] = total == 0 ? ta + span * kd / nd
                                             : ta + span * (0.02 * kd / nd + 0.98 * travelled / total);
            }
        }
        a = b;
    }

    tb.in_interpolation.resize(count);
    tb.out_interpolation.resize(count);
    tb.in_speed.resize(count);
    tb.out_speed.resize(count);
    tb.in_influence.resize(count);
    tb.out_influence.resize(count);
    const auto finite_or_zero = [](double v) { return std::isfinite(v) ? v : 0.0; };
    for (std::size_t i = 0; i < count; ++i) {
        const AnimationKey& key = keys[i];
        tb.in_interpolation[i] = key.in_interpolation;
        tb.out_interpolation[i] = key.out_interpolation;
        const bool last = i + 1 == count;
        const bool re_timed = key.roving && i > 0 && !last;
        std::optional<double> speed;
        // No segment arrives at the first key, so its automatic speed is that of the segment
        // leaving it, or 0 for a lone key.
        if (i == 0) {
            if (key.automatic) {
                speed = count == 1 ? 0.0 : tb.segments[0].length / (tb.times[1] - tb.times[0]);
            }
        } else if (key.automatic || re_timed) {
            const double s = tb.segments[i - 1].length;
            const double u = last ? 0.0 : tb.segments[i].length;
            if (last) {
                // Here s / time is the average speed of the final segment.
                speed = s / (tb.times[i] - tb.times[i - 1]);
            } else if (tb.one_part && !key.roving && s * u <= 0) {
                // The value turns round or rests at this key, as in 0, 10, 4 where s = 10 and u =
                // -6, so it passes through with speed 0.
                speed = 0.0;
            } else if (tb.one_part) {
                speed = (s + u) / (tb.times[i + 1] - tb.times[i - 1]);
            } else {
                speed = (std::fabs(s) + std::fabs(u)) / (tb.times[i + 1] - tb.times[i - 1]);
            }
            if (re_timed) {
                tb.in_interpolation[i] = bezier_unless_hold(key.in_interpolation);
                tb.out_interpolation[i] = bezier_unless_hold(key.out_interpolation);
            }
        }
        if (speed) {
            // Neighbouring keys at equal times divide by zero above; the infinity or NaN that
            // results is stored as 0.
            tb.in_speed[i] = tb.out_speed[i] = finite_or_zero(*speed);
            tb.in_influence[i] = tb.out_influence[i] = 1.0 / 3.0;
        } else {
            tb.in_speed[i] = key.in_speed;
            // A continuous key leaves at the speed it arrived with, and its own out_speed is
            // ignored.
            tb.out_speed[i] = key.continuous ? key.in_speed : key.out_speed;
            tb.in_influence[i] = key.in_influence;
            tb.out_influence[i] = key.out_influence;
        }
    }
    return tb;
}

}  // namespace compositor::animation
