/*
 * Turns a file's packets into samples: pictures as NV12 or as the decoder's own 4:2:0 planes,
 * sound as interleaved 32-bit floats. SourceReader::open wraps the file in a Demuxer and hands it
 * to an FfmpegReader, which holds at most one decoder. The caller sets an output first, which
 * opens that decoder, then calls read_sample until it reports the end, with seeks in between as
 * needed. read_sample takes a frame from the decoder, feeds it packets when it asks for more, and
 * converts the frame on the way out. Times are ticks counted from the container's start time.
 */
#include "platform/media/source_reader.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <limits>

#include <fmt/format.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/display.h>
#include <libavutil/pixdesc.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include "platform/media/demuxer.h"

namespace platform::media {

// The cast prints a negative code as its 32-bit pattern: -12 comes out as 0xfffffff4.
std::string ReaderError::code_text() const {
    return fmt::format("0x{:08x}", static_cast<uint32_t>(code));
}

// A NoStream or NoDecoder error without a message falls back to a fixed phrase, so those two never
// read as empty. The return after the switch serves a kind outside the enumerators.
std::string to_string(const ReaderError& error) {
    switch (error.kind) {
        case ReaderError::Kind::Io:
            return common::to_string(error.io);
        case ReaderError::Kind::System:
            return fmt::format("{} ({})", error.message, error.code_text());
        case ReaderError::Kind::NoStream:
            return error.message.empty() ? std::string("no such stream") : error.message;
        case ReaderError::Kind::NoDecoder:
            return error.message.empty() ? std::string("no decoder") : error.message;
        case ReaderError::Kind::Interrupted:
            return "interrupted";
    }
    return error.message;
}

namespace {

// One tick as a fraction of a second: the time base that library times are rescaled to and from.
constexpr AVRational kTickBase{1, static_cast<int>(kTicksPerSecond)};
// Damaged packets in a row that a decoder may skip before the stream counts as failed.
constexpr int kMaxDamagedInRow = 64;

ReaderError simple_error(ReaderError::Kind kind, std::string message) {
    ReaderError error;
    error.kind = kind;
    error.message = std::move(message);
    return error;
}

// The library presents cover art as a video stream with this disposition. major_of counts it as
// Other, so that it is never taken for the first video stream.
bool is_attached_picture(const AVStream* stream) {
    return (stream->disposition & AV_DISPOSITION_ATTACHED_PIC) != 0;
}

MajorType major_of(const AVStream* stream) {
    switch (stream->codecpar->codec_type) {
        case AVMEDIA_TYPE_VIDEO:
            return is_attached_picture(stream) ? MajorType::Other : MajorType::Video;
        case AVMEDIA_TYPE_AUDIO:
            return MajorType::Audio;
        default:
            return MajorType::Other;
    }
}

// The file's tag wins when it is one of the six listed; otherwise the profile picks the code. A
// profile not listed, an unset one included, is reported as "apch", so the result always holds a
// value.
std::optional<uint32_t> prores_subtype(const AVCodecParameters* par) {
    switch (par->codec_tag) {
        case fourcc('a', 'p', 'c', 'o'):
        case fourcc('a', 'p', 'c', 's'):
        case fourcc('a', 'p', 'c', 'n'):
        case fourcc('a', 'p', 'c', 'h'):
        case fourcc('a', 'p', '4', 'h'):
        case fourcc('a', 'p', '4', 'x'):
            return par->codec_tag;
        default:
            break;
    }
    switch (par->profile) {
        case FF_PROFILE_PRORES_PROXY:
            return fourcc('a', 'p', 'c', 'o');
        case FF_PROFILE_PRORES_LT:
            return fourcc('a', 'p', 'c', 's');
        case FF_PROFILE_PRORES_STANDARD:
            return fourcc('a', 'p', 'c', 'n');
        case FF_PROFILE_PRORES_4444:
            return fourcc('a', 'p', '4', 'h');
        case FF_PROFILE_PRORES_XQ:
            return fourcc('a', 'p', '4', 'x');
        default:
            return fourcc('a', 'p', 'c', 'h');
    }
}

// The file's own tag comes first, and a lookup by codec is made only when that tag is 0. `tables`
// must end with a null pointer, which is where the library stops searching.
std::optional<uint32_t> file_tag(const AVCodecParameters* par, const AVCodecTag* const* tables) {
    if (par->codec_tag != 0) {
        return par->codec_tag;
    }
    unsigned tag = av_codec_get_tag(tables, par->codec_id);
    if (tag != 0) {
        return tag;
    }
    return std::nullopt;
}

std::optional<uint32_t> video_subtype(const AVCodecParameters* par) {
    switch (par->codec_id) {
        case AV_CODEC_ID_H264:
            return fourcc('H', '2', '6', '4');
        case AV_CODEC_ID_HEVC:
            return fourcc('H', 'E', 'V', 'C');
        case AV_CODEC_ID_PRORES:
            return prores_subtype(par);
        case AV_CODEC_ID_AV1:
            return fourcc('A', 'V', '0', '1');
        case AV_CODEC_ID_VP8:
            return fourcc('V', 'P', '8', '0');
        case AV_CODEC_ID_VP9:
            return fourcc('V', 'P', '9', '0');
        case AV_CODEC_ID_MJPEG:
            return fourcc('M', 'J', 'P', 'G');
        case AV_CODEC_ID_MPEG4:
            return fourcc('M', 'P', '4', 'V');
        case AV_CODEC_ID_MPEG2VIDEO:
            return kMpeg2Video;
        default: {
            // The RIFF table is searched before the QuickTime one, so a codec listed in both gets
            // its RIFF tag.
            const AVCodecTag* tables[] = {avformat_get_riff_video_tags(), avformat_get_mov_video_tags(),
                                          nullptr};
            return file_tag(par, tables);
        }
    }
}

// The integer PCM layouts listed share one tag whatever their width, signedness or byte order, and
// the float ones another; describe states the width separately as bits_per_sample.
std::optional<uint32_t> sound_subtype(const AVCodecParameters* par) {
    switch (par->codec_id) {
        case AV_CODEC_ID_PCM_U8:
        case AV_CODEC_ID_PCM_S8:
        case AV_CODEC_ID_PCM_S16LE:
        case AV_CODEC_ID_PCM_S16BE:
        case AV_CODEC_ID_PCM_S24LE:
        case AV_CODEC_ID_PCM_S24BE:
        case AV_CODEC_ID_PCM_S32LE:
        case AV_CODEC_ID_PCM_S32BE:
            return kTagPcm;
        case AV_CODEC_ID_PCM_F32LE:
        case AV_CODEC_ID_PCM_F32BE:
        case AV_CODEC_ID_PCM_F64LE:
        case AV_CODEC_ID_PCM_F64BE:
            return kTagFloat;
        case AV_CODEC_ID_MP3:
            return kTagMp3;
        case AV_CODEC_ID_AAC:
            return kTagAac;
        case AV_CODEC_ID_AC3:
            return kTagAc3;
        case AV_CODEC_ID_EAC3:
            return kTagEac3;
        case AV_CODEC_ID_ALAC:
            return kTagAlac;
        case AV_CODEC_ID_OPUS:
            return kTagOpus;
        case AV_CODEC_ID_FLAC:
            return kTagFlac;
        default: {
            // The reverse of file_tag's order: the codec's wave format tag is preferred, and the
            // file's own tag serves only when the table has none.
            const AVCodecTag* tables[] = {avformat_get_riff_audio_tags(), nullptr};
            unsigned tag = av_codec_get_tag(tables, par->codec_id);
            if (tag != 0) {
                return tag;
            }
            return par->codec_tag != 0 ? std::optional<uint32_t>(par->codec_tag) : std::nullopt;
        }
    }
}

// Zero is kept as a stated value, which matters for the matrix, where AVCOL_SPC_RGB is 0. Only the
// given constant and negative numbers count as absent.
std::optional<uint32_t> code_point(int value, int unspecified) {
    if (value == unspecified || value < 0) {
        return std::nullopt;
    }
    return static_cast<uint32_t>(value);
}

// Formats that differ from their plain YUV twin only in stating full range; the range travels in
// the stream's description instead, so that samples pass through unchanged.
AVPixelFormat without_range_alias(AVPixelFormat format) {
    switch (format) {
        case AV_PIX_FMT_YUVJ420P:
            return AV_PIX_FMT_YUV420P;
        case AV_PIX_FMT_YUVJ422P:
            return AV_PIX_FMT_YUV422P;
        case AV_PIX_FMT_YUVJ444P:
            return AV_PIX_FMT_YUV444P;
        case AV_PIX_FMT_YUVJ440P:
            return AV_PIX_FMT_YUV440P;
        case AV_PIX_FMT_YUVJ411P:
            return AV_PIX_FMT_YUV411P;
        default:
            return format;
    }
}

// Takes an int because the stream parameters store the format as one, with -1 for unknown, which
// falls to the default. The list has to match without_range_alias: a format replaced there but
// missing here would lose its full range.
bool is_full_range_alias(int format) {
    switch (format) {
        case AV_PIX_FMT_YUVJ420P:
        case AV_PIX_FMT_YUVJ422P:
        case AV_PIX_FMT_YUVJ444P:
        case AV_PIX_FMT_YUVJ440P:
        case AV_PIX_FMT_YUVJ411P:
            return true;
        default:
            return false;
    }
}

std::optional<uint32_t> rotation_of(const AVStream* stream) {
    const uint8_t* matrix = av_stream_get_side_data(stream, AV_PKT_DATA_DISPLAYMATRIX, nullptr);
    if (!matrix) {
        return std::nullopt;
    }
    double degrees = av_display_rotation_get(reinterpret_cast<const int32_t*>(matrix));
    // The library answers NaN for a singular matrix, and rounding that would give a meaningless
    // angle.
    if (!std::isfinite(degrees)) {
        return std::nullopt;
    }
    // The matrix turns counter-clockwise; the stated rotation is clockwise.
    long turned = std::lround(-degrees);
    // A matrix turning 90 degrees counter-clockwise gives -90 here, and then 270. The remainder
    // keeps the sign of its left operand, hence the correction below.
    turned %= 360;
    if (turned < 0) {
        turned += 360;
    }
    return static_cast<uint32_t>(turned);
}

// Works from the stream's parameters alone, without a decoder, so native_type can answer before an
// output is set. Sizes, rates and counts that are not positive stay absent instead of being cast
// to large unsigned numbers.
MediaType describe(const AVStream* stream) {
    const AVCodecParameters* par = stream->codecpar;
    MediaType type;
    type.major = major_of(stream);
    if (type.major == MajorType::Video) {
        type.subtype = video_subtype(par);
        if (par->width > 0 && par->height > 0) {
            type.width = static_cast<uint32_t>(par->width);
            type.height = static_cast<uint32_t>(par->height);
        }
        // The average rate is preferred, with r_frame_rate as the fallback when it is unset. Both
        // parts are checked again afterwards, since the fallback may be unset too.
        AVRational rate = stream->avg_frame_rate;
        if (rate.num <= 0 || rate.den <= 0) {
            rate = stream->r_frame_rate;
        }
        if (rate.num > 0 && rate.den > 0) {
            type.frame_rate = Ratio{static_cast<uint32_t>(rate.num), static_cast<uint32_t>(rate.den)};
        }
        // The stream's aspect, which comes from the container, goes before the one in the codec
        // parameters.
        AVRational aspect = stream->sample_aspect_ratio;
        if (aspect.num <= 0 || aspect.den <= 0) {
            aspect = par->sample_aspect_ratio;
        }
        if (aspect.num > 0 && aspect.den > 0) {
            type.pixel_aspect = Ratio{static_cast<uint32_t>(aspect.num), static_cast<uint32_t>(aspect.den)};
        }
        type.rotation = rotation_of(stream);
        type.primaries = code_point(par->color_primaries, AVCOL_PRI_UNSPECIFIED);
        type.transfer = code_point(par->color_trc, AVCOL_TRC_UNSPECIFIED);
        type.matrix = code_point(par->color_space, AVCOL_SPC_UNSPECIFIED);
        // An alias format counts as full range even when the range field is unset, since
        // convert_picture later hands the converter the plain format. With neither sign of a range
        // the attribute stays absent.
        if (par->color_range == AVCOL_RANGE_JPEG || is_full_range_alias(par->format)) {
            type.full_range = true;
        } else if (par->color_range == AVCOL_RANGE_MPEG) {
            type.full_range = false;
        }
    } else if (type.major == MajorType::Audio) {
        type.subtype = sound_subtype(par);
        if (par->ch_layout.nb_channels > 0) {
            type.channels = static_cast<uint32_t>(par->ch_layout.nb_channels);
        }
        if (par->sample_rate > 0) {
            type.sample_rate = static_cast<uint32_t>(par->sample_rate);
        }
        // An absent subtype compares unequal to both tags. The stored width is preferred, and the
        // count of significant bits serves only when it is unknown.
        if (type.subtype == kTagPcm || type.subtype == kTagFloat) {
            int bits = par->bits_per_coded_sample > 0 ? par->bits_per_coded_sample : par->bits_per_raw_sample;
            if (bits > 0) {
                type.bits_per_sample = static_cast<uint32_t>(bits);
            }
        }
    }
    return type;
}

// The converter's coefficients for a matrix code point; unspecified ones by the picture height,
// the way the decoders resolve them.
int swscale_colourspace(std::optional<uint32_t> matrix, uint32_t height) {
    // With no matrix stated the height decides: 576 rows give BT.601, 720 rows BT.709.
    // convert_picture calls this for RGB pictures only; YUV ones keep the matrix they were coded
    // with.
    switch (matrix.value_or(AVCOL_SPC_UNSPECIFIED)) {
        case AVCOL_SPC_RGB:  // read back as BT.709
        case AVCOL_SPC_BT709:
            return SWS_CS_ITU709;
        case AVCOL_SPC_BT470BG:
        case AVCOL_SPC_SMPTE170M:
            return SWS_CS_ITU601;
        case AVCOL_SPC_BT2020_NCL:
        case AVCOL_SPC_BT2020_CL:
            return SWS_CS_BT2020;
        default:
            return height < 720 ? SWS_CS_ITU601 : SWS_CS_ITU709;
    }
}

// The library's free functions for codec contexts, frames, packets and resamplers take the address
// of a pointer so as to null it. The parameter copy serves for that, and the owning unique_ptr
// needs no nulling. The scaler's function takes the pointer itself.
struct CodecDeleter {
    void operator()(AVCodecContext* c) const { avcodec_free_context(&c); }
};
struct FrameDeleter {
    void operator()(AVFrame* f) const { av_frame_free(&f); }
};
struct PacketDeleter {
    void operator()(AVPacket* p) const { av_packet_free(&p); }
};
struct SwsDeleter {
    void operator()(SwsContext* s) const { sws_freeContext(s); }
};
struct SwrDeleter {
    void operator()(SwrContext* s) const { swr_free(&s); }
};

// Serves one stream at a time: decoded_stream_ names the one that decoder_ was opened for, and
// reads of another are refused. The output settings, the end flags and the seek check all refer to
// that stream, so whatever replaces or repositions the decoder has to bring them into step.
class FfmpegReader final : public SourceReader {
  public:
    FfmpegReader(std::unique_ptr<Demuxer> demuxer, PlaneStorage plane_storage, unsigned video_threads)
        : demuxer_(std::move(demuxer)),
          plane_storage_(std::move(plane_storage)),
          wanted_threads_(video_threads),
          threads_(video_threads) {
        // Only a positive start time becomes an offset. move_to relies on this: with start_offset_
        // never negative, subtracting it from the largest int64_t cannot overflow.
        AVFormatContext* context = demuxer_->context();
        if (context->start_time != AV_NOPTS_VALUE && context->start_time > 0) {
            start_offset_ = av_rescale_q(context->start_time, AV_TIME_BASE_Q, kTickBase);
        }
        packet_.reset(av_packet_alloc());
        frame_.reset(av_frame_alloc());
    }

