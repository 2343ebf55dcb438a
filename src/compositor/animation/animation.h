#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "compositor/animation/compositor_error.h"
#include "compositor/animation/value.h"

namespace compositor::animation {

class AnimatedScalar;
class AnimatedPoint;

// The shape of a segment at one of its ends. Hold matters only on the out side; on the in side any
// value other than Linear gives the bezier handle.
enum class KeyInterpolation : uint8_t { Linear = 0, Bezier = 1, Hold = 2 };

// How the keys repeat before the first key (loop-in) or after the last (loop-out).
enum class LoopMode : uint8_t { Cycle = 0, PingPong = 1, Offset = 2, Continue = 3, None = 255 };

// Fractal noise added to every part of the sampled value.
struct Wiggle {
    double frequency = 0;  // lattice steps per second of the first octave
    double amplitude = 0;  // in value units
    double gain = 0;       // weight factor from one octave to the next
    uint32_t octaves = 0;  // 0 counts as 1
    uint32_t seed = 0;
    bool operator==(const Wiggle&) const = default;
};

struct AnimationKey {
    // Spatial animations only: the curve handles at this key, as parts of the value.
    std::optional<std::vector<double>> in_tangent;
    std::optional<std::vector<double>> out_tangent;
    double time = 0;  // seconds
    KeyValue value = 0.0;
    double in_speed = 0;  // value units per second arriving at the key
    double in_influence = 1.0 / 3.0;
    double out_speed = 0;  // value units per second leaving the key
    double out_influence = 1.0 / 3.0;
    bool automatic = false;   // speeds come from the neighbouring keys
    bool continuous = false;  // the out speed is the in speed
    bool roving = false;      // interior key re-timed so that the value moves at an even pace
    KeyInterpolation in_interpolation = KeyInterpolation::Linear;
    KeyInterpolation out_interpolation = KeyInterpolation::Linear;
};

// One stretch between neighbouring keys.
struct Segment {
    // Spatial animations: 33 cumulative lengths along the curve, sampled at u = k / 32.
    std::optional<std::vector<double>> arc_table;
    // One-part values: the signed change over the segment; otherwise a distance (0 when not usable).
    double length = 0;
    // A segment that is not usable holds its start value.
    bool usable = false;
};

// The compiled form of an animation, built on first use.
struct SamplingTables {
    std::vector<double> times;  // after roving keys are re-timed; increasing
    std::vector<std::vector<double>> values;
    std::vector<KeyInterpolation> in_interpolation;
    std::vector<KeyInterpolation> out_interpolation;
    std::vector<double> in_speed;
    std::vector<double> out_speed;
    std::vector<double> in_influence;
    std::vector<double> out_influence;
    // Spatial animations: one tangent per key with as many parts as the value; empty otherwise.
    std::vector<std::vector<double>> in_tangent;
    std::vector<std::vector<double>> out_tangent;
    std::vector<Segment> segments;  // one fewer than keys
    bool one_part = false;
};

// A list of keys and the rules that shape the value between and beyond them. Immutable once shared;
// the sampling tables are built once, on first use, under a one-time guard, so any number of threads
// may sample one animation at once.
class Animation {
  public:
    // Checks the keys (any order), sorts them by time and keeps the last of the keys given for one
    // time. An empty list fails with "an animation needs at least one key". No wiggle, no loops,
    // spatial off.
    static std::expected<Animation, CompositorError> create(std::vector<AnimationKey> keys);
    // The same checks; no keys give the fixed value 1.
    static std::expected<AnimatedScalar, CompositorError> scalar_from_keys(std::vector<AnimationKey> keys);
    // The same checks; no keys give the fixed point (x, y).
    static std::expected<AnimatedPoint, CompositorError> vector_from_keys(std::vector<AnimationKey> keys,
                                                                          double x, double y);
    // The strict builders: the same checks, and an empty list fails too. One-part and two-part values.
    static std::expected<AnimatedScalar, CompositorError> from_keys(std::vector<AnimationKey> keys);
    static std::expected<AnimatedPoint, CompositorError> build(std::vector<AnimationKey> keys);

    Animation(Animation&&) noexcept;
    Animation& operator=(Animation&&) noexcept;
    ~Animation();

    const std::optional<Wiggle>& wiggle() const { return wiggle_; }
    const std::vector<AnimationKey>& keys() const { return keys_; }
    uint32_t loop_in_count() const { return loop_in_count_; }
    LoopMode loop_in_mode() const { return loop_in_mode_; }
    uint32_t loop_out_count() const { return loop_out_count_; }
    LoopMode loop_out_mode() const { return loop_out_mode_; }
    // Only points and colours travel along a curve; the flag is ignored for other shapes.
    bool spatial() const { return spatial_; }

    // Shaping rules, set before the animation is shared (changing spatial drops tables already built).
    void set_wiggle(std::optional<Wiggle> wiggle);
    void set_loop_in(LoopMode mode, uint32_t count);
    void set_loop_out(LoopMode mode, uint32_t count);
    void set_spatial(bool spatial);

    const SamplingTables& tables() const;
    // The number of parts of every key's value (all keys have the same).
    std::size_t part_count() const;

    // The value at time t with loops and wiggle; a time that is not finite is the first key's time.
    std::vector<double> value_at(double t) const;
    // The first out.size() parts of value_at(t); positions beyond the value's parts are 0.
    void value_into(double t, std::span<double> out) const;
    // The value inside or at the ends of the keys, without loops or wiggle.
    std::vector<double> sample(double t) const;
    // The value beyond the keys, repeating keys first..last by the mode; `after` tells whether t lies
    // after the keys (loop-out) or before them (loop-in). Inner samples never loop again.
    std::vector<double> sample_looped(double t, std::size_t first, std::size_t last, LoopMode mode,
                                      bool after) const;
    // The key in force at t: the last whose (re-timed) time is at or before t; the first key when t
    // is before the keys or not a number.
    std::size_t key_index_at(double t) const;

  private:
    struct TableSlot;

    explicit Animation(std::vector<AnimationKey> keys);

    std::optional<Wiggle> wiggle_;
    std::vector<AnimationKey> keys_;
    uint32_t loop_in_count_ = 0;
    LoopMode loop_in_mode_ = LoopMode::None;
    uint32_t loop_out_count_ = 0;
    LoopMode loop_out_mode_ = LoopMode::None;
    std::unique_ptr<TableSlot> tables_;
    bool spatial_ = false;
};

// The curve parameter at fraction f of a spatial segment's length, from its 33-entry arc table.
double arc_fraction_to_parameter(std::span<const double> arc_table, double f);

// A cubic bezier evaluated part by part, over the parts all four lists have.
std::vector<double> bezier_parts(std::span<const double> p0, std::span<const double> p1,
                                 std::span<const double> p2, std::span<const double> p3, double u);

}  // namespace compositor::animation
