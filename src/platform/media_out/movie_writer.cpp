#include "platform/media_out/movie_writer.h"

#include "platform/media_out/yuv_conversion.h"

#include <fmt/format.h>
#include <pthread.h>
#include <unistd.h>

#include <cerrno>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/audio_fifo.h>
#include <libavutil/opt.h>
}

namespace platform::media_out {
namespace {

// A thread of the writer's own with the lock and signal it shares with the writer's thread. The
// owner starts it in its constructor and stops it first thing in its destructor, before anything
// the thread uses goes; where the system refuses a thread, running() is false and the owner does
// the work on the caller's thread.
class HelperThread {
  public:
    HelperThread() = default;
    HelperThread(const HelperThread&) = delete;
    HelperThread& operator=(const HelperThread&) = delete;

  protected:
    ~HelperThread() = default;

    template <class Body>
    void start_thread(Body body) {
        try {
            thread_ = std::thread(std::move(body));
        } catch (const std::system_error&) {
        }
    }
    void stop() {
        {
            std::lock_guard lock(mutex_);
            stop_ = true;
        }
        changed_.notify_all();
        if (thread_.joinable())
            thread_.join();
    }
    bool running() const { return thread_.joinable(); }

    std::mutex mutex_;
    std::condition_variable changed_;
    bool stop_ = false;

  private:
    std::thread thread_;
};

// Makes one frame 4:2:0 at a time on a thread of its own, so that a frame is converted while the
// encoder takes the one before it: the encoder's calling thread has work of its own for every
// frame, and with the conversion in its way as well, that thread was the pace of an export. Where
// no thread can be started, each frame is converted on the caller's.
class ConversionAhead : HelperThread {
  public:
    explicit ConversionAhead(YuvConversion& conversion) : conversion_(conversion) {
        start_thread([this] { loop(); });
    }
    ~ConversionAhead() { stop(); }

    // The bytes and the frame stay untouched by the caller until wait() returns.
    void start(const uint8_t* bgra, AVFrame* target) {
        if (!running()) {
            result_ = conversion_.convert(bgra, target->data, target->linesize);
            return;
        }
        {
            std::lock_guard lock(mutex_);
            bgra_ = bgra;
            target_ = target;
            busy_ = true;
        }
        changed_.notify_all();
    }

    // The library's code for the frame last started: 0, or its error.
    int wait() {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return !busy_; });
        return result_;
    }

  private:
    void loop() {
        ::pthread_setname_np(::pthread_self(), "export: to yuv");
        std::unique_lock lock(mutex_);
        for (;;) {
            changed_.wait(lock, [&] { return stop_ || busy_; });
            if (stop_)
                return;
            lock.unlock();
            const int result = conversion_.convert(bgra_, target_->data, target_->linesize);
            lock.lock();
            result_ = result;
            busy_ = false;
            changed_.notify_all();
        }
    }

    YuvConversion& conversion_;
    const uint8_t* bgra_ = nullptr;
    AVFrame* target_ = nullptr;
    bool busy_ = false;
    int result_ = 0;
};

class SoundAhead;

struct PacketFree {
    void operator()(AVPacket* packet) const { av_packet_free(&packet); }
};
using Packet = std::unique_ptr<AVPacket, PacketFree>;

}  // namespace

struct MovieWriter::State {
    int fd = -1;
    AVFormatContext* format = nullptr;
    AVIOContext* io = nullptr;
    bool header_written = false;

    AVCodecContext* video = nullptr;
    AVStream* video_stream = nullptr;
    std::unique_ptr<YuvConversion> to_yuv;
    std::unique_ptr<ConversionAhead> conversion;
    // The last frame converted, sent to the encoder when the next one is converted (or at the
    // end); the spare receives the next conversion.
    AVFrame* picture = nullptr;
    AVFrame* spare = nullptr;
    bool converted = false;
    int64_t frames_written = 0;