    // The container's duration is in the library's AV_TIME_BASE units; an unknown or negative one
    // is reported as absent.
    std::optional<uint64_t> duration() const override {
        int64_t value = demuxer_->context()->duration;
        if (value == AV_NOPTS_VALUE || value < 0) {
            return std::nullopt;
        }
        return static_cast<uint64_t>(av_rescale_q(value, AV_TIME_BASE_Q, kTickBase));
    }

    uint32_t stream_count() const override { return demuxer_->context()->nb_streams; }

    std::expected<MediaType, ReaderError> native_type(uint32_t stream) const override {
        auto index = resolve(stream);
        if (!index) {
            return std::unexpected(index.error());
        }
        return describe(demuxer_->context()->streams[*index]);
    }

    std::expected<void, ReaderError> select_only(uint32_t stream) override {
        auto index = resolve(stream);
        if (!index) {
            return std::unexpected(index.error());
        }
        AVFormatContext* context = demuxer_->context();
        // Discarding lets the demuxer skip the other streams' packets. read_sample compares the
        // stream index as well, because a caller may set an output without selecting a stream.
        for (unsigned i = 0; i < context->nb_streams; ++i) {
            context->streams[i]->discard = i == *index ? AVDISCARD_DEFAULT : AVDISCARD_ALL;
        }
        // A decoder already serving the chosen stream is kept with its output. Otherwise it goes,
        // and read_sample answers "the stream has no output" until one is set again.
        if (decoder_ && *index != decoded_stream_) {
            decoder_.reset();
        }
        return {};
    }

