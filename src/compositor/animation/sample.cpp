/*
 * Turns keyed values into a value at one time, reading the tables that tables() returns.
 * value_into chooses the route: outside the keys, if a loop mode is set, sample_loop maps the time
 * back to a range of keys; otherwise sample_plain takes the time as it is. sample_plain finds the
 * segment, works out how far along it the value has travelled, and blends the two keys by that
 * distance. Wiggle is added last and only by value_into, so value_at includes it while sample and
 * sample_looped do not.
 */
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>

#include "compositor/animation/animation.h"
#include "compositor/animation/sampling_tables.h"

namespace compositor::animation {

namespace {

// Halving alone narrows the bracket 0..1 to 2^-48 in this many rounds, so the search ends well
// even if no Newton step is accepted.
constexpr int kInversionRounds = 48;

void copy_value(const SamplingTables& tb, std::size_t key, std::span<double> out) {
    std::copy_n(tb.values[key].begin(), out.size(), out.begin());
}

// Solves time(u) = x on the segment's time curve: Newton steps kept inside a shrinking bracket.
double travelled_on_curve(double x, double dt, double v, double p1t, double p1v, double p2t, double p2v) {
    const auto time_at = [&](double u) {
        const double m = 1.0 - u;
        return 3.0 * m * m * u * p1t + 3.0 * m * u * u * p2t + u * u * u * dt;
    };
    double u = std::clamp(x / dt, 0.0, 1.0);
    double lo = 0;
    double hi = 1;
    const double tolerance = std::max(dt, 1.0) * 1e-10;
    for (int round = 0; round < kInversionRounds; ++round) {
        const double h = time_at(u) - x;
        if (std::fabs(h) < tolerance) {
            break;
        }
        // Relies on time rising with u: a time that is too late makes u the new upper bound.
        if (h > 0) {
            hi = u;
        } else {
            lo = u;
        }
        const double m = 1.0 - u;
        const double g = 3.0 * m * m * p1t + 6.0 * m * u * (p2t - p1t) + 3.0 * u * u * (dt - p2t);
        // A nearly flat curve gives NaN, which fails the bracket test below and so selects the
        // midpoint.
        double next = std::fabs(g) > 1e-12 ? u - h / g : std::numeric_limits<double>::quiet_NaN();
        if (!(next > lo && next < hi)) {
            next = (lo + hi) / 2.0;
        }
        u = next;
    }
    const double m = 1.0 - u;
    // The value curve runs from 0 to v, so this is a distance from the segment's start; steep
    // handles can take it beyond v.
    return 3.0 * m * m * u * p1v + 3.0 * m * u * u * p2v + u * u * u * v;
}

// The value inside or at the ends of the keys; out holds at most the value's parts.
void sample_plain(const SamplingTables& tb, double t, std::span<double> out) {
    const std::size_t count = tb.times.size();
    if (std::isnan(t)) {
        t = tb.times.front();
    }
    // A single key leaves here, so count - 2 below cannot wrap.
    if (count == 1 || t <= tb.times.front()) {
        return copy_value(tb, 0, out);
    }
    if (t >= tb.times.back()) {
        return copy_value(tb, count - 1, out);
    }
    // upper_bound finds the first key later than t, so a time exactly on a key belongs to the
    // segment that starts there: times 0, 1, 3 and t = 1 give i = 1.
    std::size_t i =
        static_cast<std::size_t>(std::upper_bound(tb.times.begin(), tb.times.end(), t) - tb.times.begin()) -
        1;
    i = std::min(i, count - 2);
    const Segment& segment = tb.segments[i];
    // Only the outgoing side can hold; a Hold on the next key's incoming side is treated as a
    // bezier handle further down.
    if (tb.out_interpolation[i] == KeyInterpolation::Hold || !segment.usable) {
        return copy_value(tb, i, out);
    }
    const double dt = tb.times[i + 1] - tb.times[i];
    if (dt <= 0) {
        return copy_value(tb, i + 1, out);
    }
    const double x = std::clamp(t - tb.times[i], 0.0, dt);
    const double v = segment.length;

    // Handles a third of the way along both time and value make a straight line, which is how a
    // Linear side is expressed next to a Bezier one.
    double p1t = dt / 3.0;
    double p1v = v / 3.0;
    if (tb.out_interpolation[i] == KeyInterpolation::Bezier) {
        p1t = tb.out_influence[i] * dt;
        // Speed times the handle's duration: speed 5, influence 0.5 and dt 2 place the handle at 1
        // s and 5 units.
        p1v = tb.out_speed[i] * tb.out_influence[i] * dt;
    }
    double off_t = dt / 3.0;
    double off_v = v / 3.0;
    if (tb.in_interpolation[i + 1] != KeyInterpolation::Linear) {
        off_t = tb.in_influence[i + 1] * dt;
        off_v = tb.in_speed[i + 1] * tb.in_influence[i + 1] * dt;
    }
    const double p2t = dt - off_t;
    const double p2v = v - off_v;

    const bool linear = tb.out_interpolation[i] == KeyInterpolation::Linear &&
                        tb.in_interpolation[i + 1] == KeyInterpolation::Linear;
    const double travelled = linear ? x * v / dt : travelled_on_curve(x, dt, v, p1t, p1v, p2t, p2v);

    // Here v is signed, so the distance is simply added: from 10 at 1 s to -4 at 3 s, t = 2 gives
    // 10 + 1 * -14 / 2 = 3.
    if (tb.one_part) {
        if (!out.empty()) {
            out[0] = tb.values[i][0] + travelled;
        }
        return;
    }
    // With no distance between the keys the division below has no meaning, so the start value is
    // kept.
    if (std::fabs(v) < 1e-12) {
        return copy_value(tb, i, out);
    }
    const double f = travelled / v;
    const std::vector<double>& a = tb.values[i];
    const std::vector<double>& b = tb.values[i + 1];
    if (!segment.arc_table) {
        for (std::size_t k = 0; k < out.size(); ++k) {
            out[k] = a[k] + f * (b[k] - a[k]);
        }
        return;
    }
    // Equal fractions of distance are not equal steps of the curve parameter, so f is converted
    // through the arc table to keep the motion even.
    const double u = arc_fraction_to_parameter(*segment.arc_table, f);
    const std::vector<double>& out_tangent = tb.out_tangent[i];
    const std::vector<double>& in_tangent = tb.in_tangent[i + 1];
    const double m = 1.0 - u;
    const double b0 = m * m * m;
    const double b1 = 3.0 * m * m * u;
    const double b2 = 3.0 * m * u * u;
    const double b3 = u * u * u;
    for (std::size_t k = 0; k < out.size(); ++k) {
        // Tangents are stored as offsets from their own key, hence the additions for the two inner
        // control points.
        out[k] = b0 * a[k] + b1 * (a[k] + out_tangent[k]) + b2 * (b[k] + in_tangent[k]) + b3 * b[k];
    }
}

// A few parts on the stack, more on the heap: sampling allocates only its result.
class Scratch {
  public:
    explicit Scratch(std::size_t n) {
        if (n > kInline) {
            heap_.resize(n);
        }
        // Taken after the resize, which would otherwise leave the span dangling. It points into
        // this object, so a copy would still refer to the original's inline array.
        span_ = n > kInline ? std::span<double>(heap_) : std::span<double>(inline_.data(), n);
    }
    std::span<double> span() const { return span_; }

