/*
 * Builds the kernel table once, on first use, with entries that do nothing, and picks an effect's
 * entry by its kind number.
 */
#include "compositor/cpu/effect_kernel.h"

namespace compositor::cpu {

const EffectKernelTable& effect_kernels() {
    static const EffectKernelTable table = [] {
        EffectKernelTable t;
        // Calling an empty std::function throws, so both members of each entry get a callable.
        for (EffectKernel& k : t) {
            k.margin = [](const effects::EffectOp&, const EffectContext&) -> std::uint64_t { return 0; };
            k.apply = [](const effects::EffectOp&, LinearFrame&, const EffectContext&) {};
        }
        return t;
    }();
    return table;
}

const EffectKernel& effect_kernel_of(const EffectKernelTable& table, const effects::EffectOp& effect) {
    return table[static_cast<std::size_t>(effect.kind())];
}

}  // namespace compositor::cpu