    std::expected<void, ReaderError> set_picture_output(uint32_t stream, PictureLayout layout) override {
        auto index = resolve(stream);
        if (!index) {
            return std::unexpected(index.error());
        }
        const AVStream* st = demuxer_->context()->streams[*index];
        if (major_of(st) != MajorType::Video) {
            return std::unexpected(
                simple_error(ReaderError::Kind::NoDecoder, "the stream is not a video stream"));
        }
        if (st->codecpar->width <= 0 || st->codecpar->height <= 0) {
            return std::unexpected(
                simple_error(ReaderError::Kind::NoDecoder, "the stream has no frame size"));
        }
        // Opened before an output field is written, so a failed call leaves the earlier decoder
        // and its settings as they were.
        auto opened = open_decoder(*index);
        if (!opened) {
            return opened;
        }
        // The declared size is the output size from here on; a frame that decodes to another size
        // is scaled to it in convert_picture.
        output_width_ = static_cast<uint32_t>(st->codecpar->width);
        output_height_ = static_cast<uint32_t>(st->codecpar->height);
        MediaType type = describe(st);
        output_matrix_ = type.matrix;
        // An unstated range is treated as limited. This value only affects RGB pictures, whose
        // conversion to YUV has to pick a range.
        output_full_range_ = type.full_range.value_or(false);
        output_layout_ = layout;
        return {};
    }

    std::expected<void, ReaderError> set_sound_output(uint32_t stream, uint32_t channels,
                                                      uint32_t sample_rate) override {
        auto index = resolve(stream);
        if (!index) {
            return std::unexpected(index.error());
        }
        const AVStream* st = demuxer_->context()->streams[*index];
        if (major_of(st) != MajorType::Audio) {
            return std::unexpected(
                simple_error(ReaderError::Kind::NoDecoder, "the stream is not a sound stream"));
        }
        // The rate is later passed to the resampler as an int, so larger values are refused here,
        // as are zeros and more than 64 channels.
        if (channels == 0 || channels > 64 || sample_rate == 0 ||
            sample_rate > static_cast<uint32_t>(std::numeric_limits<int>::max())) {
            return std::unexpected(
                simple_error(ReaderError::Kind::NoDecoder, "the sound output cannot be made"));
        }
        auto opened = open_decoder(*index);
        if (!opened) {
            return opened;
        }
        output_channels_ = channels;
        output_rate_ = sample_rate;
        // The resampler was built for the old channel count and rate; the next frame builds one
        // for the new ones.
        resampler_.reset();
        return {};
    }

