#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "compositor/animation/animated.h"
#include "compositor/animation/value.h"

namespace compositor::animation {

enum class MaskMode : uint8_t { None = 0, Add = 1, Subtract = 2, Intersect = 3, Difference = 4 };

// A layer's bezier mask in animated form.
struct AnimatedMask {
    AnimatedMaskPath path;
    AnimatedScalar feather;
    AnimatedScalar opacity;
    AnimatedScalar expansion;
    bool inverted = false;
    MaskMode mode = MaskMode::None;
};

// A mask resolved at one time; the mode is never none.
struct Mask {
    std::vector<MaskVertex> vertices;
    bool closed = false;
    float feather = 0;    // 0..1000
    float opacity = 0;    // 0..1
    float expansion = 0;  // -1000..1000
    bool inverted = false;
    MaskMode mode = MaskMode::Add;
    bool operator==(const Mask&) const = default;
};

// The masks at t, in order, skipping those whose mode is none.
std::vector<Mask> masks_at(std::span<const AnimatedMask> masks, double t);

}  // namespace compositor::animation
