/*
 * Samples the outline and settings of the active masks at one time, holding feather, opacity and
 * expansion to fixed ranges whatever the keys say.
 */
#include "compositor/animation/mask.h"

namespace compositor::animation {

std::vector<Mask> masks_at(std::span<const AnimatedMask> masks, double t) {
    std::vector<Mask> out;
    for (const AnimatedMask& mask : masks) {
        if (mask.mode == MaskMode::None) {
            continue;
        }
        MaskPath path = mask.path.path_at(t);
        // path is local to this round, so its vertices can be moved out instead of copied.
        out.push_back(Mask{
            .vertices = std::move(path.vertices),
            .closed = path.closed,
            .feather = mask.feather.clamped_at(t, 0.0, 1000.0),
            .opacity = mask.opacity.clamped_at(t, 0.0, 1.0),
            .expansion = mask.expansion.clamped_at(t, -1000.0, 1000.0),
            .inverted = mask.inverted,
            .mode = mask.mode,
        });
    }
    return out;
}

}  // namespace compositor::animation