    // Moves to a key frame at or before `position`, in ticks from the start of the content, where
    // the container can find one. Reading then resumes at that key frame, so the first samples may
    // lie before the position asked for.
    std::expected<void, ReaderError> seek(int64_t position) override {
        if (decoder_ && is_video_decoder() && wanted_threads_ != threads_) {
            // A seek starts the decoder afresh anyway: it changes here at no cost.
            drop_switch_packet();
            // The packet held for a thread switch belongs to the old position, so it is dropped
            // first; fed to the new decoder it would yield a picture from there.
            if (auto reopened = open_decoder(decoded_stream_); !reopened) {
                return reopened;
            }
        }
        auto moved = move_to(position);
        if (!moved) {
            return moved;
        }
        // Kept for landed_too_late, which compares the first frame with the position asked for.
        // The step back starts again at one second for each seek.
        seek_target_ = position;
        seek_backoff_ = kTicksPerSecond;
        // At the start there is nothing earlier to retry from, so the first frame is taken as it
        // comes.
        check_first_frame_ = position > 0;
        return {};
    }

    // Loops until there is a sample, an end or an error. Each pass first asks the decoder for a
    // frame; only when it wants input is a packet read. That order matters, because one packet may
    // yield several frames or none, and a decoder with frames waiting may refuse more input.
    std::expected<Sample, ReaderError> read_sample(uint32_t stream) override {
        auto index = resolve(stream);
        if (!index) {
            return std::unexpected(index.error());
        }
        if (!decoder_ || *index != decoded_stream_) {
            return std::unexpected(simple_error(ReaderError::Kind::NoDecoder, "the stream has no output"));
        }
        Sample sample;
        // The end is remembered, so further reads repeat it without touching the decoder until a
        // seek or a new output clears the flag.
        if (ended_) {
            sample.end_of_stream = true;
            return sample;
        }
        AVFormatContext* context = demuxer_->context();
        for (;;) {
            // Tested on every pass, as decoding from packets already buffered may go on for long
            // without the library waiting on the file.
            if (demuxer_->interrupt().fired()) {
                return std::unexpected(library_error(AVERROR_EXIT, demuxer_->interrupt()));
            }
            // Frames have run out, but a rate converter may still hold sound. That goes out first
            // as a sample of its own; the next call finds no resampler and reports the end.
            if (decoder_ended_) {
                if (auto tail = drain_resampler()) {
                    return std::move(*tail);
                }
                ended_ = true;
                sample.end_of_stream = true;
                return sample;
            }
            int rc = avcodec_receive_frame(decoder_.get(), frame_.get());
            if (rc == 0) {
                damaged_in_row_ = 0;
                // A true answer means the reader has already been moved further back, so this
                // frame is dropped and decoding starts over. An absent one means that move failed.
                auto too_late = landed_too_late();
                if (!too_late || *too_late) {
                    av_frame_unref(frame_.get());
                    if (!too_late) {
                        return std::unexpected(too_late.error());
                    }
                    continue;
                }
                auto made = convert_frame();
                av_frame_unref(frame_.get());
                return made;
            }
            // Draining for a thread switch ends with the same code as the end of the stream, and
            // switching_ tells the two apart. This test must therefore precede the plain
            // end-of-file one, or a change of thread count would end the stream.
            if (rc == AVERROR_EOF && switching_) {
                // The pictures before the key frame are out: the decoder of the new thread count
                // starts at it.
                switching_ = false;
                if (auto reopened = open_decoder(decoded_stream_); !reopened) {
                    av_packet_unref(switch_packet_.get());
                    return std::unexpected(reopened.error());
                }
                // The key frame that waited goes in as the new decoder's first packet, before
                // another is read, so no picture is lost or repeated at the switch.
                rc = avcodec_send_packet(decoder_.get(), switch_packet_.get());
                av_packet_unref(switch_packet_.get());
                if (rc < 0 && rc != AVERROR(EAGAIN)) {
                    if (auto failed = note_decoder_error(rc)) {
                        return std::move(*failed);
                    }
                }
                continue;
            }
            if (rc == AVERROR_EOF) {
                decoder_ended_ = true;
                continue;
            }
            if (rc != AVERROR(EAGAIN)) {
                if (auto failed = note_decoder_error(rc)) {
                    return std::move(*failed);
                }
                continue;
            }
            if (demux_ended_) {
                // The flush was sent and the decoder still asks for input: nothing more comes.
                decoder_ended_ = true;
                continue;
            }
            rc = av_read_frame(context, packet_.get());
            // An error with the input already at its end, as a truncated file can give, counts as
            // the end, so that the frames still in the decoder come out. An interrupted read is
            // kept apart and stays an error.
            if (rc == AVERROR_EOF ||
                (rc < 0 && context->pb && avio_feof(context->pb) && rc != AVERROR_EXIT)) {
                demux_ended_ = true;
                // A null packet starts draining: the decoder hands out its delayed frames and then
                // reports its end.
                avcodec_send_packet(decoder_.get(), nullptr);
                continue;
            }
            if (rc < 0) {
                return std::unexpected(library_error(rc, demuxer_->interrupt()));
            }
            if (packet_->stream_index != static_cast<int>(decoded_stream_)) {
                av_packet_unref(packet_.get());
                continue;
            }
            // The switch waits for a key frame because the new decoder starts without reference
            // pictures; a packet that depends on earlier ones could not be decoded there. Sound
            // decoders never switch.
            if (wanted_threads_ != threads_ && (packet_->flags & AV_PKT_FLAG_KEY) != 0 && is_video_decoder()) {
                // Drained first, so the pictures still inside come out in order before it.
                if (!switch_packet_) {
                    switch_packet_.reset(av_packet_alloc());
                }
                // If the packet could not be allocated, this key frame goes to the present
                // decoder, and the next one tries the switch again.
                if (switch_packet_) {
                    // The move leaves packet_ blank and ready for the next read, so no unref is
                    // needed on this path.
                    av_packet_move_ref(switch_packet_.get(), packet_.get());
                    switching_ = true;
                    avcodec_send_packet(decoder_.get(), nullptr);
                    continue;
                }
            }
            rc = avcodec_send_packet(decoder_.get(), packet_.get());
            // The decoder keeps its own reference to the data, so ours is released whether or not
            // the packet was accepted.
            av_packet_unref(packet_.get());
            if (rc < 0 && rc != AVERROR(EAGAIN)) {
                if (auto failed = note_decoder_error(rc)) {
                    return std::move(*failed);
                }
            }
        }
    }

  private:
    bool is_video_decoder() const {
        return demuxer_->context()->streams[decoded_stream_]->codecpar->codec_type == AVMEDIA_TYPE_VIDEO;
    }

    void drop_switch_packet() {
        if (switching_) {
            av_packet_unref(switch_packet_.get());
            switching_ = false;
        }
    }