    // After begin() the sound encoder, its FIFO, frame and counts belong to the sound thread.
    AVCodecContext* sound = nullptr;
    AVRational sound_time_base{1, 1};
    AVStream* sound_stream = nullptr;
    AVAudioFifo* fifo = nullptr;
    AVFrame* sound_frame = nullptr;
    int64_t sound_written = 0;
    std::vector<float> planar;
    std::unique_ptr<SoundAhead> sound_ahead;

    ~State();
};

namespace {

WriterError library_error(int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    if (av_strerror(code, text, sizeof text) < 0)
        return {WriterError::Kind::System, code, "unknown error"};
    return {WriterError::Kind::System, code, text};
}

std::unexpected<WriterError> failed(int code) {
    return std::unexpected(library_error(code));
}

std::unexpected<WriterError> no_encoder(int code) {
    WriterError error = library_error(code);
    error.kind = WriterError::Kind::NoEncoder;
    return std::unexpected(error);
}

int write_packet(void* opaque, uint8_t* data, int size) {
    int fd = *static_cast<int*>(opaque);
    int left = size;
    while (left > 0) {
        ssize_t n = ::write(fd, data, static_cast<size_t>(left));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return AVERROR(errno);
        }
        if (n == 0)
            return AVERROR(EIO);
        data += n;
        left -= static_cast<int>(n);
    }
    return size;
}

int64_t seek_output(void* opaque, int64_t offset, int whence) {
    int fd = *static_cast<int*>(opaque);
    if (whence & AVSEEK_SIZE) {
        off_t here = ::lseek(fd, 0, SEEK_CUR);
        off_t end = ::lseek(fd, 0, SEEK_END);
        if (here < 0 || end < 0 || ::lseek(fd, here, SEEK_SET) < 0)
            return AVERROR(errno);
        return end;
    }
    off_t result = ::lseek(fd, static_cast<off_t>(offset), whence & ~AVSEEK_FORCE);
    return result < 0 ? AVERROR(errno) : static_cast<int64_t>(result);
}

int refuse_open(AVFormatContext*, AVIOContext**, const char*, int, AVDictionary**) {
    return AVERROR(EPERM);
}

// Sends one frame (or the end, for nullptr) and appends every packet the encoder gives back.
int encode_into(AVCodecContext* codec, AVFrame* frame, std::vector<Packet>& packets) {
    int rc = avcodec_send_frame(codec, frame);
    if (rc < 0)
        return rc;
    for (;;) {
        Packet packet(av_packet_alloc());
        if (!packet)
            return AVERROR(ENOMEM);
        rc = avcodec_receive_packet(codec, packet.get());
        if (rc == AVERROR(EAGAIN) || rc == AVERROR_EOF)
            return 0;
        if (rc < 0)
            return rc;
        packets.push_back(std::move(packet));
    }
}

// Into the file, which interleaves the streams by time.
std::expected<void, WriterError> write_packets(MovieWriter::State& s, AVStream* stream, AVRational time_base,
                                               std::vector<Packet> packets) {
    for (Packet& packet : packets) {
        // One picture a packet without B-frames: each lasts one frame period.
        if (stream == s.video_stream)
            packet->duration = 1;
        av_packet_rescale_ts(packet.get(), time_base, stream->time_base);
        packet->stream_index = stream->index;
        if (int rc = av_interleaved_write_frame(s.format, packet.get()); rc < 0)
            return failed(rc);
    }
    return {};
}

std::expected<void, WriterError> encode(MovieWriter::State& s, AVFrame* frame) {
    std::vector<Packet> packets;
    if (int rc = encode_into(s.video, frame, packets); rc < 0)
        return failed(rc);
    return write_packets(s, s.video_stream, s.video->time_base, std::move(packets));
}

// The frame converted last, if it has not gone to the encoder yet.
std::expected<void, WriterError> send_converted(MovieWriter::State& s) {
    if (!s.converted)
        return {};
    s.converted = false;
    s.picture->pts = s.frames_written++;
    return encode(s, s.picture);
}

