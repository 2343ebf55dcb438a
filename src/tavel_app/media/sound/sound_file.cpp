/*
 * Decodes a whole audio file into float channels, first through FFmpeg and, for certain extensions
 * when that result is Unsupported, through decode_with_media_foundation(). The library path checks
 * the raw header, hands the same open file to the demuxer, picks one audio track, and feeds its
 * packets either to an OpusTrack or to an FFmpeg decoder. Both routes fill one SoundCollector.
 * Limits are tested on the stated header and duration and again on the decoded samples, since the
 * early figures are only what the file claims.
 */
#include "tavel_app/media/sound/sound_file.h"

#include <unistd.h>
#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>
#include <string>

#include <fmt/format.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/intreadwrite.h>
}

#include "platform/media/demuxer.h"
#include "platform/files/regular_file.h"
#include "tavel_app/media/sound/opus_track.h"
#include "tavel_app/media/sound/sound_collector.h"

namespace tavel_app::media::sound {

namespace {

namespace pm = platform::media;

// The part of the file that check_header() can see; a format chunk that starts beyond it is left
// to the checks on the opened track.
constexpr size_t kHeaderBytes = 262'144;

// The last-dot extension, lower-cased; none for "..", a name without a dot, a name whose only dot
// is its first character, or a name that is not valid UTF-8.
std::string extension_of(const std::filesystem::path& path) {
    std::string name = path.filename().string();
    if (name == "..") {
        return {};
    }
    size_t dot = name.rfind('.');
    // A last dot in front is the only dot: ".mp4" is a name without an extension.
    if (dot == std::string::npos || dot == 0) {
        return {};
    }
    std::string ext = name.substr(dot + 1);
    size_t i = 0;
    // Each lead byte gives the length of its character: 0xC3 announces two bytes, and the second
    // must have the form 10xxxxxx. A length of 0 marks a byte that cannot start a character, such
    // as a stray 0x80.
    while (i < ext.size()) {
        unsigned char c = static_cast<unsigned char>(ext[i]);
        size_t len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        if (len == 0 || i + len > ext.size()) {
            return {};
        }
        for (size_t k = 1; k < len; ++k) {
            if ((static_cast<unsigned char>(ext[i + k]) & 0xC0) != 0x80) {
                return {};
            }
        }
        i += len;
    }
    for (char& c : ext) {
        // Only ASCII letters change, whatever the locale, so the bytes of longer characters stay
        // intact.
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return ext;
}

// RIFF numbers are little-endian and AIFF numbers big-endian. The macros accept any alignment,
// which matters because chunks can start at any offset in the buffer.
uint32_t read_u32(const uint8_t* p, bool big) {
    return big ? AV_RB32(p) : AV_RL32(p);
}
uint16_t read_u16(const uint8_t* p, bool big) {
    return big ? AV_RB16(p) : AV_RL16(p);
}

// The channel count and sample size that a WAV "fmt " or AIFF "COMM" chunk states, checked
// before the library sees the file.
std::expected<void, AudioError> check_header(std::span<const uint8_t> bytes, const SoundLimits& limits) {
    const size_t n = bytes.size();
    if (n < 12) {
        return {};
    }
    // Does no bounds check of its own: the 12-byte minimum covers the calls just below, and the
    // loop calls it only with 8 bytes left.
    auto is = [&](size_t at, const char* four) { return std::memcmp(bytes.data() + at, four, 4) == 0; };
    bool riff = (is(0, "RIFF") || is(0, "RF64")) && is(8, "WAVE");
    bool aiff = is(0, "FORM") && (is(8, "AIFF") || is(8, "AIFC"));
    // Not an error: other formats, and headers too short to judge, go on to the demuxer.
    if ((!riff && !aiff) || n < 20) {
        return {};
    }
    const char* wanted = riff ? "fmt " : "COMM";
    uint64_t offset = 12;
    // `offset <= n` has to come first, because a chunk size can jump past the end and the unsigned
    // `n - offset` would then wrap.
    while (offset <= n && n - offset >= 8) {
        if (is(static_cast<size_t>(offset), wanted)) {
            const uint8_t* chunk = bytes.data() + offset;
            uint64_t channels = 0;
            uint64_t bits = 0;
            if (riff) {
                // Offsets count from the chunk's 8-byte head. The sample size is the 16-bit field
                // at 22, so 24 bytes must be present; in COMM it sits at 14, which needs 16.
                if (offset + 24 > n) {
                    return std::unexpected(AudioError::damaged("short format chunk"));
                }
                channels = read_u16(chunk + 10, false);
                bits = read_u16(chunk + 22, false);
            } else {
                if (offset + 16 > n) {
                    return std::unexpected(AudioError::damaged("short COMM chunk"));
                }
                channels = read_u16(chunk + 8, true);
                bits = read_u16(chunk + 14, true);
            }
            if (channels == 0 || channels > limits.max_channels) {
                return std::unexpected(AudioError::limit(fmt::format("{} channels", channels)));
            }
            if (bits < 1 || bits > 64) {
                return std::unexpected(AudioError::damaged(fmt::format("{} bits per sample", bits)));
            }
            return {};
        }
        // The size leaves out the chunk's head and the pad byte after odd content: at offset 12 a
        // size of 5 leads to 12 + 8 + 6 = 26. Each round advances by at least 8, so the walk ends
        // even when sizes are 0.
        uint64_t size = read_u32(bytes.data() + offset + 4, aiff);
        offset = add_saturating(add_saturating(offset, 8), add_saturating(size, size & 1));
    }
    return {};
}

// A library failure as a sound error, by the kinds of the failure.
AudioError library_failure(int code) {
    std::string text = pm::library_error_text(code);
    if (code == AVERROR_EOF) {
        return AudioError::damaged("file ends early");
    }
    if (code == AVERROR_EXIT) {
        return AudioError::cancelled();
    }
    // The library says "invalid argument" where a file is cut short inside its headers.
    if (code == AVERROR_INVALIDDATA || code == AVERROR(EINVAL) || code == AVERROR_BUG ||
        code == AVERROR_BUG2 || code == AVERROR_UNKNOWN || code == AVERROR_EXTERNAL) {
        return AudioError::damaged(text);
    }
    if (code == AVERROR_INPUT_CHANGED || code == AVERROR_OUTPUT_CHANGED) {
        return AudioError::damaged("stream layout changed");
    }
    if (code == AVERROR(ENOMEM)) {
        return AudioError::limit(text);
    }
    // Unsupported is the one kind that lets decode_audio_file() try the fallback, so moving a code
    // into or out of this group changes which files get a second try.
    if (code == AVERROR_PATCHWELCOME || code == AVERROR(ENOSYS) || code == AVERROR_DECODER_NOT_FOUND ||
        code == AVERROR_DEMUXER_NOT_FOUND || code == AVERROR_EXPERIMENTAL) {
        return AudioError::unsupported(text);
    }
    // What remains in this range is a negated errno, as FFmpeg's own tags lie far below it.
    // EINVAL, ENOMEM and ENOSYS fall in the range too and would become I/O errors if they were not
    // matched above.
    if (code < 0 && code > -4096) {
        return AudioError::io(common::IoError::from_errno(-code));
    }
    return AudioError::damaged(text);
}

AudioError reader_failure(const pm::ReaderError& error) {
    switch (error.kind) {
        case pm::ReaderError::Kind::Io:
            return AudioError::io(error.io);
        case pm::ReaderError::Kind::Interrupted:
            return AudioError::cancelled();
        default:
            return library_failure(error.code);
    }
}

// One plane (or, for packed formats, one channel picked out of the interleaved data) as floats.
template <typename T>
void append_converted(std::vector<float>& out, const uint8_t* data, size_t frames, size_t step, size_t first,
                      float scale, float shift) {
    // Sample i lies at `i * step + first`: channel 1 of interleaved stereo has step 2 and first 1,
    // so it reads 1, 3, 5. The shift centres unsigned 8-bit sound, where 128 becomes 128 / 128 - 1
    // = 0 and 0 becomes -1.
    const T* samples = reinterpret_cast<const T*>(data);
    for (size_t i = 0; i < frames; ++i) {
        out.push_back(static_cast<float>(samples[i * step + first]) * scale - shift);
    }
}

// Floating-point sound already has its full scale at 1, so the scale and shift are ignored.
template <>
void append_converted<double>(std::vector<float>& out, const uint8_t* data, size_t frames, size_t step,
                              size_t first, float, float) {
    const double* samples = reinterpret_cast<const double*>(data);
    for (size_t i = 0; i < frames; ++i) {
        out.push_back(static_cast<float>(samples[i * step + first]));
    }
}

// Scales in double and narrows last; the lowest 64-bit value becomes exactly -1. The factor is
// fixed here, and the scale passed in has no effect.
template <>
void append_converted<int64_t>(std::vector<float>& out, const uint8_t* data, size_t frames, size_t step,
                               size_t first, float, float) {
    const int64_t* samples = reinterpret_cast<const int64_t*>(data);
    for (size_t i = 0; i < frames; ++i) {
        out.push_back(static_cast<float>(static_cast<double>(samples[i * step + first]) * 0x1p-63));
    }
}

void append_channel(std::vector<float>& out, const AVFrame* frame, size_t channel, size_t channels) {
    auto format = static_cast<AVSampleFormat>(frame->format);
    bool planar = av_sample_fmt_is_planar(format) != 0;
    // Planar frames keep each channel in a plane of its own, packed ones keep them all in the
    // first. `extended_data` also reaches planes beyond the eight that `data` has room for.
    const uint8_t* data = planar ? frame->extended_data[channel] : frame->extended_data[0];
    size_t step = planar ? 1 : channels;
    size_t first = planar ? 0 : channel;
    size_t frames = static_cast<size_t>(frame->nb_samples);
    // Folds each planar format into its packed twin, so one case serves both; the layout is
    // already expressed by `step` and `first`.
    switch (av_get_packed_sample_fmt(format)) {
        case AV_SAMPLE_FMT_U8:
            append_converted<uint8_t>(out, data, frames, step, first, 0x1p-7f, 1.0f);
            break;
        case AV_SAMPLE_FMT_S16:
            append_converted<int16_t>(out, data, frames, step, first, 0x1p-15f, 0.0f);
            break;
        case AV_SAMPLE_FMT_S32:
            append_converted<int32_t>(out, data, frames, step, first, 0x1p-31f, 0.0f);
            break;
        case AV_SAMPLE_FMT_FLT:
            append_converted<float>(out, data, frames, step, first, 1.0f, 0.0f);
            break;
        case AV_SAMPLE_FMT_DBL:
            append_converted<double>(out, data, frames, step, first, 1.0f, 0.0f);
            break;
        case AV_SAMPLE_FMT_S64:
            append_converted<int64_t>(out, data, frames, step, first, 1.0f, 0.0f);
            break;
        default:
            // An unknown format becomes silence of the same length, which keeps the channels in
            // step with the count store() has admitted.
            out.insert(out.end(), frames, 0.0f);
            break;
    }
}

// Frames to drop from each end of a packet's decoded sound; both stay 0 when the packet states no
// trims.
struct TrimSides {
    uint64_t start = 0;
    uint64_t end = 0;
};

TrimSides packet_trims(const AVPacket* packet) {
    size_t size = 0;
    const uint8_t* side = av_packet_get_side_data(packet, AV_PKT_DATA_SKIP_SAMPLES, &size);
    // The two counts are the first two little-endian 32-bit numbers, so anything under 8 bytes
    // cannot hold both.
    if (!side || size < 8) {
        return {};
    }
    return {AV_RL32(side), AV_RL32(side + 4)};
}

// Frames of the library's decoded blocks into the collector.
std::expected<void, AudioError> store_frame(SoundCollector& collector, const AVFrame* frame) {
    // Comes before the test for emptiness, so a frame without samples also ends a run of damaged
    // packets.
    collector.decoded();
    // A negative count is raised to 0 before the cast, which would otherwise make it enormous.
    const size_t channels = static_cast<size_t>(std::max(frame->ch_layout.nb_channels, 0));
    if (channels == 0 || frame->nb_samples <= 0 || frame->sample_rate <= 0) {
        return {};
    }
    // Must precede channel(): the first store() creates the channel vectors, and a block over the
    // limit is refused before it is copied.
    if (auto ok = collector.store(static_cast<uint32_t>(frame->sample_rate), channels,
                                  static_cast<uint64_t>(frame->nb_samples));
        !ok) {
        return ok;
    }
    for (size_t c = 0; c < channels; ++c) {
        append_channel(collector.channel(c), frame, c, channels);
    }
    return {};
}

// FFmpeg's free functions take the address of a pointer and null it; here that is the deleter's
// own parameter.
struct CodecDeleter {
    void operator()(AVCodecContext* c) const { avcodec_free_context(&c); }
};
struct FrameDeleter {
    void operator()(AVFrame* f) const { av_frame_free(&f); }
};
struct PacketDeleter {
    void operator()(AVPacket* p) const { av_packet_free(&p); }
};

// Drains every frame the decoder has ready; a damaged one counts as a damaged packet.
std::expected<void, AudioError> receive_all(AVCodecContext* decoder, AVFrame* frame,
                                            SoundCollector& collector) {
    for (;;) {
        int rc = avcodec_receive_frame(decoder, frame);
        // EAGAIN means the decoder wants another packet, EOF that a flush is complete. Neither is
        // a failure, so both are caught before the errno range below.
        if (rc == AVERROR(EAGAIN) || rc == AVERROR_EOF) {
            return {};
        }
        if (rc == AVERROR_INVALIDDATA || (rc < 0 && rc > -4096 && rc != AVERROR(ENOMEM))) {
            if (auto ok = collector.damaged(); !ok) {
                return ok;
            }
            // Tries for the next frame. A decoder that fails again and again is stopped by the
            // limits in damaged(), which is what ends this loop.
            continue;
        }
        if (rc < 0) {
            return std::unexpected(library_failure(rc));
        }
        auto stored = store_frame(collector, frame);
        // Released before the result is examined, so the failing path gives up the frame's buffers
        // too.
        av_frame_unref(frame);
        if (!stored) {
            return stored;
        }
    }
}

std::optional<uint64_t> packet_frames_at_48k(const AVPacket* packet, AVRational base) {
    // FFmpeg gives 0 for an unknown duration. Passing on no length lets OpusTrack::decode() choose
    // its own.
    if (packet->duration <= 0 || base.num <= 0 || base.den <= 0) {
        return std::nullopt;
    }
    // A duration of 20 in a time base of 1/1000 s becomes 20 * 48,000 / 1,000 = 960 frames.
    return static_cast<uint64_t>(av_rescale_q(packet->duration, base, AVRational{1, OpusTrack::kRate}));
}

std::expected<AudioBuffer, AudioError> decode_with_library(const std::filesystem::path& path,
                                                           const std::string& extension,
                                                           const SoundLimits& limits) {
    auto file = platform::files::RegularFile::open(path);
    if (!file) {
        return std::unexpected(AudioError::io(file.error()));
    }
    {
        // Lives in a block of its own so that the buffer is freed before decoding begins.
        std::vector<uint8_t> head(kHeaderBytes);
        auto got = file->read_at(0, head.data(), head.size());
        if (!got) {
            return std::unexpected(AudioError::io(got.error()));
        }
        // A short file leaves the rest of the buffer unfilled; cut to the bytes read, it cannot
        // have padding taken for header.
        head.resize(*got);
        if (auto ok = check_header(head, limits); !ok) {
            return std::unexpected(ok.error());
        }
    }
    // The demuxer receives this same descriptor, so it is put back at the start, wherever the
    // header check left it.
    if (::lseek(file->fd(), 0, SEEK_SET) != 0) {
        return std::unexpected(AudioError::io(common::IoError::from_errno(errno)));
    }

    pm::Demuxer::Options options;
    options.interrupt = pm::current_interrupt();
    // Carries only the extension: "Song.MP3" gives the hint "sound.mp3".
    options.name_hint = extension.empty() ? std::string() : "sound." + extension;
    auto demuxer = pm::Demuxer::open(std::move(*file), options);
    if (!demuxer) {
        const pm::ReaderError& error = demuxer.error();
        // Handled apart from reader_failure(), which would turn AVERROR_INVALIDDATA into Damaged
        // and so rule out the fallback for a format the library does not recognise.
        if (error.kind == pm::ReaderError::Kind::System &&
            (error.code == AVERROR_INVALIDDATA || error.code == AVERROR_DEMUXER_NOT_FOUND)) {
            return std::unexpected(AudioError::unsupported("core (probe): no suitable format reader found"));
        }
        return std::unexpected(reader_failure(error));
    }
    AVFormatContext* context = (*demuxer)->context();

    int track = av_find_best_stream(context, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    if (track < 0) {
        return std::unexpected(AudioError::unsupported("no audio track"));
    }
    const AVStream* stream = context->streams[track];
    const AVCodecParameters* par = stream->codecpar;
    if (par->codec_type != AVMEDIA_TYPE_AUDIO || par->codec_id == AV_CODEC_ID_NONE) {
        return std::unexpected(AudioError::unsupported("audio track without codec parameters"));
    }

    // A bare channel count is enough, even when the positions of the channels are not known.
    const bool has_layout = par->ch_layout.order != AV_CHANNEL_ORDER_UNSPEC || par->ch_layout.nb_channels > 0;
    const uint64_t layout_channels = static_cast<uint64_t>(std::max(par->ch_layout.nb_channels, 0));
    // When the layout or the rate is still unknown, the same check happens in store() on the first
    // decoded block.
    if (has_layout && par->sample_rate > 0) {
        if (auto ok = check_audio_format(limits, static_cast<uint32_t>(par->sample_rate), layout_channels);
            !ok) {
            return std::unexpected(ok.error());
        }
        // Refuses an overlong file before decoding: 10,000 units of 1/1000 s at 44,100 Hz are
        // 441,000 frames, or 882,000 samples in stereo. A duration that is missing or too short is
        // caught by the running count in store().
        if (stream->duration != AV_NOPTS_VALUE && stream->duration > 0) {
            uint64_t frames = static_cast<uint64_t>(
                av_rescale_q(stream->duration, stream->time_base, AVRational{1, par->sample_rate}));
            if (mul_saturating(frames, layout_channels) > max_total_samples(limits)) {
                return std::unexpected(AudioError::limit("too much audio to hold in memory"));
            }
        }
    }

    // Past the setup below exactly one of these is set, and the packet loop and the final flush
    // choose their route by it.
    std::optional<OpusTrack> opus;
    std::unique_ptr<AVCodecContext, CodecDeleter> decoder;
    if (par->codec_id == AV_CODEC_ID_OPUS) {
        // An Opus decoder is created for a fixed channel count, so this route cannot wait for the
        // first block to learn it.
        if (!has_layout || layout_channels == 0) {
            return std::unexpected(AudioError::damaged("Opus track without channels"));
        }
        if (layout_channels > 2) {
            return std::unexpected(AudioError::unsupported("Opus files with more than two channels"));
        }
        auto made = OpusTrack::create(static_cast<int>(layout_channels),
                                      static_cast<uint64_t>(std::max(par->initial_padding, 0)));
        if (!made) {
            return std::unexpected(made.error());
        }
        opus.emplace(std::move(*made));
    } else {
        const AVCodec* codec = avcodec_find_decoder(par->codec_id);
        if (!codec) {
            return std::unexpected(AudioError::unsupported("core (codec): unsupported audio codec"));
        }
        decoder.reset(avcodec_alloc_context3(codec));
        if (!decoder) {
            return std::unexpected(library_failure(AVERROR(ENOMEM)));
        }
        int rc = avcodec_parameters_to_context(decoder.get(), par);
        if (rc >= 0) {
            // Both settings go in after the parameters are copied and before avcodec_open2(),
            // which sets up the decoder, its threads included, from the context.
            decoder->pkt_timebase = stream->time_base;
            decoder->thread_count = 1;
            rc = avcodec_open2(decoder.get(), codec, nullptr);
        }
        if (rc < 0) {
            return std::unexpected(library_failure(rc));
        }
    }

    // Keeps a reference to `limits`, which belongs to the caller and outlasts this function.
    SoundCollector collector(limits);
    std::unique_ptr<AVPacket, PacketDeleter> packet(av_packet_alloc());
    std::unique_ptr<AVFrame, FrameDeleter> frame(av_frame_alloc());
    if (!packet || !frame) {
        return std::unexpected(library_failure(AVERROR(ENOMEM)));
    }
    uint64_t packets = 0;
    for (;;) {
        int rc = av_read_frame(context, packet.get());
        // A read error with the input at its end counts as the end of the sound, so a cut-off file
        // gives what was decoded before the cut. AVERROR_EXIT is left out, or a cancelled read
        // could pass for a complete file.
        if (rc == AVERROR_EOF || rc == AVERROR_INPUT_CHANGED ||
            (rc < 0 && rc != AVERROR_EXIT && context->pb && avio_feof(context->pb))) {
            break;
        }
        if (rc < 0) {
            // An interrupted read may come back with some other code, so the interrupt itself is
            // asked first.
            return std::unexpected((*demuxer)->interrupt().fired() ? AudioError::cancelled()
                                                                   : library_failure(rc));
        }
        // Counted before the track is compared, so packets of other streams use up the limit as
        // well.
        if (++packets > max_packets(limits)) {
            return std::unexpected(AudioError::limit("too many packets"));
        }
        if (packet->stream_index != track) {
            av_packet_unref(packet.get());
            continue;
        }
        if (opus) {
            // Read before the packet is released, because the trims lie in its side data.
            TrimSides trims = packet_trims(packet.get());
            auto frames =
                opus->decode(std::span<const uint8_t>(packet->data, static_cast<size_t>(packet->size)),
                             packet_frames_at_48k(packet.get(), stream->time_base), trims.start, trims.end);
            // Possible before the copy below: `frames` points into the track's own buffer, not
            // into the packet.
            av_packet_unref(packet.get());
            // OpusTrack::decode() has no failing result, as a broken packet becomes silence, so
            // this route never calls damaged().
            collector.decoded();
            const size_t channels = static_cast<size_t>(opus->channels());
            const size_t count = frames.size() / channels;
            // A packet swallowed whole by the leading delay stores nothing. If that holds for all
            // of them, finish() reports that no audio could be decoded.
            if (count > 0) {
                if (auto ok = collector.store(OpusTrack::kRate, channels, count); !ok) {
                    return std::unexpected(ok.error());
                }
                for (size_t c = 0; c < channels; ++c) {
                    auto& out = collector.channel(c);
                    for (size_t i = 0; i < count; ++i) {
                        out.push_back(frames[i * channels + c]);
                    }
                }
            }
            continue;
        }
        rc = avcodec_send_packet(decoder.get(), packet.get());
        av_packet_unref(packet.get());
        // The same split as in receive_all(): bad data and errno codes cost one packet, while lack
        // of memory and other library codes end the decoding.
        if (rc == AVERROR_INVALIDDATA ||
            (rc < 0 && rc > -4096 && rc != AVERROR(ENOMEM) && rc != AVERROR(EAGAIN))) {
            if (auto ok = collector.damaged(); !ok) {
                return std::unexpected(ok.error());
            }
            continue;
        }
        if (rc < 0 && rc != AVERROR(EAGAIN)) {
            return std::unexpected(library_failure(rc));
        }
        // Emptying the decoder after each packet makes room for the next one.
        if (auto ok = receive_all(decoder.get(), frame.get(), collector); !ok) {
            return std::unexpected(ok.error());
        }
    }
    // The null packet starts the flush, and receive_all() then runs until EOF. OpusTrack hands out
    // each packet's frames at once and needs no such step.
    if (decoder) {
        // Decoders with a delay hold their last frames until flushed.
        if (avcodec_send_packet(decoder.get(), nullptr) >= 0) {
            if (auto ok = receive_all(decoder.get(), frame.get(), collector); !ok) {
                return std::unexpected(ok.error());
            }
        }
    }
    return collector.finish();
}

// Compares exactly, relying on extension_of() for lower case. A file without an extension gets no
// second try.
bool has_fallback(const std::string& extension) {
    static constexpr std::array<const char*, 8> kFamily = {"m4a", "m4b", "aac", "mp4",
                                                           "m4v", "mov", "3gp", "caf"};
    return std::any_of(kFamily.begin(), kFamily.end(), [&](const char* e) { return extension == e; });
}

}  // namespace

std::expected<AudioBuffer, AudioError> decode_audio_file(const std::filesystem::path& path,
                                                         const SoundLimits& limits) {
    const std::string extension = extension_of(path);
    auto decoded = decode_with_library(path, extension, limits);
    // Damaged, cancelled, I/O and limit errors are final; only an Unsupported result is worth
    // decoding the file again from the start.
    if (decoded || decoded.error().kind() != AudioError::Kind::Unsupported || !has_fallback(extension)) {
        return decoded;
    }
    auto second = decode_with_media_foundation(path, limits);
    // A missing codec says little by itself, so both reasons are joined, as in "core (codec):
    // unsupported audio codec; FFmpeg has no decoder for this sound". Any other outcome of the
    // second try replaces the first.
    if (second || second.error().kind() != AudioError::Kind::CodecUnavailable) {
        return second;
    }
    return std::unexpected(
        AudioError::unsupported(fmt::format("{}; {}", decoded.error().detail(), second.error().detail())));
}

}  // namespace tavel_app::media::sound