    // Moves the demuxer and then clears what was buffered from the old position. The seek
    // functions share it: seek calls it once, landed_too_late as often as it has to step back. The
    // flags and decoder are touched only after the move succeeded.
    std::expected<void, ReaderError> move_to(int64_t position) {
        AVFormatContext* context = demuxer_->context();
        // Stream timestamps include the container's start time, so it is added back here. A
        // position too close to the top of the range for that is used unshifted instead of
        // overflowing.
        int64_t target = position > std::numeric_limits<int64_t>::max() - start_offset_
                             ? position
                             : position + start_offset_;
        int stream = -1;
        AVRational base = AV_TIME_BASE_Q;
        // With a decoder the seek goes by its stream and in that stream's time base; without one,
        // stream -1 lets the library choose and takes AV_TIME_BASE units.
        if (decoder_) {
            stream = static_cast<int>(decoded_stream_);
            base = context->streams[decoded_stream_]->time_base;
        }
        // Rounded down, so the converted time never lies after the one asked for. The pass flag
        // keeps the extreme values of int64_t as they are.
        int64_t ts = av_rescale_q_rnd(target, kTickBase, base,
                                      static_cast<AVRounding>(AV_ROUND_DOWN | AV_ROUND_PASS_MINMAX));
        // Program and transport streams have no index: a time seek lands on a later key frame,
        // and one without timestamps cannot seek by time at all. The start is found by bytes,
        // and where time fails, reading goes on from the start.
        const bool by_bytes = !(context->iformat->flags & AVFMT_NO_BYTE_SEEK);
        const bool unindexed = (context->iformat->flags & AVFMT_TS_DISCONT) != 0;
        int rc = -1;
        if (by_bytes && unindexed && position <= 0) {
            rc = av_seek_frame(context, -1, 0, AVSEEK_FLAG_BYTE);
        } else {
            // The allowed range ends at the target itself, which asks for a point at or before it.
            // When the container cannot do that, the older backward seek is tried, and then byte
            // 0.
            rc = avformat_seek_file(context, stream, std::numeric_limits<int64_t>::min(), ts, ts, 0);
            if (rc < 0) {
                rc = av_seek_frame(context, stream, ts, AVSEEK_FLAG_BACKWARD);
            }
            if (rc < 0 && by_bytes) {
                rc = av_seek_frame(context, -1, 0, AVSEEK_FLAG_BYTE);
            }
        }
        if (rc < 0) {
            return std::unexpected(library_error(rc, demuxer_->interrupt()));
        }
        if (switching_) {
            // The drain under way is given up: the decoder is flushed, not reopened.
            drop_switch_packet();
        }
        // Flushing drops the frames and references of the old position, and also ends a drain,
        // after which the decoder would otherwise accept no packets.
        if (decoder_) {
            avcodec_flush_buffers(decoder_.get());
        }
        // Sound held from before the seek must not run into what follows; the next frame builds a
        // new resampler.
        resampler_.reset();
        demux_ended_ = false;
        decoder_ended_ = false;
        ended_ = false;
        damaged_in_row_ = 0;
        return {};
    }

    // Containers without an index (MPEG-TS, raw streams) may land after the last key frame before
    // the target, so the decoder starts later than asked: move back further until the first
    // frame comes at or before the target, or the start of the file is reached.
    std::expected<bool, ReaderError> landed_too_late() {
        // Cleared once a frame has been accepted, so the check costs nothing for the rest of the
        // stream.
        if (!check_first_frame_) {
            return false;
        }
        const AVStream* st = demuxer_->context()->streams[decoded_stream_];
        auto time = ticks(frame_->best_effort_timestamp, st->time_base);
        // The frame's time has the start offset removed, which puts it on the same scale as the
        // target. A frame without a time cannot be judged and is accepted.
        if (!time || *time <= seek_target_) {
            check_first_frame_ = false;
            return false;
        }
        // The step is taken from the original target, not from the last attempt. With the target
        // at 5 seconds, the steps of 1, 2, 4 and 8 seconds try 4, 3, 1 and then 0.
        int64_t earlier = seek_target_ > seek_backoff_ ? seek_target_ - seek_backoff_ : 0;
        seek_backoff_ =
            seek_backoff_ > std::numeric_limits<int64_t>::max() / 2 ? seek_backoff_ : 2 * seek_backoff_;
        auto moved = move_to(earlier);
        if (!moved) {
            return std::unexpected(moved.error());
        }
        // Having gone back to 0 the reader takes what it finds; otherwise a file whose first frame
        // lies after the target would loop for ever.
        check_first_frame_ = earlier > 0;
        return true;
    }

    // Only records the wish. The change is made at the next key frame read or the next seek, so
    // video_threads may report the old count for a while.
    void set_video_threads(unsigned threads) override { wanted_threads_ = threads; }
    unsigned video_threads() const override { return threads_; }

    std::expected<unsigned, ReaderError> resolve(uint32_t stream) const {
        AVFormatContext* context = demuxer_->context();
        // The two special stream numbers are handled before the range check, which is meant for
        // plain indices. They stand for the first stream whose major type matches, which leaves
        // cover art out.
        if (stream == kFirstVideoStream || stream == kFirstAudioStream) {
            MajorType wanted = stream == kFirstVideoStream ? MajorType::Video : MajorType::Audio;
            for (unsigned i = 0; i < context->nb_streams; ++i) {
                if (major_of(context->streams[i]) == wanted) {
                    return i;
                }
            }
            return std::unexpected(simple_error(ReaderError::Kind::NoStream,
                                                wanted == MajorType::Video ? "the file has no video stream"
                                                                           : "the file has no sound stream"));
        }
        if (stream >= context->nb_streams) {
            return std::unexpected(simple_error(ReaderError::Kind::NoStream, "no such stream"));
        }
        return stream;
    }

    // Builds the decoder in a local variable and installs it only once it is open, so a failure
    // leaves the present one in place. The end flags and the damage count start afresh with it;
    // the demuxer's position is not changed.
    std::expected<void, ReaderError> open_decoder(unsigned index) {
        AVStream* st = demuxer_->context()->streams[index];
        const AVCodec* codec = avcodec_find_decoder(st->codecpar->codec_id);
        if (!codec) {
            return std::unexpected(simple_error(ReaderError::Kind::NoDecoder, "no decoder for the coding"));
        }
        std::unique_ptr<AVCodecContext, CodecDeleter> decoder(avcodec_alloc_context3(codec));
        if (!decoder) {
            return std::unexpected(library_error(AVERROR(ENOMEM), demuxer_->interrupt()));
        }
        int rc = avcodec_parameters_to_context(decoder.get(), st->codecpar);
        if (rc < 0) {
            return std::unexpected(library_error(rc, demuxer_->interrupt()));
        }
        // Gives the decoder the unit of the packet timestamps it receives.
        decoder->pkt_timebase = st->time_base;
        if (st->codecpar->codec_type == AVMEDIA_TYPE_VIDEO) {
            // 0 lets the decoder choose frame and slice threads by the cores it finds.
            decoder->thread_count = static_cast<int>(std::min(wanted_threads_, 64u));
            // One thread needs no threading method. For other counts, 0 included, both kinds are
            // allowed and the decoder uses what it supports.
            decoder->thread_type = wanted_threads_ == 1 ? 0 : FF_THREAD_FRAME | FF_THREAD_SLICE;
        } else {
            decoder->thread_count = 1;
        }
        rc = avcodec_open2(decoder.get(), codec, nullptr);
        if (rc < 0) {
            ReaderError error = library_error(rc, demuxer_->interrupt());
            // A decoder that will not open is reported as missing, with the library's text kept.
            // An interrupt keeps its own kind, so that callers can tell giving up from an
            // unsupported file.
            if (error.kind == ReaderError::Kind::System) {
                error.kind = ReaderError::Kind::NoDecoder;
            }
            return std::unexpected(error);
        }
        decoder_ = std::move(decoder);
        if (st->codecpar->codec_type == AVMEDIA_TYPE_VIDEO) {
            // Marks a pending thread change as done. Opening a sound decoder leaves it alone, as
            // wanted_threads_ is not applied there.
            threads_ = wanted_threads_;
        }
        decoded_stream_ = index;
        ended_ = false;
        demux_ended_ = false;
        decoder_ended_ = false;
        damaged_in_row_ = 0;
        return {};
    }

