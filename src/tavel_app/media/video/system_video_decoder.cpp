/*
 * Decodes a movie's picture stream through the platform's source reader and hands out frames with
 * exact times, as BGRA or NV12. open_video_decoder opens the file, describes the stream, checks
 * its size against the limits, selects it and sets the output layout before a SystemVideoDecoder
 * takes over the reader. After that next_frame pulls samples, fixes their times on the frame grid
 * and passes the planes to picture_of, which checks and converts them. The end of the stream is
 * remembered in info_ until a seek succeeds.
 */
#include <algorithm>
#include <limits>

#include "platform/media/source_reader.h"
#include "raster-core/convert/frame_recycling.h"
#include "tavel_app/media/info/stream_description.h"
#include "tavel_app/media/system/system_reader.h"
#include "tavel_app/media/video/video_decoder.h"

namespace tavel_app::media::video {

namespace {

namespace pm = platform::media;
using info::ColourInfo;

constexpr const char* kNoDecoder = "FFmpeg has no decoder for this video";

// The colour of a stream with its unspecified codes resolved the way players read them.
ColourInfo resolved_colour(ColourInfo colour, uint32_t height) {
    // The fields are resolved one by one, so a stated value is kept beside a guessed one. A stream
    // 576 lines high gets Bt601 and Smpte170m, one of 720 lines Bt709 for both.
    if (colour.matrix == info::ColourMatrix::Unspecified) {
        colour.matrix = height < 720 ? info::ColourMatrix::Bt601 : info::ColourMatrix::Bt709;
    }
    if (colour.primaries == info::ColourPrimaries::Unspecified) {
        colour.primaries = height < 720 ? info::ColourPrimaries::Smpte170m : info::ColourPrimaries::Bt709;
    }
    if (colour.transfer == info::TransferCurve::Unspecified) {
        colour.transfer = info::TransferCurve::Bt709;
    }
    return colour;
}

Rational from_ticks(int64_t ticks) {
    return Rational::make(ticks, pm::kTicksPerSecond);
}

int64_t to_ticks(Rational t) {
    // t × 10^7 rounded to the nearest, halves up, saturated.
    __int128 scaled = static_cast<__int128>(t.numerator) * 2 * pm::kTicksPerSecond + t.denominator;
    __int128 d = static_cast<__int128>(t.denominator) * 2;
    __int128 q = scaled / d;
    // The quotient was cut towards zero, so a negative one with a remainder goes one lower. For
    // -1.25 ticks the fraction is -6/8, which is cut to 0 and corrected to -1.
    if (scaled % d != 0 && scaled < 0) {
        --q;
    }
    // Clamped before the cast, which would otherwise wrap a far time round to the other sign.
    if (q > std::numeric_limits<int64_t>::max()) {
        return std::numeric_limits<int64_t>::max();
    }
    if (q < std::numeric_limits<int64_t>::min()) {
        return std::numeric_limits<int64_t>::min();
    }
    return static_cast<int64_t>(q);
}

// Owns the reader of one open file and turns its samples into frames. The reader must already have
// its stream selected and its output layout set, as info.output decides which plane layouts are
// accepted.
class SystemVideoDecoder final : public VideoDecoder {
  public:
    SystemVideoDecoder(std::unique_ptr<pm::SourceReader> reader, VideoDecoderInfo info, ColourInfo conversion)
        : reader_(std::move(reader)),
          info_(info),
          conversion_(conversion),
          frame_duration_(frame_length(info.frame_rate)),
          next_time_() {}

    const VideoDecoderInfo& info() const override { return info_; }

    std::expected<void, MediaError> seek(Rational time) override {
        // Times before the start seek to the start.
        if (time.is_negative()) {
            time = Rational{};
        }
        auto sought = reader_->seek(to_ticks(time));
        if (!sought) {
            return std::unexpected(system::system_failure(sought.error()));
        }
        // Cleared after a successful seek alone, so a failed one leaves an ended decoder ended.
        info_.ended = false;
        return {};
    }

    void set_threads(unsigned threads) override { reader_->set_video_threads(threads); }