std::expected<void, WriterError> open_stream(MovieWriter::State& s, AVCodecContext* codec, AVStream** stream,
                                             AVDictionary** options) {
    if (s.format->oformat->flags & AVFMT_GLOBALHEADER)
        codec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    int rc = avcodec_open2(codec, codec->codec, options);
    av_dict_free(options);
    if (rc < 0)
        return no_encoder(rc);
    *stream = avformat_new_stream(s.format, nullptr);
    if (!*stream)
        return failed(AVERROR(ENOMEM));
    (*stream)->time_base = codec->time_base;
    rc = avcodec_parameters_from_context((*stream)->codecpar, codec);
    if (rc < 0)
        return failed(rc);
    return {};
}

// Encodes the sound on a thread of its own: the video encoder's calling thread sets an export's
// pace, and encoding AAC on it as well took a fifth of its time. Samples go in as the caller
// writes them and their packets come back to the caller, which alone writes to the file, so the
// streams interleave as they would on one thread. Where no thread can be started, the sound is
// encoded on the caller's.
class SoundAhead : HelperThread {
  public:
    explicit SoundAhead(MovieWriter::State& s) : s_(s) { start_thread([this] { loop(); }); }
    ~SoundAhead() { stop(); }

    // Interleaved frames of the stream's channel count, copied.
    void push(std::span<const int16_t> samples) {
        std::vector<int16_t> chunk(samples.begin(), samples.end());
        if (!running()) {
            work({std::move(chunk)}, false);
            return;
        }
        {
            std::lock_guard lock(mutex_);
            queued_.push_back(std::move(chunk));
        }
        changed_.notify_all();
    }

    // After the last samples: what the encoder holds comes out too.
    void end() {
        if (!running()) {
            work({}, true);
            return;
        }
        {
            std::lock_guard lock(mutex_);
            ending_ = true;
        }
        changed_.notify_all();
    }

    // The packets made so far, in order; with everything, only once the end has come out.
    std::expected<std::vector<Packet>, WriterError> take(bool everything) {
        std::unique_lock lock(mutex_);
        if (everything)
            changed_.wait(lock, [&] { return ended_; });
        if (error_)
            return std::unexpected(*error_);
        return std::exchange(ready_, {});
    }

  private:
    void loop() {
        ::pthread_setname_np(::pthread_self(), "export: sound");
        std::unique_lock lock(mutex_);
        for (;;) {
            changed_.wait(lock, [&] { return stop_ || !queued_.empty() || (ending_ && !ended_); });
            if (stop_)
                return;
            std::deque<std::vector<int16_t>> chunks = std::exchange(queued_, {});
            const bool last = ending_;
            lock.unlock();
            work(std::move(chunks), last);
            lock.lock();
        }
    }

    // On the sound thread (or the caller's, without one): encodes and hands the packets over.
    void work(std::deque<std::vector<int16_t>> chunks, bool last) {
        std::vector<Packet> packets;
        std::optional<WriterError> error;
        if (!broken_) {
            for (const auto& chunk : chunks) {
                if (auto done = encode_samples(chunk, packets); !done) {
                    error = done.error();
                    break;
                }
            }
            if (!error && last) {
                if (auto done = flush(packets); !done)
                    error = done.error();
            }
            broken_ = error.has_value();
        }
        {
            std::lock_guard lock(mutex_);
            for (Packet& packet : packets)
                ready_.push_back(std::move(packet));
            if (error && !error_)
                error_ = std::move(error);
            ended_ = ended_ || last;
        }
        changed_.notify_all();
    }