    // A damaged packet is skipped, as system decoders conceal it; a long run of them, or any
    // other failure, ends the stream with the decoder's failure.
    std::optional<Sample> note_decoder_error(int rc) {
        // With the limit at 64, that many damaged packets in a row are skipped and the next one
        // fails. A decoded frame, a seek or a new decoder sets the count back to 0. Errors of
        // other kinds fail at once.
        if (rc == AVERROR_INVALIDDATA && ++damaged_in_row_ <= kMaxDamagedInRow) {
            return std::nullopt;
        }
        Sample failed;
        failed.decoder_failed = true;
        return failed;
    }

    // Converts a stream time to ticks from the start of the content, the inverse of the shift in
    // move_to. A missing timestamp or an unusable time base gives no value instead of a wrong one.
    std::optional<int64_t> ticks(int64_t value, AVRational base) const {
        if (value == AV_NOPTS_VALUE || base.num <= 0 || base.den <= 0) {
            return std::nullopt;
        }
        int64_t t = av_rescale_q_rnd(value, base, kTickBase,
                                     static_cast<AVRounding>(AV_ROUND_NEAR_INF | AV_ROUND_PASS_MINMAX));
        // The extreme values come through the rescale unchanged, and subtracting the offset from
        // the lowest would overflow.
        if (t == std::numeric_limits<int64_t>::min() || t == std::numeric_limits<int64_t>::max()) {
            return t;
        }
        return t - start_offset_;
    }

    std::expected<Sample, ReaderError> convert_frame() {
        const AVStream* st = demuxer_->context()->streams[decoded_stream_];
        Sample sample;
        sample.timestamp = ticks(frame_->best_effort_timestamp, st->time_base);
        // The length of one step of the stream's timestamps, rounded up and never below 1: a
        // stream whose time base is finer than a tick reports 1.
        if (st->time_base.num > 0 && st->time_base.den > 0)
            sample.time_unit = std::max<int64_t>(
                1, av_rescale_q_rnd(1, st->time_base, kTickBase,
                                    static_cast<AVRounding>(AV_ROUND_UP | AV_ROUND_PASS_MINMAX)));
        if (st->codecpar->codec_type == AVMEDIA_TYPE_VIDEO) {
            // A duration that the frame does not carry is not filled in from the frame rate.
            if (frame_->pkt_duration > 0) {
                sample.duration =
                    av_rescale_q_rnd(frame_->pkt_duration, st->time_base, kTickBase,
                                     static_cast<AVRounding>(AV_ROUND_NEAR_INF | AV_ROUND_PASS_MINMAX));
            }
            auto picture = convert_picture();
            if (!picture) {
                return std::unexpected(picture.error());
            }
            sample.picture = std::move(*picture);
            return sample;
        }
        if (frame_->sample_rate > 0) {
            // Counted at the decoded rate, not the output rate: 1024 samples at 48000 per second
            // last 1024/48000 of a second whatever the resampler makes of them.
            sample.duration = av_rescale(frame_->nb_samples, kTicksPerSecond, frame_->sample_rate);
        }
        auto sound = convert_sound(frame_->extended_data, frame_->nb_samples);
        if (!sound) {
            return std::unexpected(sound.error());
        }
        sample.sound = std::move(*sound);
        return sample;
    }

    // Copies the decoder's planes when the layout allows it and otherwise converts to NV12 at the
    // output size. Both ways take their memory from plane().
    std::expected<NativePicture, ReaderError> convert_picture() {
        // Given a full-range alias, the converter would treat the source as full range and squeeze
        // it into the limited range of the target.
        auto source_format = without_range_alias(static_cast<AVPixelFormat>(frame_->format));
        const AVPixFmtDescriptor* desc = av_pix_fmt_desc_get(source_format);
        if (!desc || frame_->width <= 0 || frame_->height <= 0) {
            return std::unexpected(
                simple_error(ReaderError::Kind::System, "the decoder gave an unknown picture"));
        }
        if (auto copied = copy_decoder_420(source_format)) {
            return std::move(*copied);
        }
        // Ownership is released into the call because the library frees the old context when the
        // size or format has changed and returns a new one. Keeping the pointer here as well would
        // free it twice.
        scaler_.reset(sws_getCachedContext(scaler_.release(), frame_->width, frame_->height, source_format,
                                           static_cast<int>(output_width_), static_cast<int>(output_height_),
                                           AV_PIX_FMT_NV12, SWS_BILINEAR, nullptr, nullptr, nullptr));
        if (!scaler_) {
            return std::unexpected(library_error(AVERROR(EINVAL), demuxer_->interrupt()));
        }
        // The colour details are set for every picture, since the call above may have returned a
        // fresh context.
        if (desc->flags & AV_PIX_FMT_FLAG_RGB) {
            // Pictures that were never YUV are made NV12 with the matrix and range that their
            // description resolves to, so that the way back gives the same colours.
            const int* table = sws_getCoefficients(swscale_colourspace(output_matrix_, output_height_));
            sws_setColorspaceDetails(scaler_.get(), table, 1, table, output_full_range_ ? 1 : 0, 0, 1 << 16,
                                     1 << 16);
        } else {
            // The same table and range on both sides leave nothing to convert, so YUV samples keep
            // their matrix and range whichever table is named.
            const int* table = sws_getCoefficients(SWS_CS_DEFAULT);
            sws_setColorspaceDetails(scaler_.get(), table, 0, table, 0, 0, 1 << 16, 1 << 16);
        }
        NativePicture picture;
        picture.width = output_width_;
        picture.height = output_height_;
        // Bytes, not samples: a width of 5 has 3 chroma pairs per row, hence 6 bytes.
        uint32_t chroma_width = 2 * ((output_width_ + 1) / 2);
        // Strides and a tail of padding that the converter's vector code may touch.
        picture.luma_stride = (output_width_ + 63) / 64 * 64;
        // Rounded up to a multiple of 64: 100 bytes become 128, and 128 stay 128.
        picture.chroma_stride = (chroma_width + 63) / 64 * 64;
        uint32_t chroma_rows = (output_height_ + 1) / 2;
        // The padding the converter leaves is set as fresh planes would hold it, so that every
        // byte is the same whichever storage the planes come from.
        picture.luma = plane(static_cast<size_t>(picture.luma_stride) * output_height_ + 64);
        picture.chroma = plane(static_cast<size_t>(picture.chroma_stride) * chroma_rows + 64);
        // Done before the conversion, which then writes the visible samples over the storage it
        // was given. The chroma padding takes 128, the neutral value.
        set_padding(picture.luma, picture.luma_stride, output_width_, output_height_, 0);
        set_padding(picture.chroma, picture.chroma_stride, chroma_width, chroma_rows, 128);
        uint8_t* planes[4] = {picture.luma.data(), picture.chroma.data(), nullptr, nullptr};
        int strides[4] = {static_cast<int>(picture.luma_stride), static_cast<int>(picture.chroma_stride), 0,
                          0};
        int rows =
            sws_scale(scaler_.get(), frame_->data, frame_->linesize, 0, frame_->height, planes, strides);
        // No rows written without an error code is still a failure, and gets a code of its own so
        // that the error is not built from 0.
        if (rows <= 0) {
            return std::unexpected(library_error(rows < 0 ? rows : AVERROR(EINVAL), demuxer_->interrupt()));
        }
        // Cuts the tail and the last row's padding. A plane of 100 by 50 with stride 128 is
        // allocated as 6464 bytes and ends as 128 * 49 + 100 = 6372, so a reader of the last row
        // must stop at its width.
        picture.luma.resize(static_cast<size_t>(picture.luma_stride) * (output_height_ - 1) + output_width_);
        picture.chroma.resize(static_cast<size_t>(picture.chroma_stride) * (chroma_rows - 1) + chroma_width);
        return picture;
    }