    std::expected<std::optional<DecodedFrame>, MediaError> next_frame() override {
        // Once the end was met the reader is not asked again; further calls return an empty
        // optional until a seek.
        if (info_.ended) {
            return std::optional<DecodedFrame>{};
        }
        for (;;) {
            auto sample = reader_->read_sample(info_.stream);
            if (!sample) {
                // An error does not set the ended flag, so a later call goes back to the reader.
                return std::unexpected(system::system_failure(sample.error()));
            }
            if (sample->decoder_failed) {
                return std::unexpected(MediaError::decode("the system decoder failed"));
            }
            if (sample->end_of_stream) {
                info_.ended = true;
                return std::optional<DecodedFrame>{};
            }
            // A sample may carry no picture without being the end or a failure; the loop then
            // reads the next one.
            if (!sample->picture) {
                continue;
            }
            DecodedFrame frame;
            // A frame the container gives no time continues from the one before.
            frame.time = sample->timestamp
                             ? snap_to_frame_grid(from_ticks(*sample->timestamp), info_.frame_rate)
                             : next_time_;
            // A missing duration, or one below a single tick, is replaced by the nominal frame
            // length.
            frame.duration = sample->duration && *sample->duration >= 1
                                 ? snap_to_frame_grid(from_ticks(*sample->duration), info_.frame_rate)
                                 : frame_duration_;
            // A unit much finer than a frame rounds finer clock times; a unit of a frame or so
            // counts frames, and its times are exact.
            const Rational unit = Rational::make(std::max<int64_t>(sample->time_unit, 1), pm::kTicksPerSecond);
            // The limit is a quarter of a frame. At 30 frames a second a frame is 333333 ticks, so
            // a 1 ms unit of 10000 ticks passes and gets a slack of half a unit, 0.5 ms; a unit of
            // 1/30 second does not pass and the slack keeps its default.
            if (unit + unit + unit + unit <= frame_duration_) {
                frame.time_slack = Rational::make(std::max<int64_t>(sample->time_unit, 1), 2 * pm::kTicksPerSecond);
            }
            // Kept for a following frame that has no timestamp of its own.
            next_time_ = frame.time + frame.duration;
            auto image = picture_of(std::move(*sample->picture));
            if (!image) {
                return std::unexpected(image.error());
            }
            frame.image = std::move(*image);
            // The colour of the delivered picture, which for BGRA output differs in range from the
            // conversion_ colour used to make it.
            frame.colour = info_.colour;
            frame.width = info_.width;
            frame.height = info_.height;
            return frame;
        }
    }

  private:
    // Takes the planes over and returns a picture in the output format. Sizes and strides are
    // checked first, because the conversions below read rows by them.
    std::expected<Picture, MediaError> picture_of(pm::NativePicture native) {
        const uint64_t w = info_.width;
        const uint64_t h = info_.height;
        // Bytes in a chroma row: separate planes hold one byte per two pixels, rounded up, and an
        // interleaved plane holds both values. A width of 1919 needs 960 or 1920.
        const uint64_t chroma_width = native.planar ? (w + 1) / 2 : 2 * ((w + 1) / 2);
        // Strides may be larger than the row but not smaller. Separate chroma planes are accepted
        // for BGRA output alone, as the NV12 path below has no step that would interleave them.
        if (native.width != w || native.height != h || native.luma_stride < w ||
            native.chroma_stride < chroma_width || (native.planar && info_.output != VideoOutput::Bgra8)) {
            return std::unexpected(MediaError::decode("the decoded picture has an unexpected layout"));
        }
        if (native.planar) {
            auto bgra = picture::yuv420_to_bgra({info_.width, info_.height, native.luma, native.luma_stride,
                                                 native.chroma, native.cr, native.chroma_stride, 1},
                                                conversion_);
            // The conversion has read the planes by now, so their storage can serve later
            // pictures. This comes before the result is checked, so a failed conversion gives them
            // back too.
            for (auto* plane : {&native.luma, &native.chroma, &native.cr}) {
                raster_core::convert::recycle_bytes(std::move(*plane));
            }
            if (!bgra) {
                return std::unexpected(MediaError::decode("the decoded picture has an unexpected layout"));
            }
            return bgra;
        }
        Picture nv12;
        nv12.width = info_.width;
        nv12.height = info_.height;
        nv12.format = picture::PixelFormat::Nv12;
        // Luma goes in first and the interleaved chroma second, and the buffers are moved, not
        // copied.
        nv12.planes.push_back({picture::share_recycled_plane(std::move(native.luma)), native.luma_stride});
        nv12.planes.push_back(
            {picture::share_recycled_plane(std::move(native.chroma)), native.chroma_stride});
        if (info_.output != VideoOutput::Bgra8) {
            return nv12;
        }
        auto bgra = picture::nv12_to_bgra(nv12, conversion_);
        if (!bgra) {
            return std::unexpected(MediaError::decode("the decoded picture has an unexpected layout"));
        }
        return bgra;
    }