    std::expected<void, WriterError> encode_samples(const std::vector<int16_t>& samples, std::vector<Packet>& packets) {
        MovieWriter::State& s = s_;
        const size_t channels = static_cast<size_t>(s.sound->ch_layout.nb_channels);
        const size_t frames = samples.size() / channels;
        s.planar.resize(frames * channels);
        std::vector<void*> planes(channels);
        for (size_t c = 0; c < channels; ++c) {
            float* plane = s.planar.data() + c * frames;
            planes[c] = plane;
            for (size_t k = 0; k < frames; ++k)
                plane[k] = static_cast<float>(samples[k * channels + c]) / 32768.0f;
        }
        if (av_audio_fifo_write(s.fifo, planes.data(), static_cast<int>(frames)) < static_cast<int>(frames))
            return failed(AVERROR(ENOMEM));
        return drain_fifo(false, packets);
    }

    std::expected<void, WriterError> flush(std::vector<Packet>& packets) {
        if (auto drained = drain_fifo(true, packets); !drained)
            return drained;
        if (int rc = encode_into(s_.sound, nullptr, packets); rc < 0)
            return failed(rc);
        return {};
    }

    // Hands the FIFO's sound to the encoder in frames of its size; the last short frame only at the end.
    std::expected<void, WriterError> drain_fifo(bool flush, std::vector<Packet>& packets) {
        MovieWriter::State& s = s_;
        const int size = s.sound->frame_size > 0 ? s.sound->frame_size : 1024;
        while (av_audio_fifo_size(s.fifo) >= size || (flush && av_audio_fifo_size(s.fifo) > 0)) {
            int n = std::min(size, av_audio_fifo_size(s.fifo));
            int rc = av_frame_make_writable(s.sound_frame);
            if (rc < 0)
                return failed(rc);
            s.sound_frame->nb_samples = n;
            if (av_audio_fifo_read(s.fifo, reinterpret_cast<void**>(s.sound_frame->data), n) < n)
                return failed(AVERROR(EIO));
            s.sound_frame->pts = s.sound_written;
            s.sound_written += n;
            if (rc = encode_into(s.sound, s.sound_frame, packets); rc < 0)
                return failed(rc);
        }
        return {};
    }

    MovieWriter::State& s_;
    bool broken_ = false;  // the sound thread's own: nothing more is encoded after a failure
    std::deque<std::vector<int16_t>> queued_;
    std::vector<Packet> ready_;
    std::optional<WriterError> error_;
    bool ending_ = false;
    bool ended_ = false;
};

}  // namespace

MovieWriter::State::~State() {
    // The helper threads first: they use what is freed below.
    sound_ahead.reset();
    conversion.reset();
    av_frame_free(&picture);
    av_frame_free(&spare);
    av_frame_free(&sound_frame);
    if (fifo)
        av_audio_fifo_free(fifo);
    avcodec_free_context(&video);
    avcodec_free_context(&sound);
    if (format)
        avformat_free_context(format);
    if (io) {
        av_freep(&io->buffer);
        avio_context_free(&io);
    }
}

std::string WriterError::code_text() const {
    return fmt::format("0x{:08x}", static_cast<uint32_t>(code));
}

MovieWriter::MovieWriter(std::unique_ptr<State> state) : state_(std::move(state)) {}

MovieWriter::~MovieWriter() = default;

std::expected<std::unique_ptr<MovieWriter>, WriterError> MovieWriter::create(int fd, OutputKind kind) {
    av_log_set_level(AV_LOG_ERROR);
    auto s = std::make_unique<State>();
    s->fd = fd;
    const char* muxer = kind == OutputKind::M4a ? "ipod" : "mp4";
    int rc = avformat_alloc_output_context2(&s->format, nullptr, muxer, nullptr);
    if (rc < 0 || !s->format)
        return failed(rc < 0 ? rc : AVERROR_MUXER_NOT_FOUND);
    constexpr int kBufferSize = 1 << 16;
    auto* buffer = static_cast<unsigned char*>(av_malloc(kBufferSize));
    if (!buffer)
        return failed(AVERROR(ENOMEM));
    s->io = avio_alloc_context(buffer, kBufferSize, 1, &s->fd, nullptr, write_packet, seek_output);
    if (!s->io) {
        av_free(buffer);
        return failed(AVERROR(ENOMEM));
    }
    s->io->seekable = AVIO_SEEKABLE_NORMAL;
    s->format->pb = s->io;
    s->format->flags |= AVFMT_FLAG_CUSTOM_IO;
    s->format->io_open = refuse_open;
    return std::unique_ptr<MovieWriter>(new MovieWriter(std::move(s)));
}

