/*
 * Resolves animated settings to plain numbers at a time t. Each setting type holds one of three
 * forms, and its reader branches on the form: a fixed value is returned as stored, a keyed one is
 * read from a shared immutable animation, and a split one asks its scalar parts one by one. The
 * raw numbers are then padded with zeros, clamped or regrouped into points, colours, curves or
 * outlines. The keyed factories refuse a null animation, which is why the readers dereference it
 * without a test.
 */
#include "compositor/animation/animated.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

#include "common/fatal.h"

namespace compositor::animation {

namespace {

constexpr double kPointLimit = 1'000'000.0;
// Counts usable points as they are accepted, before sorting and before equal x values are merged.
constexpr std::size_t kMaxCurvePoints = 64;

KeyedAnimation share(Animation animation) {
    return std::make_shared<const Animation>(std::move(animation));
}

// Stops the program here, at construction, since the readers would otherwise dereference null much
// later.
KeyedAnimation checked(KeyedAnimation animation) {
    if (!animation) {
        common::fatal("a keyed value holds an animation");
    }
    return animation;
}

double finite_or_zero(double v) {
    return std::isfinite(v) ? v : 0.0;
}

// Narrowing that stays defined outside the float range: it saturates to an infinity.
float to_f32(double v) {
    // Converting a finite double beyond the float range is undefined behaviour, so both ends are
    // tested before the cast. NaN fails both tests and is cast to a float NaN.
    constexpr double kMax = std::numeric_limits<float>::max();
    if (v > kMax) {
        return std::numeric_limits<float>::infinity();
    }
    if (v < -kMax) {
        return -std::numeric_limits<float>::infinity();
    }
    return static_cast<float>(v);
}

// The first N numbers of a keyed or split value; missing numbers are 0.
template <std::size_t N>
std::array<double, N> leading_numbers(const KeyedAnimation& animation, double t) {
    std::array<double, N> out{};
    animation->value_into(t, out);
    return out;
}

// Parts beyond the first N are not evaluated. A part that is itself split contributes its own
// first number.
template <std::size_t N>
std::array<double, N> leading_numbers(const std::vector<AnimatedScalar>& parts, double t) {
    std::array<double, N> out{};
    for (std::size_t k = 0; k < N && k < parts.size(); ++k) {
        out[k] = parts[k].value_at(t);
    }
    return out;
}

// Gives one number per part, so the size of the result is the number of parts, even when a part is
// keyed by a longer value.
std::vector<double> all_numbers(const std::vector<AnimatedScalar>& parts, double t) {
    std::vector<double> out;
    out.reserve(parts.size());
    for (const AnimatedScalar& part : parts) {
        out.push_back(part.value_at(t));
    }
    return out;
}

// Maps a float to an integer that sorts the same way. Negative floats have bit patterns that grow
// with magnitude, so their lower 31 bits are flipped to reverse them; -0.0 becomes -1 and sorts
// just before +0.0, which is 0.
int32_t total_order_key(float v) {
    const auto bits = std::bit_cast<int32_t>(v);
    return bits < 0 ? bits ^ INT32_MAX : bits;
}

// The sRGB decoding curve: a straight line near black, a power above it. The input is expected
// within 0..1.
float decode_srgb(float c) {
    return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f);
}

// Non-finite input is replaced before the clamp because NaN would pass through std::clamp
// unchanged. Infinity therefore gives 0, not 1.
float unit_clamped(double v) {
    return static_cast<float>(std::clamp(finite_or_zero(v), 0.0, 1.0));
}

}  // namespace

AnimatedScalar AnimatedScalar::keyed(Animation animation) {
    return keyed(share(std::move(animation)));
}
AnimatedScalar AnimatedScalar::keyed(KeyedAnimation animation) {
    AnimatedScalar out;
    out.form_ = checked(std::move(animation));
    return out;
}
AnimatedScalar AnimatedScalar::parts(std::vector<AnimatedScalar> parts) {
    AnimatedScalar out;
    out.form_ = std::move(parts);
    return out;
}

// Takes the first number of whichever form is held. For parts this recurses into the front one and
// ignores the rest; an empty list gives 0.
double AnimatedScalar::value_at(double t) const {
    if (const auto* fixed = std::get_if<double>(&form_)) {
        return *fixed;
    }
    if (const auto* keyed = std::get_if<KeyedAnimation>(&form_)) {
        return leading_numbers<1>(*keyed, t)[0];
    }
    const auto& parts = std::get<std::vector<AnimatedScalar>>(form_);
    return parts.empty() ? 0.0 : parts.front().value_at(t);
}

