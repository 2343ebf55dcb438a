/*
 * Bakes levels, curves, invert and posterize into tables of 4097 samples over 0..1 and reads them
 * with linear interpolation. Lut::build samples the settings into a master table and, for levels
 * and curves, optional channel tables; Lut::apply then runs a channel through its own table first
 * and the master second. Other kinds get no master table, and apply passes their colours to
 * Adjustment::apply_to_color.
 */
#include "raster-core/adjust/tone_table.h"

#include <algorithm>
#include <cmath>

#include "common/fatal.h"

namespace raster_core::adjust {
namespace {

// Stands in for a missing master record, and marks channel records that need no table.
constexpr LevelsRecord kIdentityLevels{};

float input_of(std::size_t i) {
    // 4097 samples span 4096 intervals, so the last index maps to exactly 1.
    return static_cast<float>(i) / 4096.0f;
}

ToneTable levels_table(const LevelsRecord& r) {
    ToneTable t(kToneTableSize);
    // The floor avoids a division by zero; when white_in is not above black_in, the ramp becomes a
    // near step at black_in.
    const float width = std::max(r.white_in - r.black_in, 1e-6f);
    const bool power = std::fabs(r.gamma - 1.0f) > 1e-6f;
    // Gamma above 1 brightens: gamma 2 gives exponent 0.5 and maps 0.25 to 0.5.
    const float exponent = 1.0f / std::clamp(r.gamma, 0.01f, 10.0f);
    for (std::size_t i = 0; i < kToneTableSize; ++i) {
        float v = std::clamp((input_of(i) - r.black_in) / width, 0.0f, 1.0f);
        if (power) {
            v = std::pow(v, exponent);
        }
        // A white_out below black_out simply makes the ramp fall.
        t[i] = v * (r.white_out - r.black_out) + r.black_out;
    }
    return t;
}

}  // namespace

// Solves for the second derivatives of a natural cubic spline through the points, which must be in
// ascending x order. With fewer than three points these stay 0, and at() then draws a straight
// line.
CurveSpline::CurveSpline(std::span<const CurvePoint> points) {
    const std::size_t n = points.size();
    xs_.reserve(n);
    ys_.reserve(n);
    for (const CurvePoint& p : points) {
        xs_.push_back(p.x);
        ys_.push_back(p.y);
    }
    second_.assign(n, 0.0);
    if (n < 3) {
        return;
    }
    // The floor keeps points that share an x from causing a division by zero.
    const auto gap = [&](std::size_t i) { return std::max(xs_[i + 1] - xs_[i], 1e-9); };
    // Thomas algorithm on the tridiagonal system; the end rows fix M to 0 (natural ends).
    std::vector<double> c_prime(n, 0.0);
    std::vector<double> d_prime(n, 0.0);
    for (std::size_t i = 1; i + 1 < n; ++i) {
        const double h0 = gap(i - 1);
        const double h1 = gap(i);
        const double a = h0 / 6.0;
        const double b = (h0 + h1) / 3.0;
        const double c = h1 / 6.0;
        const double d = (ys_[i + 1] - ys_[i]) / h1 - (ys_[i] - ys_[i - 1]) / h0;
        const double m = b - a * c_prime[i - 1];
        c_prime[i] = c / m;
        d_prime[i] = (d - a * d_prime[i - 1]) / m;
    }
    // Runs from n - 2 down to 1, each step needing the value after it; the two ends keep their 0.
    for (std::size_t i = n - 1; i-- > 1;) {
        second_[i] = d_prime[i] - c_prime[i] * second_[i + 1];
    }
}

// Without points the input comes back unclamped; outside the points the nearest end value holds.
double CurveSpline::at(double x) const {
    const std::size_t n = xs_.size();
    if (n == 0) {
        return x;
    }
    if (n == 1 || x <= xs_.front()) {
        return std::clamp(ys_.front(), 0.0, 1.0);
    }
    if (x >= xs_.back()) {
        return std::clamp(ys_.back(), 0.0, 1.0);
    }
    // The segment j with xs[j - 1] <= x < xs[j].
    std::size_t lo = 1;
    std::size_t hi = n - 1;
    while (lo < hi) {
        const std::size_t mid = lo + (hi - lo) / 2;
        if (xs_[mid] > x) {
            hi = mid;
        } else {
            lo = mid + 1;
        }
    }
    const std::size_t j = lo;
    const double h = std::max(xs_[j] - xs_[j - 1], 1e-9);
    const double a = (xs_[j] - x) / h;
    const double b = (x - xs_[j - 1]) / h;
    // At a point one of a and b is 1 and the other 0, so the cubic terms vanish and the curve
    // passes through it. Between points it can overshoot, hence the clamp.
    const double v = (second_[j - 1] * (a * a * a - a) + second_[j] * (b * b * b - b)) * (h * h) / 6.0 +
                     a * ys_[j - 1] + b * ys_[j];
    return std::clamp(v, 0.0, 1.0);
}

ToneTable CurveSpline::table() const {
    ToneTable t(kToneTableSize);
    for (std::size_t i = 0; i < kToneTableSize; ++i) {
        t[i] = static_cast<float>(at(static_cast<double>(input_of(i))));
    }
    return t;
}

float Lut::get(std::span<const float> table, float v) {
    if (table.size() != kToneTableSize) {
        common::fatal("a tone table has 4097 entries");
    }
    // clamp lets NaN through, and converting NaN to an integer is undefined.
    if (std::isnan(v)) {
        return v;
    }
    const float x = std::clamp(v, 0.0f, 1.0f) * 4096.0f;
    // An input of 1 gives x = 4096; capping i at 4095 keeps i + 1 inside the table, and the
    // fraction of 1 then yields the last entry.
    const std::size_t i = std::min(static_cast<std::size_t>(x), std::size_t{4095});
    return table[i] + (table[i + 1] - table[i]) * (x - static_cast<float>(i));
}

Lut Lut::build(const Adjustment& adjustment) {
    Lut lut;
    lut.adjustment = adjustment;
    if (const auto* levels = std::get_if<Levels>(&adjustment.settings)) {
        const auto& records = levels->records;
        lut.master = levels_table(records.empty() ? kIdentityLevels : records[0]);
        for (std::size_t k = 1; k <= 3; ++k) {
            // Identity or missing records leave an empty slot, so slot k - 1 still belongs to
            // channel k and apply skips the lookup.
            if (k < records.size() && !(records[k] == kIdentityLevels)) {
                lut.channel_tables.emplace_back(levels_table(records[k]));
            } else {
                lut.channel_tables.emplace_back();
            }
        }
    } else if (const auto* curves = std::get_if<Curves>(&adjustment.settings)) {
        const auto& list = curves->curves;
        static constexpr CurvePoint kStraight[] = {{0.0f, 0.0f}, {1.0f, 1.0f}};
        lut.master = list.empty() ? CurveSpline(kStraight).table() : CurveSpline(list[0]).table();
        for (std::size_t k = 1; k <= 3; ++k) {
            // A channel curve with fewer than two points is ignored, whereas a master with a
            // single point gives a constant.
            if (k < list.size() && list[k].size() >= 2) {
                lut.channel_tables.emplace_back(CurveSpline(list[k]).table());
            } else {
                lut.channel_tables.emplace_back();
            }
        }
    } else if (std::holds_alternative<InvertAdjustment>(adjustment.settings)) {
        ToneTable t(kToneTableSize);
        for (std::size_t i = 0; i < kToneTableSize; ++i) {
            t[i] = 1.0f - input_of(i);
        }
        lut.master = std::move(t);
    } else if (const auto* posterize = std::get_if<Posterize>(&adjustment.settings)) {
        // Counts the steps between levels: 4 levels give d = 3 and outputs 0, 1/3, 2/3 and 1. The
        // lower limit of 2 keeps d from being 0.
        const float d = static_cast<float>(std::clamp<std::uint32_t>(posterize->levels, 2, 255) - 1);
        ToneTable t(kToneTableSize);
        for (std::size_t i = 0; i < kToneTableSize; ++i) {
            t[i] = std::round(input_of(i) * d) / d;
        }
        lut.master = std::move(t);
    }
    return lut;
}

void Lut::apply(Rgb& c) const {
    // An empty master marks a kind without tables, which needs all three channels at once.
    if (!master) {
        c = adjustment.apply_to_color(c);
        return;
    }
    for (std::size_t k = 0; k < 3; ++k) {
        float v = c[k];
        if (k < channel_tables.size() && channel_tables[k]) {
            v = get(*channel_tables[k], v);
        }
        c[k] = get(*master, v);
    }
}

}  // namespace raster_core::adjust
