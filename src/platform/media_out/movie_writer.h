#pragma once

#include <cstdint>
#include <expected>
#include <memory>
#include <span>
#include <string>

namespace platform::media_out {

// A failed call of the encoding library: its code and text, or that no encoder exists for a stream.
struct WriterError {
    enum class Kind : uint8_t { System, NoEncoder };
    Kind kind = Kind::System;
    int code = 0;
    std::string message;

    // The code as "0x" and eight lower-case hexadecimal digits of its 32 bits.
    std::string code_text() const;
};

enum class OutputKind : uint8_t { Mp4, M4a };
enum class VideoCoding : uint8_t { H264, Hevc };

struct VideoStream {
    VideoCoding coding = VideoCoding::H264;
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t rate_numerator = 0;
    uint32_t rate_denominator = 1;
    uint32_t bits_per_second = 0;  // average
};

struct SoundStream {
    uint32_t sample_rate = 48'000;
    uint32_t channels = 2;
    uint32_t bits_per_second = 0;
};

// The system's movie writer (FFmpeg underneath): MP4 or M4A written through a descriptor the
// caller opened, the movie header after the media data. Video is H.264 (High, no B-frames) or HEVC
// (tagged hvc1, no B-frames) from BGRA frames made BT.709 limited-range 4:2:0; sound is AAC from
// interleaved 16-bit samples. Frame n of the video is shown at n / rate; sound follows the frames
// written so far. Not thread-safe; one export owns it.
class MovieWriter {
  public:
    // The library writes only through `fd`, which stays the caller's (it is not closed here).
    static std::expected<std::unique_ptr<MovieWriter>, WriterError> create(int fd, OutputKind kind);
    ~MovieWriter();
    MovieWriter(const MovieWriter&) = delete;
    MovieWriter& operator=(const MovieWriter&) = delete;

    // Streams are added before begin(); video first. NoEncoder when the encoder is missing or
    // refuses the settings.
    std::expected<void, WriterError> add_video(const VideoStream& stream);
    std::expected<void, WriterError> add_sound(const SoundStream& stream);
    std::expected<void, WriterError> begin();

    // One frame, width × height × 4 bytes, rows packed, blue, green, red, alpha. It is converted
    // before the call returns and reaches the encoder with the next frame or finish().
    std::expected<void, WriterError> write_video(std::span<const uint8_t> bgra);
    // Interleaved frames of the sound stream's channel count.
    std::expected<void, WriterError> write_sound(std::span<const int16_t> samples);
    // Drains the encoders and writes the movie header.
    std::expected<void, WriterError> finish();

    struct State;

  private:
    explicit MovieWriter(std::unique_ptr<State> state);
    std::unique_ptr<State> state_;
};

}  // namespace platform::media_out