std::expected<void, WriterError> MovieWriter::add_video(const VideoStream& v) {
    State& s = *state_;
    const char* name = v.coding == VideoCoding::H264 ? "libx264" : "libx265";
    const AVCodec* codec = avcodec_find_encoder_by_name(name);
    if (!codec)
        return no_encoder(AVERROR_ENCODER_NOT_FOUND);
    s.video = avcodec_alloc_context3(codec);
    if (!s.video)
        return failed(AVERROR(ENOMEM));
    AVCodecContext* c = s.video;
    c->width = static_cast<int>(v.width);
    c->height = static_cast<int>(v.height);
    c->time_base = AVRational{static_cast<int>(v.rate_denominator), static_cast<int>(v.rate_numerator)};
    c->framerate = AVRational{static_cast<int>(v.rate_numerator), static_cast<int>(v.rate_denominator)};
    c->sample_aspect_ratio = AVRational{1, 1};
    c->pix_fmt = AV_PIX_FMT_YUV420P;
    c->bit_rate = v.bits_per_second;
    c->max_b_frames = 0;
    c->color_range = AVCOL_RANGE_MPEG;
    c->colorspace = AVCOL_SPC_BT709;
    c->color_primaries = AVCOL_PRI_BT709;
    c->color_trc = AVCOL_TRC_BT709;
    AVDictionary* options = nullptr;
    av_dict_set(&options, "preset", "medium", 0);
    if (v.coding == VideoCoding::H264) {
        av_dict_set(&options, "profile", "high", 0);
    } else {
        av_dict_set(&options, "x265-params", "bframes=0:log-level=error", 0);
        c->codec_tag = MKTAG('h', 'v', 'c', '1');
        // The codec library's default of one thread reaches this encoder as one frame encoded at a
        // time; none lets the encoder choose how many by the processors.
        c->thread_count = 0;
    }
    if (auto opened = open_stream(s, c, &s.video_stream, &options); !opened)
        return opened;
    s.video_stream->avg_frame_rate = c->framerate;
    s.video_stream->codecpar->codec_tag = c->codec_tag;

    // The conversion is on the way of every frame to the encoder: on several threads, it takes a
    // fraction of the time. Fewer threads (4 or 2) switch a little less but cost no less processor
    // or kernel time beside the encoder's.
    constexpr int kConversionThreads = 8;
    s.to_yuv = YuvConversion::create(c->width, c->height, kConversionThreads);
    if (!s.to_yuv)
        return failed(AVERROR(EINVAL));
    for (AVFrame** frame : {&s.picture, &s.spare}) {
        *frame = av_frame_alloc();
        if (!*frame)
            return failed(AVERROR(ENOMEM));
        (*frame)->format = c->pix_fmt;
        (*frame)->width = c->width;
        (*frame)->height = c->height;
        (*frame)->color_range = AVCOL_RANGE_MPEG;
        (*frame)->colorspace = AVCOL_SPC_BT709;
        (*frame)->color_primaries = AVCOL_PRI_BT709;
        (*frame)->color_trc = AVCOL_TRC_BT709;
        if (int rc = av_frame_get_buffer(*frame, 0); rc < 0)
            return failed(rc);
    }
    s.conversion = std::make_unique<ConversionAhead>(*s.to_yuv);
    return {};
}

