/*
 * Turns the attributes the system reader gives for one video stream into a VideoStreamInfo.
 * describe_mf_video_stream starts from a default record and overwrites a field when its attribute
 * is present and acceptable, so a bad attribute costs that field and not the stream. The frame
 * rate is range-checked and then passed through snap_frame_rate, while the codec comes from a
 * table of four-character codes. No state is kept between calls, and no error is reported.
 */
#include "tavel_app/media/info/stream_description.h"

#include <cmath>
#include <numeric>
#include <string_view>

#include "tavel_app/media/info/media_text.h"

namespace tavel_app::media::info {

namespace {

// Callers pass values of at most 32 bits, so neither product can overflow 64 bits. Both ends count
// as in range: 1/100 gives 100 >= 100.
bool rate_in_range(uint64_t n, uint64_t d) {
    // 0.01 <= n/d <= 1000 without floating point.
    return d != 0 && n * 100 >= d && n <= d * 1000;
}

// The first character sits in the lowest byte, so 0x34363248 becomes "H264".
FourCc subtype_chars(uint32_t subtype) {
    return FourCc{static_cast<uint8_t>(subtype), static_cast<uint8_t>(subtype >> 8),
                  static_cast<uint8_t>(subtype >> 16), static_cast<uint8_t>(subtype >> 24)};
}

SourceVideoCodec video_codec_of_subtype(const std::optional<uint32_t>& subtype) {
    using Kind = SourceVideoCodec::Kind;
    if (!subtype)
        return SourceVideoCodec::other("none");
    // This value is not a four-character code, so it is compared as a number before the subtype is
    // split into characters.
    if (*subtype == kMpeg2VideoSubtype)
        return SourceVideoCodec::known(Kind::Mpeg2);
    struct Entry {
        std::string_view chars;
        Kind kind;
    };
    // The comparison is case-sensitive, so every accepted spelling needs its own entry.
    static constexpr Entry kTable[] = {
        {"H264", Kind::H264},   {"AVC1", Kind::H264},       {"avc1", Kind::H264},
        {"HEVC", Kind::Hevc},   {"HEV1", Kind::Hevc},       {"HVC1", Kind::Hevc},
        {"hvc1", Kind::Hevc},   {"ap4h", Kind::ProRes},     {"apch", Kind::ProRes},
        {"apcn", Kind::ProRes}, {"apco", Kind::ProRes},     {"apcs", Kind::ProRes},
        {"AV01", Kind::Av1},    {"VP80", Kind::Vp8},        {"VP90", Kind::Vp9},
        {"MJPG", Kind::Mjpeg},  {"MP4V", Kind::Mpeg4Part2}, {"mp4v", Kind::Mpeg4Part2},
    };
    const FourCc chars = subtype_chars(*subtype);
    for (const auto& entry : kTable) {
        if (fourcc(entry.chars) == chars)
            return SourceVideoCodec::known(entry.kind);
    }
    return SourceVideoCodec::other(fourcc_text(chars));
}

}  // namespace

// The tolerance is relative to the standard rate. 29.97 is about 0.0001 % from 30000/1001 and
// snaps to it, while 30/1 is 0.1 % away and does not match.
DetectedRate snap_frame_rate(double fps) {
    for (const FrameRate& standard : kStandardFrameRates) {
        const double t = standard.fps();
        if (std::fabs(t - fps) / t < 0.0005)
            return DetectedRate{true, standard.numerator, standard.denominator};
    }
    const double scaled = std::round(fps * 1000.0);
    uint64_t r = 0;
    // The cap comes before the cast, because converting a double that does not fit is undefined.
    // It also lets the numerator fit in 32 bits.
    if (scaled >= 4294967295.0) {
        r = 4294967295u;
    } else if (scaled > 0.0) {  // also false for NaN
        r = static_cast<uint64_t>(scaled);
    }
    if (r == 0)
        return DetectedRate{};
    // 12.5 gives r = 12500 and g = 500, hence 25/2.
    const uint64_t g = std::gcd(r, uint64_t{1000});
    const uint64_t n = r / g;
    const uint64_t d = 1000 / g;
    return DetectedRate{rate_in_range(n, d), static_cast<uint32_t>(n), static_cast<uint32_t>(d)};
}

VideoStreamInfo describe_mf_video_stream(uint32_t index, const SystemStreamType& type, Rational duration) {
    VideoStreamInfo video;
    if (type.frame_size) {
        video.width = type.frame_size->first;
        video.height = type.frame_size->second;
    }
    // Both parts must be non-zero before the division: with 0/0 the gcd would be 0.
    if (type.frame_rate && type.frame_rate->first != 0 && type.frame_rate->second != 0) {
        const uint64_t g = std::gcd(uint64_t{type.frame_rate->first}, uint64_t{type.frame_rate->second});
        const uint64_t n = type.frame_rate->first / g;
        const uint64_t d = type.frame_rate->second / g;
        // A rate out of range is not passed on at all, so num and den stay 0 as well.
        if (rate_in_range(n, d))
            video.frame_rate = snap_frame_rate(static_cast<double>(n) / static_cast<double>(d));
    }
    if (type.pixel_aspect) {
        const auto [h, v] = *type.pixel_aspect;
        // The pair is kept as given, without reducing it; 1000:1 falls back to 1:1.
        if (h >= 1 && h <= 999 && v >= 1 && v <= 999)
            video.pixel_aspect = PixelAspect{h, v};
    }
    // Angles are not normalised: 45 and 450 both leave the rotation at 0.
    if (type.rotation && (*type.rotation == 90 || *type.rotation == 180 || *type.rotation == 270)) {
        video.rotation = static_cast<uint16_t>(*type.rotation);
    }
    video.codec = video_codec_of_subtype(type.subtype);
    // Absent colour attributes count as values that are not listed: unspecified.
    if (type.primaries)
        video.colour.primaries = primaries_from_code_point(*type.primaries);
    if (type.transfer)
        video.colour.transfer = transfer_from_code_point(*type.transfer);
    if (type.matrix)
        video.colour.matrix = matrix_from_code_point(*type.matrix);
    video.colour.full_range = type.full_range.value_or(false);
    video.duration = duration;
    video.stream_id = index;
    return video;
}

}  // namespace tavel_app::media::info
