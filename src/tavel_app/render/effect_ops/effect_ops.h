#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "color-core/lut/cube_lut.h"
#include "compositor/animation/mask.h"
#include "compositor/model/composition.h"
#include "document/clip.h"
#include "document/time/rational.h"

namespace tavel_app::render::effect_ops {

using compositor::animation::AnimatedMask;
using compositor::model::LayerEffect;

// The compositor operations and masks of a clip's effects at its local time t, for a picture of
// width × height at render scale `scale`, appended in effect order. Effects that are disabled,
// unknown or give nothing in this case add nothing; never fails.
void build_effect_ops(std::span<const document::Shared<document::Effect>> effects, document::time::Rational t,
                      double width, double height, double scale, std::vector<LayerEffect>& ops,
                      std::vector<AnimatedMask>& masks);

// The table of built-in look 1 to 8, made once per process; nothing for another number or when
// the table cannot be made.
std::shared_ptr<const color_core::lut::CubeLut> look_lut(std::uint8_t look);

// The shared table of a .cube text, parsed once while it stays cached; nothing when it does not
// parse, which is remembered as well. The cache holds at most 33 entries: it is emptied before a
// 34th is stored.
std::shared_ptr<const color_core::lut::CubeLut> cube_text_lut(std::string_view text);

// What the cube text cache holds (its entries: tables, and texts remembered as not parsing) and
// how many texts it has parsed since the process started.
struct CubeCacheInfo {
    std::size_t tables = 0;
    std::uint64_t parses = 0;
};
CubeCacheInfo cube_cache_info();

}  // namespace tavel_app::render::effect_ops
