#include "raster-core/convert/srgb.h"

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>

#include <algorithm>
#include <bit>
#include <cmath>

#include "common/fatal.h"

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

  private:
    static constexpr uint32_t kGroups = (std::bit_cast<uint32_t>(1.0f) >> kShift) + 1;
    static constexpr uint32_t kGroupSize = uint32_t{1} << kShift;
    static constexpr uint32_t kWalk = uint32_t{1} << 31;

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

std::vector<uint8_t> to_bgra8(const frame::LinearFrame& frame) {
    return to_bgra8(frame, {});
}

std::vector<uint8_t> to_bgra8(const frame::LinearFrame& frame, std::vector<uint8_t> storage) {
    const size_t channels = static_cast<size_t>(frame.channels);
    if (channels == 0) {
        common::fatal("a frame has at least one channel");
    }
    const size_t pixels = frame.pixels.size() / channels;
    std::vector<uint8_t> out = std::move(storage);
    out.resize(pixels * 4);
    const EncodeTable& encode = encode_table();
    constexpr size_t kPixelsPerTask = 16 * 1024;
    tbb::parallel_for(tbb::blocked_range<size_t>(0, pixels, kPixelsPerTask), [&](const tbb::blocked_range<size_t>& r) {
        if (channels == 4) {
            // The divisions of a run of pixels first, in a loop the compiler can vectorise (the
            // quotients are the same as one at a time), then the table lookups.
            constexpr size_t kRun = 64;
            float q[kRun * 4];
            for (size_t p = r.begin(); p < r.end(); p += kRun) {
                const size_t n = std::min(kRun, r.end() - p);
                const float* s = frame.pixels.data() + p * 4;
                for (size_t i = 0; i < n; ++i) {
                    const float a = unit(s[i * 4 + 3]);
                    for (size_t c = 0; c < 3; ++c) {
                        q[i * 4 + c] = unit(s[i * 4 + c] / a);
                    }
                    q[i * 4 + 3] = a;
                }
                uint8_t* d = out.data() + p * 4;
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
    });
    return out;
}

}  // namespace raster_core::convert
