#pragma once

#include <array>
#include <cstdint>

#include "compositor/effects/effect_op.h"
#include "compositor/kernels/core/kernel_math.h"

namespace compositor::kernels::reveal {

using core::EffectContext;
using core::LinearFrame;

// mode, completion, a, b, o.x, o.y, o.z, o.w; the blocks shape keeps the seed's bits in b.
using WipeRows = std::array<float, 8>;
WipeRows wipe_rows(const effects::Wipe& wipe, const EffectContext& ctx, std::uint64_t width, std::uint64_t height);
// The factor of the pixel whose centre is (px, py).
float wipe_kept(const WipeRows& rows, float px, float py);
void apply_wipe(const effects::Wipe& wipe, LinearFrame& picture, const EffectContext& ctx);

}  // namespace compositor::kernels::reveal
