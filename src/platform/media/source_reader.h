#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/io_error.h"
#include "platform/media/interrupt.h"
#include "platform/media/media_type.h"

namespace platform::media {

// The system's reader of media files (FFmpeg underneath): opens a file, states its streams, decodes
// one chosen stream sample after sample into pictures or float sound, and seeks. Times are counts of
// 100 nanoseconds from the start of the presentation. A reader is used by one thread at a time.
//
// Only regular files are opened, through a descriptor of our own: the library is never given a
// name to open, so a path cannot name a protocol, a device or a second file. Every wait of the
// library is cut short once the reader's interrupt fires.

inline constexpr int64_t kTicksPerSecond = 10'000'000;

// Stream indices that stand for the first stream of a kind.
inline constexpr uint32_t kFirstVideoStream = 0xFFFF'FFFC;
inline constexpr uint32_t kFirstAudioStream = 0xFFFF'FFFD;

struct ReaderError {
    enum class Kind : uint8_t {
        Io,           // the file cannot be opened or read: `io`
        System,       // the library failed: `code` and `message`
        NoStream,     // the index names no stream (also: no stream of the asked kind)
        NoDecoder,    // the stream's coding cannot be decoded into the asked output
        Interrupted,  // the interrupt fired
    };

    Kind kind = Kind::System;
    common::IoError io;
    int code = 0;
    std::string message;

    // The library's code as "0x" and eight lower-case hexadecimal digits of its 32 bits.
    std::string code_text() const;
};

// "{message} (0x........)" for System; the I/O error's text for Io; fixed words otherwise.
std::string to_string(const ReaderError& error);

// Storage for a picture plane of that many bytes, every one of which the reader then writes.
using PlaneStorage = std::function<std::vector<uint8_t>(size_t bytes)>;

struct ReaderOptions {
    // Absent: the interrupt of the innermost InterruptScope of the opening thread, taken at open.
    std::optional<Interrupt> interrupt;
    // Where decoded pictures' planes come from; absent, fresh memory. A caller that hands each
    // picture's planes back to a store once it has used them spares every picture fresh pages.
    PlaneStorage plane_storage;
    // The threads a video decoder decodes on: 1 decodes on the calling thread alone, more run
    // that many pictures at once on threads of the decoder's own, each with pictures of its own;
    // 0 is one such thread for each processor.
    unsigned video_threads = 1;
};

// One decoded picture: NV12, `height` rows of luma then ⌈height/2⌉ rows of Cb, Cr pairs. A
// planar picture (see PictureLayout) holds ⌈height/2⌉ rows of ⌈width/2⌉ Cb samples in `chroma`
// and as many Cr samples in `cr`, both with `chroma_stride`.
struct NativePicture {
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<uint8_t> luma;
    std::vector<uint8_t> chroma;
    uint32_t luma_stride = 0;    // at least width
    uint32_t chroma_stride = 0;  // at least 2 × ⌈width/2⌉ (NV12) or ⌈width/2⌉ (planar)
    bool planar = false;
    std::vector<uint8_t> cr;
};

enum class PictureLayout : uint8_t {
    Nv12,
    // The decoder's own 8-bit 4:2:0 samples copied as they are, planar or NV12, which spares a
    // caller that converts them anyway a pass; other pictures still come as NV12.
    Decoder420,
};

struct Sample {
    bool end_of_stream = false;   // nothing more comes until the next seek
    bool decoder_failed = false;  // the decoder gave up on the stream
    std::optional<int64_t> timestamp;
    std::optional<int64_t> duration;
    // Ticks in one unit of the stream's own time base (rounded up): the container stored the
    // times rounded to that unit, so they may lie up to half of it from the true times.
    int64_t time_unit = 1;
    std::optional<NativePicture> picture;  // video streams
    std::vector<float> sound;              // sound streams: interleaved, whole frames
};

class SourceReader {
  public:
    static std::expected<std::unique_ptr<SourceReader>, ReaderError> open(const std::filesystem::path& path,
                                                                          ReaderOptions options = {});
    virtual ~SourceReader() = default;

    // The length of the presentation, when the file states it.
    virtual std::optional<uint64_t> duration() const = 0;
    virtual uint32_t stream_count() const = 0;
    // The stream's description (kFirstVideoStream and kFirstAudioStream accepted). NoStream past the end.
    virtual std::expected<MediaType, ReaderError> native_type(uint32_t stream) const = 0;

    // Decodes only this stream from now on; packets of the others are dropped.
    virtual std::expected<void, ReaderError> select_only(uint32_t stream) = 0;
    // Video: pictures at the stream's frame size in the layout. NoDecoder when the coding cannot be
    // decoded.
    virtual std::expected<void, ReaderError> set_picture_output(uint32_t stream,
                                                                PictureLayout layout = PictureLayout::Nv12) = 0;
    // Sound: interleaved 32-bit floats with this channel count and rate. NoDecoder as above.
    virtual std::expected<void, ReaderError> set_sound_output(uint32_t stream, uint32_t channels,
                                                              uint32_t sample_rate) = 0;

    // Moves to the last key frame at or before the position; decoding goes on from there.
    virtual std::expected<void, ReaderError> seek(int64_t position) = 0;
    // The video decoder's threads from now on (as ReaderOptions::video_threads): the decoder
    // changes at the next seek, or on reading on at the next key frame, after the pictures before
    // it, so no picture is decoded twice or lost.
    virtual void set_video_threads(unsigned threads) = 0;
    // The threads the video decoder decodes with now.
    virtual unsigned video_threads() const = 0;
    // The next decoded sample of the selected stream, or the end of the stream.
    virtual std::expected<Sample, ReaderError> read_sample(uint32_t stream) = 0;
};

}  // namespace platform::media
