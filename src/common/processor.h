#pragma once

namespace common {

// Whether this processor runs AVX2, asked once: the loops that have an AVX2 form beside their
// baseline one choose by it.
inline bool has_avx2() {
    static const bool avx2 = __builtin_cpu_supports("avx2");
    return avx2;
}

// Whether it runs fused multiply-add (every AVX2 processor made so far does, but it is a feature
// of its own).
inline bool has_fma() {
    static const bool fma = __builtin_cpu_supports("fma");
    return fma;
}

// Whether it runs AVX-512 (its foundation: registers of sixteen floats).
inline bool has_avx512() {
    static const bool avx512 = __builtin_cpu_supports("avx512f");
    return avx512;
}

}  // namespace common
