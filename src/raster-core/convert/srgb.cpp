#include "raster-core/convert/srgb.h"

#include <immintrin.h>
#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>

#include <algorithm>
#include <bit>
#include <cmath>

#include "common/fatal.h"
#include "common/processor.h"
#include "raster-core/convert/srgb_rows.h"

namespace raster_core::convert {

namespace {

// The integer part of value × 255 + 0.5 within 0..255; NaN gives 0.
uint8_t unit_byte(float value) {
    const float v = value * 255.0f + 0.5f;
    if (!(v > 0.0f)) {
        return 0;
    }
    return static_cast<uint8_t>(std::min(v, 255.0f));
}

// Clamped to 0..1 with NaN as 0.
float unit(float value) {
    return value > 0.0f ? std::min(value, 1.0f) : 0.0f;
}

// The sRGB encoding of a value in 0..1 as a byte, by the formula.
uint8_t encoded_byte_by_formula(float v) {
    const float e = v <= 0.0031308f ? 12.92f * v : 1.055f * std::pow(v, 0.41666666f) - 0.055f;
    return unit_byte(e);
}

// The formula's byte rises with its input over 0..1 (checked over every float there), so it is
// told by where each byte starts: the float bits of the first value giving each byte, found by
// bisection on the formula itself. For each group of 2^15 neighbouring floats one entry holds the
// byte at the group's first value and where in the group the next byte starts, if it does: a value
// then needs one lookup and one comparison, without a branch (a varying branch, or a second lookup
// that waits on the first, costs more than the rest of the conversion). A group in which two bytes
// start would be walked start by start; the formula's slope leaves none such.
class EncodeTable {
  public:
    static constexpr int kShift = 15;
    static constexpr uint32_t kGroupSize = uint32_t{1} << kShift;
    static constexpr uint32_t kWalk = uint32_t{1} << 31;

    EncodeTable() {
        constexpr uint32_t kOne = std::bit_cast<uint32_t>(1.0f);
        starts_[0] = 0;
        for (int k = 1; k < 256; ++k) {
            uint32_t lo = starts_[k - 1], hi = kOne + 1;  // the answer lies in [lo, hi]
            while (lo < hi) {
                const uint32_t mid = lo + (hi - lo) / 2;
                if (encoded_byte_by_formula(std::bit_cast<float>(mid)) >= k) {
                    hi = mid;
                } else {
                    lo = mid + 1;
                }
            }
            starts_[k] = lo;
        }
        starts_[256] = UINT32_MAX;
        int k = 0;
        for (uint32_t g = 0; g < kGroups; ++g) {
            const uint64_t first = uint64_t{g} << kShift, end = first + kGroupSize;
            k = walk(k, static_cast<uint32_t>(first));
            uint32_t entry = static_cast<uint32_t>(k) | (kGroupSize << 8);  // no start in the group
            if (starts_[k + 1] < end) {
                entry = starts_[k + 2] < end ? static_cast<uint32_t>(k) | kWalk
                                             : static_cast<uint32_t>(k) | ((starts_[k + 1] - first) << 8);
            }
            entries_[g] = entry;
        }
    }

    // v within 0..1, not NaN, not -0.
    uint8_t operator()(float v) const {
        const uint32_t bits = std::bit_cast<uint32_t>(v);
        const uint32_t entry = entries_[bits >> kShift];
        if (entry & kWalk) [[unlikely]] {
            return walk(static_cast<int>(entry & 0xFF), bits);
        }
        return static_cast<uint8_t>((entry & 0xFF) + ((bits & (kGroupSize - 1)) >= (entry >> 8) ? 1 : 0));
    }

    const uint32_t* entries() const {
        return entries_;
    }

  private:
    static constexpr uint32_t kGroups = (std::bit_cast<uint32_t>(1.0f) >> kShift) + 1;

    uint8_t walk(int k, uint32_t bits) const {
        while (bits >= starts_[k + 1]) {
            ++k;
        }
        return static_cast<uint8_t>(k);
    }

    uint32_t starts_[257];
    // Bits 0-7 the byte at the group's first value, bits 8-23 the offset in the group where the
    // next byte starts (the group size when none does), bit 31 when the group must be walked.
    uint32_t entries_[kGroups];
};

const EncodeTable& encode_table() {
    static const EncodeTable table;
    return table;
}

}  // namespace

float srgb_to_linear(float c) {
    return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f);
}

const std::array<float, 256>& srgb_to_linear_table() {
    static const std::array<float, 256> table = [] {
        std::array<float, 256> t{};
        for (int i = 0; i < 256; ++i) {
            t[static_cast<size_t>(i)] = srgb_to_linear(static_cast<float>(i) / 255.0f);
        }
        return t;
    }();
    return table;
}

