#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <memory>
#include <optional>

#include "document/time/rational.h"
#include "common/media_error/media_error.h"

namespace tavel_app::media::info {

// What the system's movie reader (FFmpeg) says of one stream. An absent field is an attribute the
// system could not give.
struct SystemStreamType {
    enum class Major : uint8_t { Video, Audio, Other };

    struct Pair {
        uint32_t first = 0;
        uint32_t second = 0;
        bool operator==(const Pair&) const = default;
    };

    std::optional<Major> major;  // absent: the stream is passed over
    // The codec as the first 32 bits of a system subtype, first character in the lowest byte.
    // Video: a four-character code: "H264", "HEVC", "apch", "AV01", "VP80", "VP90", "MJPG", "MP4V",
    // ... (see describe_mf_video_stream) or kMpeg2VideoSubtype. Sound: the RIFF format tag (0x0001
    // PCM, 0x0003 float PCM, 0x0055 MP3, 0x1610 AAC, 0x2000 AC-3, 0x6C61 ALAC, 0x704F Opus, 0xF1AC FLAC).
    std::optional<uint32_t> subtype;

    // Video
    std::optional<Pair> frame_size;    // width, height
    std::optional<Pair> frame_rate;    // numerator, denominator
    std::optional<Pair> pixel_aspect;  // numerator, denominator
    std::optional<uint32_t> rotation;  // degrees clockwise for display
    // ISO/IEC 23091-2 code points, as FFmpeg's AVColorPrimaries, AVColorTransferCharacteristic and
    // AVColorSpace number them.
    std::optional<uint32_t> primaries;
    std::optional<uint32_t> transfer;
    std::optional<uint32_t> matrix;
    std::optional<bool> full_range;

    // Sound
    std::optional<uint32_t> channels;
    std::optional<uint32_t> sample_rate;
};

inline constexpr uint32_t kMpeg2VideoSubtype = 0xE06D8026;

// One opened file of the system reader.
class SystemSource {
  public:
    virtual ~SystemSource() = default;
    // The presentation duration; nothing when the system does not know it.
    virtual std::optional<document::time::Rational> duration() = 0;
    virtual uint64_t stream_count() = 0;
    // The stream's native type; nothing when it cannot be read (the stream is passed over).
    virtual std::optional<SystemStreamType> native_type(uint64_t index) = 0;
};

// The system's movie reader. The movie reader and the video decoder take it as an interface so
// that the box reader and the rules for combining stay free of FFmpeg.
class SystemReader {
  public:
    virtual ~SystemReader() = default;
    // Opens a file. Failure is the error to report: Decode with the system's message and code, or
    // CodecUnavailable when the system reader cannot start.
    virtual std::expected<std::unique_ptr<SystemSource>, common::media_error::MediaError> open(
        const std::filesystem::path& path) = 0;
};

}  // namespace tavel_app::media::info
