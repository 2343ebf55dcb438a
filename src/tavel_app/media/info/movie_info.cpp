/*
 * Maps the numeric colour codes of media files to this program's own codes and turns measured
 * rates and tick counts into exact fractions. The functions share no state; a code with no mapping
 * gives Unspecified, an unusable rate gives no rate, and a zero timescale gives a zero duration.
 */
#include "tavel_app/media/info/movie_info.h"

#include <algorithm>
#include <cstdint>

namespace tavel_app::media::info {

ColourPrimaries primaries_from_code_point(uint32_t code_point) {
    switch (code_point) {
        case 1:
            return ColourPrimaries::Bt709;
        case 5:
            return ColourPrimaries::Bt470Bg;
        case 6:
        case 7:
            return ColourPrimaries::Smpte170m;
        case 9:
            return ColourPrimaries::Bt2020;
        case 11:
            return ColourPrimaries::DciP3;
        case 12:
            return ColourPrimaries::DisplayP3;
        default:
            return ColourPrimaries::Unspecified;
    }
}

TransferCurve transfer_from_code_point(uint32_t code_point) {
    switch (code_point) {
        // Four code points fold into one curve, so the original number cannot be recovered from
        // the result.
        case 1:
        case 6:
        case 14:
        case 15:
            return TransferCurve::Bt709;
        case 13:
            return TransferCurve::Srgb;
        case 8:
            return TransferCurve::Linear;
        case 16:
            return TransferCurve::Pq;
        case 18:
            return TransferCurve::Hlg;
        case 4:
            return TransferCurve::Gamma22;
        case 5:
            return TransferCurve::Gamma28;
        default:
            return TransferCurve::Unspecified;
    }
}

ColourMatrix matrix_from_code_point(uint32_t code_point) {
    switch (code_point) {
        case 0:
            return ColourMatrix::Identity;
        case 1:
            return ColourMatrix::Bt709;
        case 5:
        case 6:
            return ColourMatrix::Bt601;
        case 9:
        case 10:
            return ColourMatrix::Bt2020;
        default:
            return ColourMatrix::Unspecified;
    }
}

std::optional<FrameRate> DetectedRate::rate() const {
    // Checked before use so that a FrameRate made here has no zero part.
    if (!plausible || num == 0 || den == 0)
        return std::nullopt;
    return FrameRate{num, den};
}

Rational media_duration(uint64_t ticks, uint64_t timescale) {
    if (timescale == 0)
        return Rational{};
    constexpr uint64_t kMax = static_cast<uint64_t>(INT64_MAX);
    // A timescale above 2^63 - 1 does not occur in files (they store 32 bits); halve both to keep the value.
    while (timescale > kMax) {
        // One pass is enough: the largest 64-bit value halved is exactly 2^63 - 1. Both are halved
        // so the quotient stays close.
        ticks /= 2;
        timescale /= 2;
    }
    // Ticks are capped after the halving, so a count that halving brought into range is not cut.
    // 900'000 ticks at 90'000 give 10/1.
    return Rational::make(static_cast<int64_t>(std::min(ticks, kMax)), static_cast<int64_t>(timescale));
}

}  // namespace tavel_app::media::info