// The finite test comes first, so an infinity becomes 0 and not the nearer bound; the 0 is then
// clamped like other values. With 0.1..10, NaN gives 0.1 and 20 gives 10.
float AnimatedScalar::clamped_at(double t, double lo, double hi) const {
    return to_f32(std::min(std::max(finite_or_zero(value_at(t)), lo), hi));
}

AnimatedPoint AnimatedPoint::keyed(Animation animation) {
    return keyed(share(std::move(animation)));
}
AnimatedPoint AnimatedPoint::keyed(KeyedAnimation animation) {
    AnimatedPoint out;
    out.form_ = checked(std::move(animation));
    return out;
}
AnimatedPoint AnimatedPoint::parts(std::vector<AnimatedScalar> parts) {
    AnimatedPoint out;
    out.form_ = std::move(parts);
    return out;
}

Vec2 AnimatedPoint::value_at(double t) const {
    if (const auto* fixed = std::get_if<Vec2>(&form_)) {
        return *fixed;
    }
    const std::array<double, 2> n = std::holds_alternative<KeyedAnimation>(form_)
                                        ? leading_numbers<2>(std::get<KeyedAnimation>(form_), t)
                                        : leading_numbers<2>(std::get<std::vector<AnimatedScalar>>(form_), t);
    return {n[0], n[1]};
}

// Coordinates are treated separately: a NaN x becomes 0 while a y of 3,000,000 still becomes
// 1,000,000.
std::array<float, 2> AnimatedPoint::clamped_at(double t) const {
    const Vec2 p = value_at(t);
    const auto limit = [](double v) {
        return static_cast<float>(std::clamp(finite_or_zero(v), -kPointLimit, kPointLimit));
    };
    return {limit(p.x), limit(p.y)};
}

AnimatedColor AnimatedColor::keyed(Animation animation) {
    return keyed(share(std::move(animation)));
}
AnimatedColor AnimatedColor::keyed(KeyedAnimation animation) {
    AnimatedColor out;
    out.form_ = checked(std::move(animation));
    return out;
}
AnimatedColor AnimatedColor::parts(std::vector<AnimatedScalar> parts) {
    AnimatedColor out;
    out.form_ = std::move(parts);
    return out;
}

Rgba AnimatedColor::value_at(double t) const {
    if (const auto* fixed = std::get_if<Rgba>(&form_)) {
        return *fixed;
    }
    if (const auto* keyed = std::get_if<KeyedAnimation>(&form_)) {
        return leading_numbers<4>(*keyed, t);
    }
    return leading_numbers<4>(std::get<std::vector<AnimatedScalar>>(form_), t);
}

// The channels are decoded before the multiplication because the sRGB curve is not linear, so
// swapping the two steps would change the colour. Alpha is already linear and is not decoded.
// White at alpha 0.5 gives 0.5 in all four channels.
std::array<float, 4> AnimatedColor::linear_premultiplied_at(double t) const {
    const Rgba c = value_at(t);
    const float r = decode_srgb(unit_clamped(c[0]));
    const float g = decode_srgb(unit_clamped(c[1]));
    const float b = decode_srgb(unit_clamped(c[2]));
    const float a = unit_clamped(c[3]);
    return {r * a, g * a, b * a, a};
}

std::array<float, 3> AnimatedColor::rgb_at(double t) const {
    const Rgba c = value_at(t);
    return {unit_clamped(c[0]), unit_clamped(c[1]), unit_clamped(c[2])};
}

AnimatedPointList AnimatedPointList::keyed(Animation animation) {
    return keyed(share(std::move(animation)));
}
AnimatedPointList AnimatedPointList::keyed(KeyedAnimation animation) {
    AnimatedPointList out;
    out.form_ = checked(std::move(animation));
    return out;
}
AnimatedPointList AnimatedPointList::parts(std::vector<AnimatedScalar> parts) {
    AnimatedPointList out;
    out.form_ = std::move(parts);
    return out;
}