namespace rows {

void four_to_bgra8(const float* samples, uint8_t* bytes, size_t pixels) {
    const EncodeTable& encode = encode_table();
    // The divisions of a run of pixels first, in a loop the compiler can vectorise (the quotients
    // are the same as one at a time), then the table lookups.
    constexpr size_t kRun = 64;
    float q[kRun * 4];
    for (size_t p = 0; p < pixels; p += kRun) {
        const size_t n = std::min(kRun, pixels - p);
        const float* s = samples + p * 4;
        for (size_t i = 0; i < n; ++i) {
            const float a = unit(s[i * 4 + 3]);
            for (size_t c = 0; c < 3; ++c) {
                q[i * 4 + c] = unit(s[i * 4 + c] / a);
            }
            q[i * 4 + 3] = a;
        }
        uint8_t* d = bytes + p * 4;
        for (size_t i = 0; i < n; ++i, d += 4) {
            const float a = q[i * 4 + 3];
            if (a <= 0.0f) {
                d[0] = d[1] = d[2] = 0;
            } else {
                for (int c = 0; c < 3; ++c) {
                    d[2 - c] = encode(q[i * 4 + static_cast<size_t>(c)]);
                }
            }
            d[3] = unit_byte(a);
        }
    }
}

namespace {

// `unit` in each lane: the ordered comparison leaves NaN and -0 as +0.
[[gnu::target("avx2"), gnu::always_inline]] inline __m256 unit8(__m256 v) {
    return _mm256_and_ps(_mm256_cmp_ps(v, _mm256_setzero_ps(), _CMP_GT_OQ), _mm256_min_ps(v, _mm256_set1_ps(1.0f)));
}

// Eight table entries. Eight scalar loads of indices moved out through general registers take
// less time here than the gather instruction.
[[gnu::target("avx2"), gnu::always_inline]] inline __m256i entries_at(const uint32_t* entries, __m256i index) {
    const __m128i lo = _mm256_castsi256_si128(index), hi = _mm256_extracti128_si256(index, 1);
    const uint64_t i0 = static_cast<uint64_t>(_mm_cvtsi128_si64(lo)), i1 = static_cast<uint64_t>(_mm_extract_epi64(lo, 1));
    const uint64_t i2 = static_cast<uint64_t>(_mm_cvtsi128_si64(hi)), i3 = static_cast<uint64_t>(_mm_extract_epi64(hi, 1));
    const auto at = [entries](uint64_t i) { return static_cast<int>(entries[i]); };
    const __m128i first = _mm_setr_epi32(at(i0 & 0xFFFFFFFF), at(i0 >> 32), at(i1 & 0xFFFFFFFF), at(i1 >> 32));
    const __m128i second = _mm_setr_epi32(at(i2 & 0xFFFFFFFF), at(i2 >> 32), at(i3 & 0xFFFFFFFF), at(i3 >> 32));
    return _mm256_inserti128_si256(_mm256_castsi128_si256(first), second, 1);
}

// The byte of each lane of `v` (within 0..1, not NaN, not -0), as the scalar lookup gives it;
// `walk` gathers the lanes whose group must be walked.
[[gnu::target("avx2"), gnu::always_inline]] inline __m256i encoded8(const uint32_t* entries, __m256 v, int& walk) {
    const __m256i bits = _mm256_castps_si256(v);
    const __m256i entry = entries_at(entries, _mm256_srli_epi32(bits, EncodeTable::kShift));
    static_assert(EncodeTable::kWalk == uint32_t{1} << 31, "the walk bit is the sign bit the mask reads");
    walk |= _mm256_movemask_ps(_mm256_castsi256_ps(entry));
    // The group's byte, plus one unless the next byte starts beyond the value.
    const __m256i low = _mm256_and_si256(bits, _mm256_set1_epi32(EncodeTable::kGroupSize - 1));
    const __m256i before = _mm256_cmpgt_epi32(_mm256_srli_epi32(entry, 8), low);
    return _mm256_add_epi32(_mm256_and_si256(entry, _mm256_set1_epi32(0xFF)), _mm256_add_epi32(_mm256_set1_epi32(1), before));
}

}  // namespace

// Eight pixels at a time, taken apart into one register a channel (pixels 0, 2, 4, 6, 1, 3, 5, 7
// in the lanes). A block of opaque pixels skips the division: by 1 it gives the dividend, and a
// denormal, flushed by it or not, encodes as 0 all the same. A block touching a group that must be
// walked is left to the baseline loop, as is the tail.
[[gnu::target("avx2")]] void four_to_bgra8_avx2(const float* samples, uint8_t* bytes, size_t pixels) {
    const uint32_t* entries = encode_table().entries();
    const __m256 one = _mm256_set1_ps(1.0f);
    const __m256i pixel_order = _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7);
    constexpr size_t kBlock = 8;
    size_t p = 0;
    for (; p + kBlock <= pixels; p += kBlock) {
        const float* s = samples + p * 4;
        const __m256 v0 = _mm256_loadu_ps(s), v1 = _mm256_loadu_ps(s + 8);
        const __m256 v2 = _mm256_loadu_ps(s + 16), v3 = _mm256_loadu_ps(s + 24);
        const __m256 t0 = _mm256_unpacklo_ps(v0, v1), t1 = _mm256_unpackhi_ps(v0, v1);
        const __m256 t2 = _mm256_unpacklo_ps(v2, v3), t3 = _mm256_unpackhi_ps(v2, v3);
        __m256 r = _mm256_castpd_ps(_mm256_unpacklo_pd(_mm256_castps_pd(t0), _mm256_castps_pd(t2)));
        __m256 g = _mm256_castpd_ps(_mm256_unpackhi_pd(_mm256_castps_pd(t0), _mm256_castps_pd(t2)));
        __m256 b = _mm256_castpd_ps(_mm256_unpacklo_pd(_mm256_castps_pd(t1), _mm256_castps_pd(t3)));
        const __m256 a = unit8(_mm256_castpd_ps(_mm256_unpackhi_pd(_mm256_castps_pd(t1), _mm256_castps_pd(t3))));
        __m256i alpha_byte = _mm256_set1_epi32(255);
        __m256i shown = _mm256_set1_epi32(-1);
        if (_mm256_movemask_ps(_mm256_cmp_ps(a, one, _CMP_EQ_OQ)) != 0xFF) {
            r = _mm256_div_ps(r, a);
            g = _mm256_div_ps(g, a);
            b = _mm256_div_ps(b, a);
            const __m256 scaled = _mm256_add_ps(_mm256_mul_ps(a, _mm256_set1_ps(255.0f)), _mm256_set1_ps(0.5f));
            alpha_byte = _mm256_cvttps_epi32(_mm256_min_ps(scaled, _mm256_set1_ps(255.0f)));
            shown = _mm256_castps_si256(_mm256_cmp_ps(a, _mm256_setzero_ps(), _CMP_GT_OQ));
        }
        int walk = 0;
        const __m256i red = encoded8(entries, unit8(r), walk);
        const __m256i green = encoded8(entries, unit8(g), walk);
        const __m256i blue = encoded8(entries, unit8(b), walk);
        if (walk != 0) [[unlikely]] {
            four_to_bgra8(s, bytes + p * 4, kBlock);
            continue;
        }
        const __m256i colour = _mm256_or_si256(_mm256_or_si256(blue, _mm256_slli_epi32(green, 8)), _mm256_slli_epi32(red, 16));
        const __m256i pixel = _mm256_or_si256(_mm256_and_si256(colour, shown), _mm256_slli_epi32(alpha_byte, 24));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(bytes + p * 4), _mm256_permutevar8x32_epi32(pixel, pixel_order));
    }
    four_to_bgra8(samples + p * 4, bytes + p * 4, pixels - p);
}

}  // namespace rows

