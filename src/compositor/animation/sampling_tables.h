#pragma once

#include <vector>

#include "compositor/animation/animation.h"

namespace compositor::animation {

// Compiles checked, sorted keys; never fails (speeds that are not finite become 0).
SamplingTables build_sampling_tables(const std::vector<AnimationKey>& keys, bool spatial);

// The cubic bezier of p0..p3 at u, parts [0, out.size()).
void bezier_into(const double* p0, const double* p1, const double* p2, const double* p3, double u,
                 std::span<double> out);

}  // namespace compositor::animation