// Collects usable points, sorts them by x, then merges equal x values. (0.5, 0.2), (0.5, 0.9),
// (NaN, 1), (1.5, -1) becomes (0.5, 0.2), (1, 0): the NaN pair is skipped, the last is clamped,
// and the second point at 0.5 is dropped.
std::vector<std::array<float, 2>> AnimatedPointList::curve_at(double t) const {
    std::vector<std::array<float, 2>> points;
    // A pair with a non-finite coordinate is skipped whole and does not use up a place under the
    // limit.
    const auto keep = [&](double x, double y) {
        if (points.size() < kMaxCurvePoints && std::isfinite(x) && std::isfinite(y)) {
            points.push_back(
                {static_cast<float>(std::clamp(x, 0.0, 1.0)), static_cast<float>(std::clamp(y, 0.0, 1.0))});
        }
    };
    if (const auto* fixed = std::get_if<std::vector<Vec2>>(&form_)) {
        for (const Vec2& p : *fixed) {
            keep(p.x, p.y);
        }
    } else {
        const std::vector<double> numbers =
            std::holds_alternative<KeyedAnimation>(form_)
                ? std::get<KeyedAnimation>(form_)->value_at(t)
                : all_numbers(std::get<std::vector<AnimatedScalar>>(form_), t);
        // Writing the test as k + 1 < size drops an odd last number and also holds for an empty
        // list, where size - 1 would wrap round.
        for (std::size_t k = 0; k + 1 < numbers.size(); k += 2) {
            keep(numbers[k], numbers[k + 1]);
        }
    }
    const std::vector<std::array<float, 2>> identity{{0.0f, 0.0f}, {1.0f, 1.0f}};
    if (points.size() < 2) {
        return identity;
    }
    // Stability matters: among points with equal x the one given first stays in front, and the
    // merge below keeps that one.
    std::stable_sort(points.begin(), points.end(), [](const auto& a, const auto& b) {
        return total_order_key(a[0]) < total_order_key(b[0]);
    });
    // kept is the index of the last point retained, and later points with a new x are moved down
    // behind it. The comparison treats -0.0 and +0.0 as the same x although the sort tells them
    // apart. The size test above guarantees that points[0] exists.
    std::size_t kept = 0;
    for (std::size_t i = 1; i < points.size(); ++i) {
        if (points[i][0] != points[kept][0]) {
            points[++kept] = points[i];
        }
    }
    points.resize(kept + 1);
    // Merging can leave a single point, for example from (0.3, 0.3) and (0.3, 0.6), so the size is
    // tested a second time.
    return points.size() < 2 ? identity : points;
}

AnimatedMaskPath AnimatedMaskPath::keyed(Animation animation) {
    return keyed(share(std::move(animation)));
}
AnimatedMaskPath AnimatedMaskPath::keyed(KeyedAnimation animation) {
    AnimatedMaskPath out;
    out.form_ = checked(std::move(animation));
    return out;
}
AnimatedMaskPath AnimatedMaskPath::parts(std::vector<AnimatedScalar> parts) {
    AnimatedMaskPath out;
    out.form_ = std::move(parts);
    return out;
}

// A fixed path is returned unchanged; the other two forms are rebuilt from a flat run of numbers.
MaskPath AnimatedMaskPath::path_at(double t) const {
    if (const auto* fixed = std::get_if<MaskPath>(&form_)) {
        return *fixed;
    }
    MaskPath path;
    std::vector<double> numbers;
    if (const auto* keyed = std::get_if<KeyedAnimation>(&form_)) {
        const Animation& animation = **keyed;
        numbers = animation.value_at(t);
        // The closed flag is not among the numbers, so it is read from the key in force at the
        // same t. If that key holds something other than a mask path, the flag keeps its default.
        const KeyValue& in_force = animation.keys()[animation.key_index_at(t)].value;
        if (const auto* key_path = std::get_if<MaskPath>(&in_force)) {
            path.closed = key_path->closed;
        }
    } else {
        numbers = all_numbers(std::get<std::vector<AnimatedScalar>>(form_), t);
    }
    path.vertices.reserve(numbers.size() / 6);
    // Eight numbers make one vertex, and the last two are dropped.
    for (std::size_t k = 0; k + 6 <= numbers.size(); k += 6) {
        path.vertices.push_back({{numbers[k], numbers[k + 1]},
                                 {numbers[k + 2], numbers[k + 3]},
                                 {numbers[k + 4], numbers[k + 5]}});
    }
    return path;
}

// Pins past the limit are ignored, and the order of the rest is kept. The placed position is
// narrowed without a clamp, so a coordinate beyond the float range becomes an infinity.
std::vector<PuppetPin> puppet_pins_at(std::span<const AnimatedPuppetPin> pins, double t) {
    std::vector<PuppetPin> out;
    const std::size_t n = std::min(pins.size(), kMaxPuppetPins);
    out.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
        const std::array<float, 2> to = pins[i].to.clamped_at(t);
        out.push_back({to_f32(pins[i].from.x), to_f32(pins[i].from.y), to[0], to[1]});
    }
    return out;
}

}  // namespace compositor::animation
