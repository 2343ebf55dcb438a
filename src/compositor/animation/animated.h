#pragma once

#include <array>
#include <memory>
#include <span>
#include <variant>
#include <vector>

#include "compositor/animation/animation.h"
#include "compositor/animation/value.h"

namespace compositor::animation {

// An animated setting is fixed, keyed by an animation whose parts make up the value, or split into
// parts animated one by one. Copies share the animation (and its tables).
using KeyedAnimation = std::shared_ptr<const Animation>;

class AnimatedScalar {
  public:
    using Form = std::variant<double, KeyedAnimation, std::vector<AnimatedScalar>>;

    AnimatedScalar(double value = 0) : form_(value) {}  // NOLINT(google-explicit-constructor): the fixed form
    static AnimatedScalar keyed(Animation animation);
    static AnimatedScalar keyed(KeyedAnimation animation);
    static AnimatedScalar parts(std::vector<AnimatedScalar> parts);

    const Form& form() const { return form_; }

    double value_at(double t) const;
    // Not finite gives 0, then clamped to lo..hi; lo <= hi is the caller's duty.
    float clamped_at(double t, double lo, double hi) const;

  private:
    Form form_;
};

class AnimatedPoint {
  public:
    using Form = std::variant<Vec2, KeyedAnimation, std::vector<AnimatedScalar>>;

    AnimatedPoint(Vec2 value = {}) : form_(value) {}  // NOLINT(google-explicit-constructor): the fixed form
    static AnimatedPoint keyed(Animation animation);
    static AnimatedPoint keyed(KeyedAnimation animation);
    static AnimatedPoint parts(std::vector<AnimatedScalar> parts);

    const Form& form() const { return form_; }

    // Missing numbers are 0.
    Vec2 value_at(double t) const;
    // Each coordinate 0 when not finite, otherwise within -1,000,000..1,000,000.
    std::array<float, 2> clamped_at(double t) const;

  private:
    Form form_;
};

class AnimatedColor {
  public:
    // Straight red, green, blue, alpha; the colour channels sRGB-encoded, nominally 0..1.
    using Form = std::variant<Rgba, KeyedAnimation, std::vector<AnimatedScalar>>;

    AnimatedColor(Rgba value = {}) : form_(value) {}  // NOLINT(google-explicit-constructor): the fixed form
    static AnimatedColor keyed(Animation animation);
    static AnimatedColor keyed(KeyedAnimation animation);
    static AnimatedColor parts(std::vector<AnimatedScalar> parts);

    const Form& form() const { return form_; }

    // Missing numbers are 0 (a colour of three parts is transparent).
    Rgba value_at(double t) const;
    // Linear light, premultiplied.
    std::array<float, 4> linear_premultiplied_at(double t) const;
    // Red, green, blue within 0..1, still sRGB-encoded; alpha is dropped.
    std::array<float, 3> rgb_at(double t) const;

  private:
    Form form_;
};

class AnimatedPointList {
  public:
    using Form = std::variant<std::vector<Vec2>, KeyedAnimation, std::vector<AnimatedScalar>>;

    AnimatedPointList(std::vector<Vec2> value = {})  // NOLINT(google-explicit-constructor): the fixed form
        : form_(std::move(value)) {}
    static AnimatedPointList keyed(Animation animation);
    static AnimatedPointList keyed(KeyedAnimation animation);
    static AnimatedPointList parts(std::vector<AnimatedScalar> parts);

    const Form& form() const { return form_; }

    // Curve points in 0..1 sorted by x with distinct x, at least two; the identity (0, 0), (1, 1)
    // when fewer than two usable points remain.
    std::vector<std::array<float, 2>> curve_at(double t) const;

  private:
    Form form_;
};

class AnimatedMaskPath {
  public:
    using Form = std::variant<MaskPath, KeyedAnimation, std::vector<AnimatedScalar>>;

    AnimatedMaskPath(MaskPath value = {})  // NOLINT(google-explicit-constructor): the fixed form
        : form_(std::move(value)) {}
    static AnimatedMaskPath keyed(Animation animation);
    static AnimatedMaskPath keyed(KeyedAnimation animation);
    static AnimatedMaskPath parts(std::vector<AnimatedScalar> parts);

    const Form& form() const { return form_; }

    // The outline at t: six numbers a vertex (a shorter remainder is dropped); a keyed path is closed
    // when the key in force at t is, a path of parts never is.
    MaskPath path_at(double t) const;

  private:
    Form form_;
};

// A puppet pin: where it was placed (fixed) and where it is now.
struct AnimatedPuppetPin {
    Vec2 from;
    AnimatedPoint to;
};

struct PuppetPin {
    float from_x = 0;
    float from_y = 0;
    float to_x = 0;
    float to_y = 0;
    bool operator==(const PuppetPin&) const = default;
};

inline constexpr std::size_t kMaxPuppetPins = 15;

// The first 15 pins: from unclamped, to through AnimatedPoint::clamped_at.
std::vector<PuppetPin> puppet_pins_at(std::span<const AnimatedPuppetPin> pins, double t);

}  // namespace compositor::animation
