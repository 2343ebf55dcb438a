#pragma once

#include <cstdint>

#include "compositor/cpu/cpu_compositor.h"

namespace compositor::processor {

// Every effect kernel, the transitions and the source rasterisers, with a render cache of the
// budget. A CpuCompositor built from these draws everything a composition can hold.
cpu::CompositorParts processor_parts(std::uint64_t cache_budget = cache::kDefaultBudget);

}  // namespace compositor::processor
