#pragma once

#include <cstdint>
#include <deque>
#include <expected>
#include <filesystem>
#include <memory>
#include <optional>
#include <stop_token>

#include "document/time/rational.h"
#include "common/media_error/media_error.h"
#include "common/media_error/media_limits.h"
#include "tavel_app/media/info/movie_info.h"
#include "tavel_app/media/picture/picture.h"

namespace tavel_app::media::video {

using document::time::Rational;
using common::media_error::MediaError;
using common::media_error::MediaLimits;
using picture::Picture;

// The stream index that stands for the first video stream of a file.
inline constexpr uint32_t kFirstVideoStream = 0xFFFF'FFFC;

enum class VideoOutput : uint8_t {
    Bgra8 = 0,    // Bgra8 pictures in memory, alpha 255
    Nv12 = 1,     // Nv12 pictures in memory
    Nv12Gpu = 2,  // decoded on the GPU; without a decoding device (always, here) as Nv12
};

struct VideoDecoderOptions {
    std::optional<uint32_t> stream;  // absent: the first video stream
    VideoOutput output = VideoOutput::Bgra8;
    // The decoder's threads (1: the calling thread alone; 0: one for each processor). Each of
    // the others holds pictures of its own, and only a run of pictures in order uses them.
    unsigned threads = 1;
};

struct VideoDecoderInfo {
    Rational duration;  // the file's; 0 when unknown
    uint32_t width = 0;
    uint32_t height = 0;
    info::ColourInfo colour;  // unspecified codes resolved by the frame height
    info::DetectedRate frame_rate;
    uint32_t stream = kFirstVideoStream;
    VideoOutput output = VideoOutput::Bgra8;  // the form actually delivered
    bool ended = false;                       // the end of the stream was reached since the last seek
};

// One frame. Copies share the picture's planes.
struct DecodedFrame {
    Picture image;
    Rational time;
    Rational duration;
    // How far after the true start the stored time may lie: half the unit the container stores
    // times in (milliseconds in some), so that a request at the true start reaches the frame.
    Rational time_slack;
    info::ColourInfo colour;
    uint32_t width = 0;
    uint32_t height = 0;
};

// Frames of one video stream, read in order from the current position.
class VideoDecoder {
  public:
    virtual ~VideoDecoder() = default;
    virtual const VideoDecoderInfo& info() const = 0;
    // Moves to the key frame at or before the time (negative times count as 0).
    virtual std::expected<void, MediaError> seek(Rational time) = 0;
    // The next frame, or nothing at the end of the stream.
    virtual std::expected<std::optional<DecodedFrame>, MediaError> next_frame() = 0;
    // The threads it decodes with from its next seek or key frame on (as
    // VideoDecoderOptions::threads); a decoder without threads of its own ignores it.
    virtual void set_threads(unsigned threads) { (void)threads; }
};

// A decoder and the last frame it delivered; answers which picture shows at a time, decoding
// forward when that is cheap and seeking otherwise. Used by one thread at a time.
class VideoReader {
  public:
    explicit VideoReader(std::unique_ptr<VideoDecoder> decoder) : decoder_(std::move(decoder)) {}

    // A copy of the frame showing at t (negative times count as 0), or nothing when the stream
    // has none there: the last frame that starts at or before t, a start up to half a
    // microsecond (or the frame's time slack) after t counting as reached. A frame shows until
    // the next one starts (the next is decoded ahead to know), the last one for its length or
    // a frame length.
    // An error leaves the reader usable. A stop asked through `stop` ends the decoding between two
    // frames with a Cancelled error; the reader stays where it got to, so a later request past
    // that point decodes on from there.
    std::expected<std::optional<DecodedFrame>, MediaError> frame_at(Rational t, std::stop_token stop = {});

    const VideoDecoder& decoder() const { return *decoder_; }
    void set_threads(unsigned threads) { decoder_->set_threads(threads); }
    const std::optional<DecodedFrame>& held() const { return held_; }
    const std::optional<DecodedFrame>& ahead() const { return ahead_; }
    // The frame after the one frame_at answered last, when it is known: where that one stops
    // showing.
    const std::optional<DecodedFrame>& following() const { return following_; }
    // Keeps up to `bytes` of the frames decoded before the held one since the last seek, so that a
    // step back among them is answered without decoding from the key frame again; 0 keeps none
    // and lets go of those kept.
    void keep_run(uint64_t bytes);
    bool positioned() const { return positioned_; }
    // Where the stream's last frame stops showing: after its length, or one frame length.
    Rational last_frame_end(const DecodedFrame& frame) const;

  private:
    // The held frame is the stream's last and shows at t.
    bool last_frame_covers(Rational t) const;

    // The held frame is replaced by a later one: the run keeps it as its newest.
    void hold(DecodedFrame frame);

    std::optional<DecodedFrame> held_;
    // Frames decoded in a row right before the held one, oldest first, and their bytes.
    std::deque<DecodedFrame> run_;
    uint64_t run_bytes_ = 0;
    uint64_t run_budget_ = 0;
    std::optional<DecodedFrame> following_;
    // The time the decoder was last sought to.
    std::optional<Rational> sought_;
    // The frame after the held one, decoded to learn where the held one ends.
    std::optional<DecodedFrame> ahead_;
    std::unique_ptr<VideoDecoder> decoder_;
    bool positioned_ = false;
};

// Opens one video stream of a file through the system's reader. The frame size is checked against
// the limits.
std::expected<VideoReader, MediaError> open_video_decoder(const std::filesystem::path& path,
                                                          VideoDecoderOptions options,
                                                          const MediaLimits& limits);

// The frame's picture, whatever its format (pictures are always in memory here).
std::expected<Picture, MediaError> read_back_nv12(const DecodedFrame& frame);

// The length of one frame of a rate: denominator / numerator when the rate is plausible, 0 for a
// plausible rate with numerator 0, and 1/30 s when there is no rate. A rate whose denominator is 0
// is no rate.
Rational frame_length(const info::DetectedRate& rate);

// A time or duration moved onto the rate's frame grid when it lies within 2 units of 100 ns of it;
// unchanged without a usable rate.
Rational snap_to_frame_grid(Rational x, const info::DetectedRate& rate);

}  // namespace tavel_app::media::video