    // Storage for a plane of that many bytes, all of which the caller writes.
    std::vector<uint8_t> plane(size_t bytes) const {
        if (plane_storage_) {
            std::vector<uint8_t> kept = plane_storage_(bytes);
            // Storage of another size is dropped in favour of a fresh vector, as the callers
            // compute offsets from the size they asked for.
            if (kept.size() == bytes) {
                return kept;
            }
        }
        return std::vector<uint8_t>(bytes);
    }

    // The bytes of a plane past each row's `row_bytes` and past its last row set to `value`.
    static void set_padding(std::vector<uint8_t>& plane, size_t stride, size_t row_bytes, size_t rows,
                            uint8_t value) {
        if (stride > row_bytes) {
            for (size_t y = 0; y < rows; ++y) {
                std::memset(plane.data() + y * stride + row_bytes, value, stride - row_bytes);
            }
        }
        // Covers what lies after the last row, such as the 64 spare bytes; the vector must hold at
        // least rows * stride bytes.
        std::memset(plane.data() + rows * stride, value, plane.size() - rows * stride);
    }

    // The frame's own samples when the caller takes 4:2:0 as the decoder made it and the frame
    // has the output size: the same bytes the converter would give, without its pass.
    std::optional<NativePicture> copy_decoder_420(AVPixelFormat format) const {
        const bool planar = format == AV_PIX_FMT_YUV420P;
        // Other formats, such as 10-bit or 4:2:2 ones, and frames of another size give no value,
        // which sends convert_picture on to the converter.
        if (output_layout_ != PictureLayout::Decoder420 || (!planar && format != AV_PIX_FMT_NV12) ||
            frame_->width != static_cast<int>(output_width_) || frame_->height != static_cast<int>(output_height_)) {
            return std::nullopt;
        }
        const uint32_t chroma_rows = (output_height_ + 1) / 2;
        // A separate plane holds one byte per chroma sample, an interleaved one two: for a width
        // of 5 that is 3 or 6 bytes.
        const uint32_t chroma_width = planar ? (output_width_ + 1) / 2 : 2 * ((output_width_ + 1) / 2);
        // Line sizes may be negative for pictures stored bottom up; these fail the comparison too
        // and are left to the converter.
        if (frame_->linesize[0] < static_cast<int>(output_width_) ||
            frame_->linesize[1] < static_cast<int>(chroma_width) ||
            (planar && frame_->linesize[2] < static_cast<int>(chroma_width))) {
            return std::nullopt;
        }
        // Rows packed tight: the decoder's padding between them is never initialised.
        const auto copy_plane = [this](const uint8_t* data, int stride, uint32_t rows, uint32_t row_bytes) {
            // Every byte is overwritten by the rows that follow, so recycled storage needs no
            // clearing here.
            std::vector<uint8_t> copied = plane(static_cast<size_t>(rows) * row_bytes);
            for (uint32_t y = 0; y < rows; ++y) {
                std::memcpy(copied.data() + static_cast<size_t>(y) * row_bytes,
                            data + static_cast<ptrdiff_t>(y) * stride, row_bytes);
            }
            return copied;
        };
        NativePicture picture;
        picture.width = output_width_;
        picture.height = output_height_;
        picture.planar = planar;
        picture.luma_stride = output_width_;
        picture.chroma_stride = chroma_width;
        picture.luma = copy_plane(frame_->data[0], frame_->linesize[0], output_height_, output_width_);
        picture.chroma = copy_plane(frame_->data[1], frame_->linesize[1], chroma_rows, chroma_width);
        if (planar) {
            picture.cr = copy_plane(frame_->data[2], frame_->linesize[2], chroma_rows, chroma_width);
        }
        return picture;
    }

