#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>

#include "compositor/animation/animated.h"
#include "compositor/animation/animation.h"
#include "compositor/model/composition.h"
#include "document/clip.h"
#include "document/param.h"

namespace tavel_app::render::keyframes {

using compositor::animation::AnimatedPoint;
using compositor::animation::AnimatedScalar;
using compositor::animation::Vec2;

// A stored or keyed number as the compositor's unit: nothing when the value is of the wrong kind
// or not finite.
using ScalarConversion = std::function<std::optional<double>(const document::ParamValue&)>;
using PointConversion = std::function<std::optional<Vec2>(const document::ParamValue&)>;

// A number, or true 1 and false 0, when finite.
std::optional<double> finite_number(const document::ParamValue& value);
// A point with both parts finite.
std::optional<Vec2> finite_point(const document::ParamValue& value);

// A setting as an animated value: the converted stored value as a constant, or its keyframes
// (in time order, eases as speeds of the stretch's average change) as an animation. A wrong kind,
// a non-finite value or keys the builder refuses give the fallback constant.
AnimatedScalar animate_scalar(const document::Param& param, const ScalarConversion& convert, double fallback);
AnimatedPoint animate_point(const document::Param& param, const PointConversion& convert, Vec2 fallback);

// Sets the layer's anchor, position, scale, rotation and opacity from the clip's transform and
// appends the crop mask. cw × ch is the layer's picture, nw × nh its full-resolution size, W × H
// the composition. Never fails.
void build_layer_transform(compositor::model::Layer& layer, const document::Clip& clip, double cw, double ch,
                           double nw, double nh, std::uint32_t width, std::uint32_t height,
                           std::uint32_t sequence_width);

// A closed four-corner mask of mode add with zero tangents, feather and expansion and opacity 1.
compositor::animation::AnimatedMask rectangle_mask(std::span<const Vec2, 4> corners);

}  // namespace tavel_app::render::keyframes
