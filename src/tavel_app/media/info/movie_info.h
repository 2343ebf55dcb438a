#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "document/time/frame_rate.h"
#include "document/time/rational.h"

namespace tavel_app::media::info {

using document::time::FrameRate;
using document::time::Rational;

// The container recognised from a file's first bytes. Only Mp4 and QuickTime let the box reader run.
enum class ContainerKind : uint8_t {
    Mp4 = 0,
    QuickTime = 1,
    MpegTs = 2,
    Matroska = 3,
    WebM = 4,
    Avi = 5,
    Mxf = 6,
    MpegPs = 7,
    Other = 8,
};

enum class ColourMatrix : uint8_t { Identity = 0, Bt709 = 1, Bt601 = 2, Bt2020 = 3, Unspecified = 4 };
enum class ColourPrimaries : uint8_t {
    Bt709 = 0,
    Bt470Bg = 1,
    Smpte170m = 2,
    Bt2020 = 3,
    DciP3 = 4,
    DisplayP3 = 5,
    Unspecified = 6,
};
enum class TransferCurve : uint8_t {
    Bt709 = 0,  // also the BT.601 and BT.2020 curves
    Srgb = 1,
    Linear = 2,
    Pq = 3,   // SMPTE ST 2084
    Hlg = 4,  // ARIB STD-B67
    Gamma22 = 5,
    Gamma28 = 6,
    Unspecified = 7,
};

// A stream without any colour description is limited range with every field unspecified.
struct ColourInfo {
    bool full_range = false;
    ColourMatrix matrix = ColourMatrix::Unspecified;
    ColourPrimaries primaries = ColourPrimaries::Unspecified;
    TransferCurve transfer = TransferCurve::Unspecified;

    bool operator==(const ColourInfo&) const = default;
};

// The code points of ISO/IEC 23091-2 (what "nclx"/"nclc" boxes and FFmpeg's colour fields carry)
// mapped to our codes; anything not listed is unspecified.
ColourPrimaries primaries_from_code_point(uint32_t code_point);
TransferCurve transfer_from_code_point(uint32_t code_point);
ColourMatrix matrix_from_code_point(uint32_t code_point);

struct SourceVideoCodec {
    enum class Kind : uint8_t {
        H264,
        Hevc,
        ProRes,
        Av1,
        Vp8,
        Vp9,
        Mjpeg,
        Mpeg2,
        Mpeg4Part2,
        DnxHd,
        Png,
        Other
    };
    Kind kind = Kind::Other;
    std::string other_text;  // only for Other: the four-character code's text, or "none"

    static SourceVideoCodec known(Kind kind) { return {kind, {}}; }
    static SourceVideoCodec other(std::string text) { return {Kind::Other, std::move(text)}; }
    bool operator==(const SourceVideoCodec&) const = default;
};

struct SourceAudioCodec {
    enum class Kind : uint8_t { Aac, Pcm, Alac, Mp3, Opus, Ac3, Eac3, Flac, Other };
    Kind kind = Kind::Other;
    std::string other_text;  // only for Other: a four-character code's text, a format tag in hex, or "none"

    static SourceAudioCodec known(Kind kind) { return {kind, {}}; }
    static SourceAudioCodec other(std::string text) { return {Kind::Other, std::move(text)}; }
    bool operator==(const SourceAudioCodec&) const = default;
};

// A measured frame rate. When `plausible` is off, num and den mean nothing.
struct DetectedRate {
    bool plausible = false;
    uint32_t num = 0;
    uint32_t den = 0;

    // The rate to use, or nothing: a rate that is not plausible or has a zero part is no rate.
    std::optional<FrameRate> rate() const;
    bool operator==(const DetectedRate&) const = default;
};

// Whether frame durations vary; Variable carries the slowest and the fastest rate in frames per second.
struct RateVariation {
    enum class Kind : uint8_t { Constant, Variable, Undetermined };
    Kind kind = Kind::Undetermined;
    double slowest = 0.0;
    double fastest = 0.0;

    static RateVariation constant() { return {Kind::Constant, 0.0, 0.0}; }
    static RateVariation variable(double slowest, double fastest) {
        return {Kind::Variable, slowest, fastest};
    }
    static RateVariation undetermined() { return {}; }
    bool operator==(const RateVariation&) const = default;
};

struct PixelAspect {
    uint32_t num = 1;
    uint32_t den = 1;
    bool operator==(const PixelAspect&) const = default;
};

struct VideoStreamInfo {
    std::optional<uint64_t> frame_count;  // the track's sample count; the system reader leaves it absent
    RateVariation rate_variation;
    SourceVideoCodec codec;
    PixelAspect pixel_aspect;
    Rational duration;
    DetectedRate frame_rate;
    ColourInfo colour;
    uint32_t stream_id = 0;  // system stream index, or the MP4 track id
    uint32_t width = 0;      // coded size; 0 when not available
    uint32_t height = 0;
    uint16_t rotation = 0;  // 0, 90, 180 or 270; at 90 and 270 width and height trade places on screen
    bool has_alpha = false;

    bool operator==(const VideoStreamInfo&) const = default;
};

struct AudioStreamInfo {
    std::optional<std::string> language;  // three lower-case letters, never "und"
    SourceAudioCodec codec;
    Rational duration;
    uint32_t stream_id = 0;
    uint32_t channels = 0;     // 0 when not available
    uint32_t sample_rate = 0;  // 0 when not available

    bool operator==(const AudioStreamInfo&) const = default;
};

// The start timecode of a timecode track: the frame number of its first sample and its counting rate.
struct TimecodeInfo {
    uint32_t start_frame = 0;
    FrameRate rate;
    bool drop_frame = false;

    bool operator==(const TimecodeInfo&) const = default;
};

// The description of one probed movie file.
struct MovieInfo {
    std::filesystem::path path;
    std::vector<VideoStreamInfo> video;
    std::vector<AudioStreamInfo> audio;
    std::vector<Rational> keyframe_times;  // seconds, ascending; empty when not available
    std::string reader;  // "FFmpeg" or "box reader (the system could not open it: ...)"
    std::optional<TimecodeInfo> timecode;
    uint64_t file_size = 0;
    Rational duration;
    ContainerKind container = ContainerKind::Other;

    bool operator==(const MovieInfo&) const = default;
};

// What the system reader's label is when its streams are the answer.
// The system reader on this platform is our layer over FFmpeg.
inline constexpr const char* kSystemReaderLabel = "FFmpeg";

// ticks / timescale as a reduced time, the ticks capped at 2^63 - 1; 0/1 for a zero timescale.
Rational media_duration(uint64_t ticks, uint64_t timescale);

}  // namespace tavel_app::media::info
