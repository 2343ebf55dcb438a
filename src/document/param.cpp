#include "document/param.h"

#include <algorithm>
#include <cmath>

namespace document {
namespace {

using time::Rational;

// The number of keys at the start of the list whose time is at or before t, by halving. Written
// out rather than std::upper_bound so that a key list out of order (possible in memory, refused on
// load) is still searched without a broken precondition.
size_t count_at_or_before(const std::vector<Keyframe>& keys, Rational t) {
    size_t first = 0;
    size_t len = keys.size();
    while (len > 0) {
        const size_t half = len / 2;
        const size_t mid = first + half;
        if (t < keys[mid].time) {
            len = half;
        } else {
            first = mid + 1;
            len -= half + 1;
        }
    }
    return first;
}

// The eased fraction of a bezier segment from A to B at the linear fraction u.
double bezier_fraction(const Ease& a_out, const Ease& b_in, double u) {
    const double x1 = std::clamp(a_out.influence, 0.0, 1.0);
    const double y1 = a_out.speed * x1;
    const double i2 = std::clamp(b_in.influence, 0.0, 1.0);
    const double x2 = 1.0 - i2;
    const double y2 = 1.0 - b_in.speed * i2;
    auto curve = [](double p1, double p2, double s) {
        const double r = 1.0 - s;
        return p1 * (3.0 * r * r * s) + p2 * (3.0 * r * s * s) + s * s * s;
    };
    // X rises monotonically because both handles lie within 0..1, so bisection closes in.
    double s = u;
    double lo = 0.0;
    double hi = 1.0;
    for (int round = 0; round < 48; ++round) {
        const double x = curve(x1, x2, s);
        if (std::fabs(x - u) < 1e-9)
            break;
        if (x < u) {
            lo = s;
        } else {
            hi = s;
        }
        s = (lo + hi) * 0.5;
    }
    return curve(y1, y2, s);
}

ParamValue blend(const ParamValue& a, const ParamValue& b, double f) {
    if (a.kind() != b.kind())
        return a;
    switch (a.kind()) {
        case ParamValue::Kind::Number: {
            const double va = std::get<double>(a.value);
            const double vb = std::get<double>(b.value);
            return ParamValue::number(f * (vb - va) + va);
        }
        case ParamValue::Kind::Point: {
            const auto& pa = std::get<ParamValue::Point>(a.value);
            const auto& pb = std::get<ParamValue::Point>(b.value);
            return ParamValue::point(f * (pb.x - pa.x) + pa.x, f * (pb.y - pa.y) + pa.y);
        }
        case ParamValue::Kind::Color: {
            const auto& ca = std::get<ParamValue::Color>(a.value);
            const auto& cb = std::get<ParamValue::Color>(b.value);
            const float f32 = static_cast<float>(f);
            ParamValue::Color out;
            for (size_t i = 0; i < 4; ++i)
                out[i] = f32 * (cb[i] - ca[i]) + ca[i];
            return ParamValue::color(out);
        }
        case ParamValue::Kind::Bool:
        case ParamValue::Kind::Text:
            break;
    }
    return a;
}

double to_double(Rational r) {
    return static_cast<double>(r.numerator) / static_cast<double>(r.denominator);
}

}  // namespace

ParamValue Param::value_at(Rational t) const {
    if (keys.empty())
        return value;
    if (t <= keys.front().time)
        return keys.front().value;
    if (t >= keys.back().time)
        return keys.back().value;
    // Here first.time < t < last.time, so A is never the last key.
    const size_t ia = count_at_or_before(keys, t) - 1;
    const Keyframe& a = keys[ia];
    const Keyframe& b = keys[ia + 1];
    const double length = to_double(Rational::sub_approx(b.time, a.time));
    if (length <= 0.0)
        return b.value;
    if (a.interpolation == Interpolation::hold)
        return a.value;
    const double u = to_double(Rational::sub_approx(t, a.time)) / length;
    const double f = a.interpolation == Interpolation::bezier ? bezier_fraction(a.ease_out, b.ease_in, u) : u;
    return blend(a.value, b.value, f);
}

double Param::number_at(Rational t) const {
    const ParamValue v = value_at(t);
    if (const double* n = std::get_if<double>(&v.value))
        return *n;
    if (const bool* b = std::get_if<bool>(&v.value))
        return *b ? 1.0 : 0.0;
    return 0.0;
}

void Param::set_key(Keyframe key) {
    if (keys.empty()) {
        keys.push_back(std::move(key));
        return;
    }
    // The last key at or before the new one's time, or index 0 when every key is later.
    const size_t n = count_at_or_before(keys, key.time);
    const size_t i = n == 0 ? 0 : n - 1;
    if (keys[i].time == key.time) {
        keys[i] = std::move(key);
    } else if (keys[i].time < key.time) {
        keys.insert(keys.begin() + static_cast<std::ptrdiff_t>(i) + 1, std::move(key));
    } else {
        keys.insert(keys.begin(), std::move(key));
    }
}

}  // namespace document