std::expected<void, WriterError> MovieWriter::add_sound(const SoundStream& a) {
    State& s = *state_;
    const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_AAC);
    if (!codec)
        return no_encoder(AVERROR_ENCODER_NOT_FOUND);
    s.sound = avcodec_alloc_context3(codec);
    if (!s.sound)
        return failed(AVERROR(ENOMEM));
    AVCodecContext* c = s.sound;
    c->sample_fmt = AV_SAMPLE_FMT_FLTP;
    c->sample_rate = static_cast<int>(a.sample_rate);
    av_channel_layout_default(&c->ch_layout, static_cast<int>(a.channels));
    c->bit_rate = a.bits_per_second;
    c->time_base = AVRational{1, c->sample_rate};
    c->profile = FF_PROFILE_AAC_LOW;
    AVDictionary* options = nullptr;
    if (auto opened = open_stream(s, c, &s.sound_stream, &options); !opened)
        return opened;
    s.fifo = av_audio_fifo_alloc(AV_SAMPLE_FMT_FLTP, static_cast<int>(a.channels), 4096);
    s.sound_frame = av_frame_alloc();
    if (!s.fifo || !s.sound_frame)
        return failed(AVERROR(ENOMEM));
    s.sound_frame->format = c->sample_fmt;
    s.sound_frame->sample_rate = c->sample_rate;
    s.sound_frame->nb_samples = c->frame_size > 0 ? c->frame_size : 1024;
    int rc = av_channel_layout_copy(&s.sound_frame->ch_layout, &c->ch_layout);
    if (rc >= 0)
        rc = av_frame_get_buffer(s.sound_frame, 0);
    if (rc < 0)
        return failed(rc);
    s.sound_time_base = c->time_base;
    s.sound_ahead = std::make_unique<SoundAhead>(s);
    return {};
}

std::expected<void, WriterError> MovieWriter::begin() {
    State& s = *state_;
    AVDictionary* options = nullptr;
    if (!s.video_stream)
        av_dict_set(&options, "brand", "M4A ", 0);
    int rc = avformat_write_header(s.format, &options);
    av_dict_free(&options);
    if (rc < 0)
        return failed(rc);
    s.header_written = true;
    return {};
}

std::expected<void, WriterError> MovieWriter::write_video(std::span<const uint8_t> bgra) {
    State& s = *state_;
    if (!s.video || bgra.size() < static_cast<size_t>(s.video->width) * s.video->height * 4)
        return failed(AVERROR(EINVAL));
    int rc = av_frame_make_writable(s.spare);
    if (rc < 0)
        return failed(rc);
    s.conversion->start(bgra.data(), s.spare);
    std::expected<void, WriterError> sent = send_converted(s);
    // The bytes are the caller's again only once their conversion is done, whatever else failed.
    rc = s.conversion->wait();
    if (!sent)
        return sent;
    if (rc < 0)
        return failed(rc);
    std::swap(s.picture, s.spare);
    s.converted = true;
    return {};
}

std::expected<void, WriterError> MovieWriter::write_sound(std::span<const int16_t> samples) {
    State& s = *state_;
    if (!s.sound)
        return failed(AVERROR(EINVAL));
    s.sound_ahead->push(samples);
    auto ready = s.sound_ahead->take(false);
    if (!ready)
        return std::unexpected(ready.error());
    return write_packets(s, s.sound_stream, s.sound_time_base, std::move(*ready));
}

std::expected<void, WriterError> MovieWriter::finish() {
    State& s = *state_;
    if (s.video) {
        if (auto sent = send_converted(s); !sent)
            return sent;
        if (auto done = encode(s, nullptr); !done)
            return done;
    }
    if (s.sound) {
        s.sound_ahead->end();
        auto rest = s.sound_ahead->take(true);
        if (!rest)
            return std::unexpected(rest.error());
        if (auto written = write_packets(s, s.sound_stream, s.sound_time_base, std::move(*rest)); !written)
            return written;
    }
    int rc = av_write_trailer(s.format);
    if (rc < 0)
        return failed(rc);
    avio_flush(s.io);
    if (s.io->error < 0)
        return failed(s.io->error);
    return {};
}

}  // namespace platform::media_out
