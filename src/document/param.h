#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <variant>
#include <vector>

#include "document/time/rational.h"

namespace document {

// The value of a setting: one of five kinds, in this order (the index is the kind's code).
struct ParamValue {
    struct Point {
        double x = 0.0;
        double y = 0.0;
        bool operator==(const Point&) const = default;
    };
    // Red, green, blue, alpha.
    using Color = std::array<float, 4>;

    enum class Kind : unsigned char { Bool, Number, Point, Color, Text };

    std::variant<bool, double, Point, Color, std::string> value = 0.0;

    static ParamValue boolean(bool b) { return {b}; }
    static ParamValue number(double n) { return {n}; }
    static ParamValue point(double x, double y) { return {Point{x, y}}; }
    static ParamValue color(Color c) { return {c}; }
    static ParamValue text(std::string t) { return {std::move(t)}; }

    Kind kind() const { return static_cast<Kind>(value.index()); }
    bool operator==(const ParamValue&) const = default;
};

// How the segment from a key to the next key is filled.
enum class Interpolation : uint8_t { hold, linear, bezier };

// The shape of a bezier segment at one of its keys.
struct Ease {
    // How far the handle reaches into the segment, as a fraction of its duration (used within 0..1).
    double influence = 0.3333333333333333;
    // The rate of change at the key, as a multiple of the segment's average rate.
    double speed = 1.0;
    bool operator==(const Ease&) const = default;
};

struct Keyframe {
    time::Rational time;
    ParamValue value;
    Interpolation interpolation = Interpolation::linear;
    Ease ease_in{};
    Ease ease_out{};
    bool operator==(const Keyframe&) const = default;
};

// A setting that may change over time: a fixed value, or keyframes in strictly increasing time.
// Times are seconds from the start of the setting's owner (for a clip, its first instant).
struct Param {
    ParamValue value;
    std::vector<Keyframe> keys;

    static Param constant(ParamValue v) { return Param{std::move(v), {}}; }

    // The value at a time: the fixed value without keys; else the first or last key's value outside
    // the keys, and between two keys the earlier key's segment (hold, linear or bezier). Kinds that
    // do not blend (Bool, Text, or two keys of different kinds) step at the later key.
    ParamValue value_at(time::Rational t) const;
    // value_at as a number: Bool gives 1 or 0, Point, Color and Text give 0.
    double number_at(time::Rational t) const;
    // Puts a key at its place in time order; a key at an equal time is replaced whole. `value` stays.
    void set_key(Keyframe key);

    bool operator==(const Param&) const = default;
};

// Named settings, ordered by name in byte order.
using ParamMap = std::map<std::string, Param, std::less<>>;

}  // namespace document