    // Builds the converter from the current frame's format to interleaved floats at the output
    // rate and channel count. Needs a frame with a positive sample rate, which convert_sound
    // checks first.
    std::expected<void, ReaderError> make_resampler() {
        AVChannelLayout in_layout{};
        // A frame may give a channel count without saying which channel is which; the library's
        // default layout for that count is assumed then.
        if (frame_->ch_layout.order != AV_CHANNEL_ORDER_UNSPEC && frame_->ch_layout.nb_channels > 0) {
            av_channel_layout_copy(&in_layout, &frame_->ch_layout);
        } else {
            av_channel_layout_default(&in_layout, std::max(1, frame_->ch_layout.nb_channels));
        }
        AVChannelLayout out_layout{};
        // With equal counts the input layout is kept, so channels pass through unmixed. A default
        // layout of the same size might name other speakers and bring in a remix.
        if (static_cast<uint32_t>(in_layout.nb_channels) == output_channels_) {
            av_channel_layout_copy(&out_layout, &in_layout);
        } else {
            av_channel_layout_default(&out_layout, static_cast<int>(output_channels_));
        }
        SwrContext* raw = nullptr;
        int rc = swr_alloc_set_opts2(&raw, &out_layout, AV_SAMPLE_FMT_FLT, static_cast<int>(output_rate_),
                                     &in_layout, static_cast<AVSampleFormat>(frame_->format),
                                     frame_->sample_rate, 0, nullptr);
        // The resampler holds its own copies of the layouts, so both are released here whether or
        // not the call succeeded.
        av_channel_layout_uninit(&in_layout);
        av_channel_layout_uninit(&out_layout);
        resampler_.reset(raw);
        if (rc >= 0) {
            rc = swr_init(resampler_.get());
        }
        if (rc < 0) {
            resampler_.reset();
            return std::unexpected(library_error(rc, demuxer_->interrupt()));
        }
        // Remembers what the converter was built for; convert_sound compares the next frames with
        // these three values.
        resampler_format_ = frame_->format;
        resampler_rate_ = frame_->sample_rate;
        resampler_channels_ = frame_->ch_layout.nb_channels;
        return {};
    }

    std::expected<std::vector<float>, ReaderError> convert_sound(uint8_t** data, int frames) {
        // Sound may change format, rate or channel count in mid-stream, and a converter set up for
        // the old form would misread the new samples.
        if (!resampler_ || resampler_format_ != frame_->format || resampler_rate_ != frame_->sample_rate ||
            resampler_channels_ != frame_->ch_layout.nb_channels) {
            // A frame that cannot be described to the resampler gives an empty sound sample and
            // not an error, so reading goes on.
            if (frame_->sample_rate <= 0 || frame_->ch_layout.nb_channels <= 0) {
                return std::vector<float>{};
            }
            auto made = make_resampler();
            if (!made) {
                return std::unexpected(made.error());
            }
        }
        return run_resampler(const_cast<const uint8_t**>(data), frames);
    }

    // Serves both ordinary frames and the final drain, where null data and 0 frames ask for what
    // is still held inside.
    std::expected<std::vector<float>, ReaderError> run_resampler(const uint8_t** data, int frames) {
        // An upper bound that includes samples held back earlier, so the output can be sized
        // before the real count is known.
        int room = swr_get_out_samples(resampler_.get(), frames);
        if (room < 0) {
            return std::unexpected(library_error(room, demuxer_->interrupt()));
        }
        // Room is counted in samples per channel, so it is multiplied by the channels: 1024 for
        // stereo need 2048 floats. The vector is cut to the count really made below.
        std::vector<float> out(static_cast<size_t>(room) * output_channels_);
        uint8_t* planes[1] = {reinterpret_cast<uint8_t*>(out.data())};
        int made = room == 0 && frames == 0 ? 0 : swr_convert(resampler_.get(), planes, room, data, frames);
        if (made < 0) {
            return std::unexpected(library_error(made, demuxer_->interrupt()));
        }
        out.resize(static_cast<size_t>(made) * output_channels_);
        return out;
    }

    // What a rate converter still holds at the end of the stream, as one last sample.
    std::optional<Sample> drain_resampler() {
        if (!resampler_) {
            return std::nullopt;
        }
        auto tail = run_resampler(nullptr, 0);
        // Released after one drain, which is what makes the next call report the end instead of
        // asking again.
        resampler_.reset();
        // An error at this point is treated like an empty tail, and the stream ends normally. The
        // sample made below carries sound only; its timestamp and duration are not set.
        if (!tail || tail->empty()) {
            return std::nullopt;
        }
        Sample sample;
        sample.sound = std::move(*tail);
        return sample;
    }

    // Declared first, so it is destroyed last, after the packets, the decoder and the converters.
    std::unique_ptr<Demuxer> demuxer_;
    PlaneStorage plane_storage_;
    int64_t start_offset_ = 0;
    std::unique_ptr<AVPacket, PacketDeleter> packet_;
    std::unique_ptr<AVFrame, FrameDeleter> frame_;
    std::unique_ptr<AVCodecContext, CodecDeleter> decoder_;
    // The video decoder's threads asked for and those it has; while the two differ, the next key
    // frame read waits in switch_packet_ while the decoder is drained.
    unsigned wanted_threads_ = 1;
    // Equal to wanted_threads_ at construction, so no switch is due until set_video_threads asks
    // for another count.
    unsigned threads_ = 1;
    std::unique_ptr<AVPacket, PacketDeleter> switch_packet_;
    bool switching_ = false;
    unsigned decoded_stream_ = 0;
    // The end is reached in three stages: no packets are left, the decoder has given its last
    // frame, the caller has been told. move_to and open_decoder clear all three together.
    bool demux_ended_ = false;
    bool decoder_ended_ = false;
    bool ended_ = false;
    int damaged_in_row_ = 0;
    int64_t seek_target_ = 0;
    int64_t seek_backoff_ = kTicksPerSecond;
    bool check_first_frame_ = false;

    uint32_t output_width_ = 0;
    uint32_t output_height_ = 0;
    // Optional, so that an unstated matrix can still be resolved by the picture height when an RGB
    // picture is converted.
    std::optional<uint32_t> output_matrix_;
    bool output_full_range_ = false;
    PictureLayout output_layout_ = PictureLayout::Nv12;
    std::unique_ptr<SwsContext, SwsDeleter> scaler_;

    uint32_t output_channels_ = 0;
    uint32_t output_rate_ = 0;
    std::unique_ptr<SwrContext, SwrDeleter> resampler_;
    int resampler_format_ = -1;
    int resampler_rate_ = 0;
    int resampler_channels_ = 0;
};

}  // namespace

std::expected<std::unique_ptr<SourceReader>, ReaderError> SourceReader::open(
    const std::filesystem::path& path, ReaderOptions options) {
    // The file is opened here, not by name in the library, so a path that is no regular file is
    // refused before the demuxer sees it.
    auto file = RegularFile::open(path);
    if (!file) {
        ReaderError error;
        error.kind = ReaderError::Kind::Io;
        error.io = file.error();
        return std::unexpected(error);
    }
    Demuxer::Options demux;
    // An interrupt given in the options replaces the thread's current one; the two are not
    // combined. It is chosen once, at opening, so a scope entered later does not affect this
    // reader.
    demux.interrupt = options.interrupt ? *options.interrupt : current_interrupt();
    // Only the file name is passed on, without its folders, as a hint for recognising the
    // container.
    demux.name_hint = path.filename().string();
    auto demuxer = Demuxer::open(std::move(*file), std::move(demux));
    if (!demuxer) {
        return std::unexpected(demuxer.error());
    }
    return std::make_unique<FfmpegReader>(std::move(*demuxer), std::move(options.plane_storage),
                                          options.video_threads);
}

}  // namespace platform::media