    std::unique_ptr<pm::SourceReader> reader_;
    // Also working state: ended guards next_frame, and the size, rate and output steer the
    // handling of each sample.
    VideoDecoderInfo info_;
    ColourInfo conversion_;  // the stream's own colour, which the BGRA conversion reads
    Rational frame_duration_;
    // Where a frame without a timestamp is placed; moved on with each frame that has a picture.
    Rational next_time_;
};

}  // namespace

std::expected<VideoReader, MediaError> open_video_decoder(const std::filesystem::path& path,
                                                          VideoDecoderOptions options,
                                                          const MediaLimits& limits) {
    // Each picture's planes come from the storage of the pictures before it (handed back once
    // converted or drawn): at 4K fresh planes cost thousands of page faults a picture.
    auto reader = pm::SourceReader::open(
        path, {.interrupt = std::nullopt,
               .plane_storage = raster_core::convert::bytes_to_overwrite,
               .video_threads = options.threads});
    if (!reader) {
        return std::unexpected(system::system_failure(reader.error()));
    }
    const uint32_t stream = options.stream.value_or(kFirstVideoStream);
    auto native = (*reader)->native_type(stream);
    if (!native || native->major == pm::MajorType::Other) {
        return std::unexpected(MediaError::unsupported("the file has no picture the system can read"));
    }
    info::VideoStreamInfo described =
        info::describe_mf_video_stream(stream, system::to_system_stream_type(*native), Rational{});
    // Checked before an output is set up, so an oversized stream is refused before a picture is
    // decoded.
    if (auto size = limits.check_frame_size(described.width, described.height); !size) {
        return std::unexpected(size.error());
    }
    // The other streams are switched off, since next_frame reads just this one.
    if (auto selected = (*reader)->select_only(stream); !selected) {
        return std::unexpected(system::system_failure(selected.error()));
    }
    // BGRA is made straight from the decoder's planes; NV12 callers get NV12 whatever the decoder gives.
    const auto layout =
        options.output == VideoOutput::Bgra8 ? pm::PictureLayout::Decoder420 : pm::PictureLayout::Nv12;
    if (auto output = (*reader)->set_picture_output(stream, layout); !output) {
        // A missing decoder gets an error kind of its own, so callers can tell it from a damaged
        // or unreadable file.
        if (output.error().kind == pm::ReaderError::Kind::NoDecoder) {
            return std::unexpected(MediaError::codec_unavailable(kNoDecoder));
        }
        return std::unexpected(system::system_failure(output.error()));
    }

    VideoDecoderInfo info;
    // A file that states no duration still opens; the field then keeps its default.
    if (auto ticks = (*reader)->duration()) {
        info.duration = info::media_duration(*ticks, static_cast<uint64_t>(pm::kTicksPerSecond));
    }
    info.width = described.width;
    info.height = described.height;
    // Two colours are kept from here on: conversion says how to read the decoder's samples,
    // info.colour what the delivered pictures hold.
    ColourInfo conversion = resolved_colour(described.colour, described.height);
    info.colour = conversion;
    if (options.output == VideoOutput::Bgra8) {
        // BGRA comes out in full range. Setting this in conversion as well would make
        // limited-range samples be read as full range, with wrong black and white levels.
        info.colour.full_range = true;
    }
    info.frame_rate = described.frame_rate;
    info.stream = stream;
    // Pictures are delivered in plain memory here, so a request for GPU NV12 is answered, and
    // reported, as Nv12.
    info.output = options.output == VideoOutput::Nv12Gpu ? VideoOutput::Nv12 : options.output;
    info.ended = false;
    if (auto size = limits.check_frame_size(info.width, info.height); !size) {
        return std::unexpected(size.error());
    }
    return VideoReader(std::make_unique<SystemVideoDecoder>(std::move(*reader), info, conversion));
}

}  // namespace tavel_app::media::video
