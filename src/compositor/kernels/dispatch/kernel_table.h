#pragma once

#include "compositor/cpu/effect_kernel.h"

namespace compositor::kernels::dispatch {

// The processor kernels of all 49 effect kinds, built once and shared read-only by every thread.
const cpu::EffectKernelTable& processor_kernels();

}  // namespace compositor::kernels::dispatch
