#pragma once

#include <array>
#include <cstdint>
#include <functional>

#include "compositor/effects/effect_op.h"
#include "raster-core/frame/linear_frame.h"

namespace compositor::cpu {

using raster_core::frame::LinearFrame;

// Where an effect's picture lies, in layer units: the source raster's top-left corner and size
// before any border, the received picture's top-left corner after the border, and the pixels per
// layer unit. A content width or height of 0 means the content box is the whole picture.
struct EffectContext {
    double content_x = 0;
    double content_y = 0;
    double content_width = 0;
    double content_height = 0;
    double frame_x = 0;
    double frame_y = 0;
    double scale = 1;
    bool operator==(const EffectContext&) const = default;
};

// What the walk asks of every effect kind: the free pixels it needs on every side of its picture,
// and the change it makes to a four-channel picture in place.
struct EffectKernel {
    std::function<std::uint64_t(const effects::EffectOp&, const EffectContext&)> margin;
    std::function<void(const effects::EffectOp&, LinearFrame&, const EffectContext&)> apply;
};

// One kernel per kind, indexed by kind number.
using EffectKernelTable = std::array<EffectKernel, effects::kEffectKindCount>;

// The processor kernels of every kind. Until a kind's kernel is plugged in it asks for no margin
// and leaves the picture as it is.
const EffectKernelTable& effect_kernels();

// The kernel of the effect's kind in a table; total over all kinds.
const EffectKernel& effect_kernel_of(const EffectKernelTable& table, const effects::EffectOp& effect);

}  // namespace compositor::cpu