std::vector<uint8_t> to_bgra8(const frame::LinearFrame& frame) {
    return to_bgra8(frame, {});
}

std::vector<uint8_t> to_bgra8(const frame::LinearFrame& frame, std::vector<uint8_t> storage, Rows rows) {
    const size_t channels = static_cast<size_t>(frame.channels);
    if (channels == 0) {
        common::fatal("a frame has at least one channel");
    }
    const size_t pixels = frame.pixels.size() / channels;
    std::vector<uint8_t> out = std::move(storage);
    if (out.capacity() < pixels * 4) {
        out = frame::fresh_zero_bytes(pixels * 4);
    } else {
        out.resize(pixels * 4);
    }
    const EncodeTable& encode = encode_table();
    static const auto four = common::has_avx2() ? &rows::four_to_bgra8_avx2 : &rows::four_to_bgra8;
    constexpr size_t kPixelsPerTask = 16 * 1024;
    const auto convert = [&](const tbb::blocked_range<size_t>& r) {
        if (channels == 4) {
            four(frame.pixels.data() + r.begin() * 4, out.data() + r.begin() * 4, r.size());
            return;
        }
        for (size_t p = r.begin(); p != r.end(); ++p) {
            const float* s = &frame.pixels[p * channels];
            uint8_t* d = &out[p * 4];
            if (channels < 4) {
                const uint8_t v = unit_byte(unit(s[channels - 1]));
                d[0] = d[1] = d[2] = v;
                d[3] = 255;
                continue;
            }
            const float a = unit(s[channels - 1]);
            if (a <= 0.0f) {
                d[0] = d[1] = d[2] = 0;
            } else {
                for (int c = 0; c < 3; ++c) {
                    d[2 - c] = encode(unit(s[c] / a));
                }
            }
            d[3] = unit_byte(a);
        }
    };
    const tbb::blocked_range<size_t> all(0, pixels, kPixelsPerTask);
    if (rows == Rows::CallingThread) {
        convert(all);
    } else {
        tbb::parallel_for(all, convert);
    }
    return out;
}

}  // namespace raster_core::convert