  private:
    static constexpr std::size_t kInline = 8;
    std::array<double, kInline> inline_{};
    std::vector<double> heap_;
    std::span<double> span_;
};

void sample_loop(const SamplingTables& tb, double t, std::size_t first, std::size_t last, LoopMode mode,
                 bool after, std::span<double> out) {
    const double t0 = tb.times[first];
    const double t1 = tb.times[last];
    const double d = t1 - t0;
    if (!(d > 0)) {
        return sample_plain(tb, t, out);
    }
    // n counts whole turns and is negative before the range. With keys at 1 s and 3 s, t = 4 gives
    // n = 1, r = 1, and t = 0 gives n = -1, r = 1.
    const double n = std::floor((t - t0) / d);
    double r = (t - t0) - d * n;
    // Rounding can leave r a hair outside the range; far-away times can overflow n.
    if (!(r >= 0)) {
        // The negated test also sends a NaN remainder here.
        r = 0;
    }
    r = std::min(r, d);
    const bool has_parts = !tb.values[first].empty();
    switch (mode) {
        case LoopMode::Cycle:
            return sample_plain(tb, t0 + r, out);
        case LoopMode::PingPong: {
            // fmod keeps the sign of n, so -1 is shifted to 1; odd turns run backwards on both
            // sides of the keys.
            double m = std::fmod(n, 2.0);
            if (m < 0) {
                m += 2.0;
            }
            return sample_plain(tb, m < 1 ? t0 + r : t1 - r, out);
        }
        case LoopMode::Offset: {
            sample_plain(tb, t0 + r, out);
            if (has_parts) {
                for (std::size_t k = 0; k < out.size(); ++k) {
                    // Each turn adds the net change over the range: for 0 to 10, two turns and a
                    // folded value of 5 give 25.
                    out[k] += n * (tb.values[last][k] - tb.values[first][k]);
                }
            }
            return;
        }
        case LoopMode::Continue: {
            // The slope at the end is measured over a short step, at most 1 ms and at most a
            // quarter of the range, so the second sample stays inside it.
            const double h = std::min(d / 4.0, 0.001);
            const double end = after ? t1 : t0;
            sample_plain(tb, end, out);
            if (!has_parts) {
                return;
            }
            Scratch near(out.size());
            const std::span<double> a = near.span();
            sample_plain(tb, after ? t1 - h : t0 + h, a);
            for (std::size_t k = 0; k < out.size(); ++k) {
                const double e = out[k];
                const double slope = after ? (e - a[k]) / h : (a[k] - e) / h;
                out[k] = e + slope * (t - end);
            }
            return;
        }
        case LoopMode::None:
            break;
    }
    sample_plain(tb, t, out);
}

int64_t floor_to_i64(double y) {
    if (std::isnan(y)) {
        return 0;
    }
    // This literal rounds to 2^63 as a double, one more than int64_t can hold, so equality must
    // saturate too; casting it would be undefined.
    if (y >= 9223372036854775807.0) {
        return std::numeric_limits<int64_t>::max();
    }
    if (y <= -9223372036854775808.0) {
        return std::numeric_limits<int64_t>::min();
    }
    return static_cast<int64_t>(y);
}

double lattice_gradient(uint64_t k, uint32_t seed) {
    uint64_t z = (k * 0x9E3779B97F4A7C15ull) ^ (static_cast<uint64_t>(seed) * 0xC2B2AE3D27D4EB4Full);
    z = (z ^ (z >> 31)) * 0xBF58476D1CE4E5B9ull;
    // At most 53 bits remain, so the scaled result lies in [-1, 1). The same index and seed give
    // the same gradient, which makes the wiggle repeatable.
    const uint64_t b = (z >> 11) ^ (z >> 40);
    return static_cast<double>(b) * 0x1p-52 - 1.0;
}

void add_wiggle(const Wiggle& wiggle, double t, std::span<double> out) {
    const uint32_t octaves = std::max<uint32_t>(wiggle.octaves, 1);
    for (std::size_t p = 0; p < out.size(); ++p) {
        // Each part gets its own seed so that, say, x and y do not move together; unsigned
        // overflow merely wraps.
        const uint32_t part_seed = wiggle.seed + 7919u * static_cast<uint32_t>(p);
        double frequency = wiggle.frequency;
        double weight = 1;
        double sum = 0;
        double total = 0;
        for (uint32_t j = 0; j < octaves; ++j) {
            const uint32_t seed = part_seed + 1013u * j;
            const double y = t * frequency;
            const double fl = std::floor(y);
            // Unsigned so that k + 1 may wrap: for y in [-1, 0), k is 2^64 - 1 and the next
            // lattice point is 0.
            const auto k = static_cast<uint64_t>(floor_to_i64(fl));
            const double a = y - fl;
            const double c0 = lattice_gradient(k, seed) * a;
            const double c1 = lattice_gradient(k + 1, seed) * (a - 1.0);
            // The fade has zero slope at 0 and 1, so neighbouring lattice cells join smoothly.
            const double fade = a * a * a * (a * (6.0 * a - 15.0) + 10.0);
            const double noise = c0 + (c1 - c0) * fade;
            // Noise of this form stays within half a unit, so doubling it spans -1..1 before
            // weighting.
            total += 2.0 * weight * noise;
            sum += weight;
            frequency *= 2.0;
            weight *= wiggle.gain;
        }
        // Negative gain can cancel the weights, as 1 and -1 do; nothing is added then, rather than
        // dividing by 0.
        if (sum > 0) {
            out[p] += total * wiggle.amplitude / sum;
        }
    }
}

}  // namespace

void Animation::value_into(double t, std::span<double> out) const {
    const SamplingTables& tb = tables();
    const std::size_t m = std::min(out.size(), tb.values.front().size());
    // A buffer longer than the value is padded with zeros; a shorter one receives just the leading
    // parts.
    std::fill(out.begin() + static_cast<std::ptrdiff_t>(m), out.end(), 0.0);
    const std::span<double> o = out.first(m);
    // Infinity counts as the first key's time here, whereas sample passes it on and gets the last
    // key for positive infinity.
    if (!std::isfinite(t)) {
        t = tb.times.front();
    }
    const std::size_t last = tb.times.size() - 1;
    if (t > tb.times[last] && last > 0 && loop_out_mode_ != LoopMode::None) {
        const std::size_t c = loop_out_count_;
        // A count of 0, or one above the number of segments, loops over every key. With three
        // keys, count 1 gives first = 1, the last segment.
        sample_loop(tb, t, c != 0 && c <= last ? last - c : 0, last, loop_out_mode_, true, o);
    } else if (t < tb.times.front() && last > 0 && loop_in_mode_ != LoopMode::None) {
        const std::size_t c = loop_in_count_;
        sample_loop(tb, t, 0, c != 0 && c < last ? c : last, loop_in_mode_, false, o);
    } else {
        sample_plain(tb, t, o);
    }
    // Uses the real time, not the folded one, so the wiggle does not repeat with the loop.
    if (wiggle_) {
        add_wiggle(*wiggle_, t, o);
    }
}

std::vector<double> Animation::value_at(double t) const {
    std::vector<double> out(tables().values.front().size());
    value_into(t, out);
    return out;
}

std::vector<double> Animation::sample(double t) const {
    const SamplingTables& tb = tables();
    std::vector<double> out(tb.values.front().size());
    sample_plain(tb, t, out);
    return out;
}

std::vector<double> Animation::sample_looped(double t, std::size_t first, std::size_t last, LoopMode mode,
                                             bool after) const {
    const SamplingTables& tb = tables();
    // last is limited first, then first to last, so a reversed range shrinks to one key and
    // sample_loop falls back to plain sampling.
    last = std::min(last, tb.times.size() - 1);
    first = std::min(first, last);
    std::vector<double> out(tb.values.front().size());
    sample_loop(tb, t, first, last, mode, after, out);
    return out;
}

std::size_t Animation::key_index_at(double t) const {
    const SamplingTables& tb = tables();
    // Written as a negation so that NaN also yields the first key.
    if (!(t >= tb.times.front())) {
        return 0;
    }
    return static_cast<std::size_t>(std::upper_bound(tb.times.begin(), tb.times.end(), t) -
                                    tb.times.begin()) -
           1;
}

double arc_fraction_to_parameter(std::span<const double> arc_table, double f) {
    if (arc_table.size() < 2) {
        return f;
    }
    const double total = arc_table.back();
    // Overshooting fractions pass through unchanged, letting the caller extend the curve beyond
    // its ends.
    if (!(f >= 0.0 && f <= 1.0) || !(total > 0)) {
        return f;
    }
    const double target = f * total;
    std::size_t j = static_cast<std::size_t>(std::lower_bound(arc_table.begin(), arc_table.end(), target) -
                                             arc_table.begin());
    // A fraction of 0 finds entry 0; starting at 1 keeps j - 1 valid.
    j = std::clamp<std::size_t>(j, 1, arc_table.size() - 1);
    const double e0 = arc_table[j - 1];
    const double e1 = arc_table[j];
    // Interpolates within the step: a table starting 0, 6 with total 10 and f = 0.3 has target 3,
    // so s = 0.5.
    const double s = e0 < e1 ? (target - e0) / (e1 - e0) : 0.0;
    return (static_cast<double>(j - 1) + s) / static_cast<double>(arc_table.size() - 1);
}

std::vector<double> bezier_parts(std::span<const double> p0, std::span<const double> p1,
                                 std::span<const double> p2, std::span<const double> p3, double u) {
    // Sized by the shortest input, so no point is read past its end.
    std::vector<double> out(std::min({p0.size(), p1.size(), p2.size(), p3.size()}));
    bezier_into(p0.data(), p1.data(), p2.data(), p3.data(), u, out);
    return out;
}

}  // namespace compositor::animation
