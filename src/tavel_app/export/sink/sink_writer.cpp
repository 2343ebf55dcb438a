/*
 * Encodes one export into a movie file, taking frames from the caller and pulling the sound as it
 * goes. Opening settles the streams and starts the system writer; each frame is then handed over
 * and followed by the sound up to its end, and finishing sends the remaining sound before it
 * closes the movie. Two counters of sound frames, due and written, decide when another block is
 * needed.
 */
#include "tavel_app/export/sink/sink_writer.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <span>
#include <limits>

#include "tavel_app/export/sound/sound_blocks.h"

namespace tavel_app::export_::sink {
namespace {

using platform::media_out::WriterError;
using presets::SoundCodec;
using presets::VideoCodec;

// Wraps failures while the writer is set up; once it runs, failures go through write_error and
// come out as encode errors instead.
MediaError system_error(const WriterError& error) {
    return MediaError::decode(fmt::format("FFmpeg: {} ({})", error.message, error.code_text()));
}

MediaError write_error(const WriterError& error) {
    return MediaError::encode(fmt::format("{} ({})", error.message, error.code_text()));
}

// The cap is the largest int64_t although the result is unsigned, so the cast to a signed time in
// frame_sample_time cannot turn negative.
uint64_t clamp_to_i64(unsigned __int128 value) {
    constexpr auto kMax = static_cast<uint64_t>(std::numeric_limits<int64_t>::max());
    return value > kMax ? kMax : static_cast<uint64_t>(value);
}

}  // namespace

uint32_t aac_byte_rate(uint32_t kbps) {
    constexpr uint32_t kRates[] = {12'000, 16'000, 20'000, 24'000};
    uint64_t wanted = static_cast<uint64_t>(kbps) * 125;
    uint32_t best = kRates[0];
    for (uint32_t rate : kRates) {
        // Subtracts the smaller from the larger, since an unsigned difference would wrap. The
        // strict comparison below keeps the earlier rate when two are as near: 176 gives 22,000,
        // which is 2,000 from both 20,000 and 24,000, and stays at 20,000.
        auto distance = [&](uint32_t r) { return r > wanted ? r - wanted : wanted - r; };
        if (distance(rate) < distance(best))
            best = rate;
    }
    return best;
}

uint64_t sound_frame_count(const sound::ExportSound* sound, uint32_t rate, Rational length) {
    if (!sound || length.numerator <= 0)
        return 0;
    auto den = static_cast<unsigned __int128>(length.denominator);
    auto product = static_cast<unsigned __int128>(length.numerator) * rate;
    unsigned __int128 n = product / den;
    // Rounds without floating point: half a second at rate 3 is 3/2, so n is 1 with remainder 1,
    // and 2 x 1 >= 2 makes it 2.
    if (2 * (product % den) >= den)
        ++n;
    return clamp_to_i64(n);
}

SampleTime frame_sample_time(FrameRate rate, uint64_t k) {
    auto at = [&](uint64_t frame) {
        unsigned __int128 units = static_cast<unsigned __int128>(rate.denominator) * frame * kUnitsPerSecond;
        return static_cast<int64_t>(clamp_to_i64(units / rate.numerator));
    };
    // The duration is the gap to the next frame's truncated start, so frames meet exactly: at
    // 30000/1001 frame 0 lasts 333,666 units and frame 1 lasts 333,667.
    int64_t start = at(k);
    return {start, at(k + 1) - start};
}

int16_t to_pcm16(float sample) {
    // clamp lets NaN through, and converting NaN to an integer is undefined.
    if (std::isnan(sample))
        return 0;
    float clamped = std::clamp(sample, -1.0f, 1.0f);
    double scaled = std::round(static_cast<double>(clamped) * 32767.0);
    return static_cast<int16_t>(std::clamp(scaled, -32768.0, 32767.0));
}

void pack_rows(size_t rows, size_t row_bytes, const uint8_t* source, size_t stride, std::vector<uint8_t>& out) {
    size_t at = out.size();
    out.resize(at + rows * row_bytes);
    for (size_t i = 0; i < rows; ++i)
        std::memcpy(out.data() + at + i * row_bytes, source + i * stride, row_bytes);
}

std::expected<SinkWriter, MediaError> SinkWriter::open(int fd, const ExportSettings& s,
                                                       sound::ExportSound* sound) {
    using namespace platform::media_out;
    std::optional<VideoStream> video;
    // The refusals that depend on the settings alone come before the writer is created, so fd has
    // not been used by then.
    if (s.has_picture()) {
        if (s.video_codec != VideoCodec::H264 && s.video_codec != VideoCodec::Hevc)
            return std::unexpected(MediaError::codec_unavailable(
                fmt::format("{} cannot be encoded on Linux", presets::codec_name(s.video_codec))));
        video = VideoStream{s.video_codec == VideoCodec::H264 ? VideoCoding::H264 : VideoCoding::Hevc,
                            s.width,
                            s.height,
                            s.rate.numerator,
                            s.rate.denominator,
                            settings::video_bits_per_second(s)};
    }
    std::optional<SoundStream> audio;
    if (s.has_sound()) {
        if (s.sound.tag == SoundCodec::Tag::Pcm)
            return std::unexpected(MediaError::codec_unavailable("uncompressed sound in MOV needs macOS"));
        if (s.channels < 1 || s.channels > 2 || (s.sample_rate != 44'100 && s.sample_rate != 48'000))
            return std::unexpected(
                MediaError::invalid("AAC export on Linux takes one or two channels at 44.1 or 48 kHz"));
        audio = SoundStream{s.sample_rate, s.channels, aac_byte_rate(s.sound.value) * 8};
    }

    auto kind = video ? OutputKind::Mp4 : OutputKind::M4a;
    auto writer = MovieWriter::create(fd, kind);
    if (!writer)
        return std::unexpected(system_error(writer.error()));
    if (video) {
        if (auto added = (*writer)->add_video(*video); !added) {
            if (added.error().kind == WriterError::Kind::NoEncoder)
                return std::unexpected(
                    MediaError::codec_unavailable("this computer has no encoder for the chosen video format"));
            return std::unexpected(system_error(added.error()));
        }
    }
    if (audio) {
        if (auto added = (*writer)->add_sound(*audio); !added)
            return std::unexpected(system_error(added.error()));
    }
    if (auto begun = (*writer)->begin(); !begun)
        return std::unexpected(system_error(begun.error()));

    SinkWriter sink;
    sink.writer_ = std::move(*writer);
    sink.settings_ = s;
    // Only a bare pointer is kept, so the caller's sound must outlive the sink. Without an audio
    // stream it stays null, which makes total_ 0 and write_sound return at once.
    sink.sound_ = audio ? sound : nullptr;
    sink.total_ = sound_frame_count(sink.sound_, s.sample_rate, s.duration);
    return sink;
}

std::expected<void, MediaError> SinkWriter::write_frame(uint64_t k, const media::picture::Picture& picture) {
    if (picture.width != settings_.width || picture.height != settings_.height)
        return std::unexpected(MediaError::invalid("a frame does not match the export size"));
    const size_t row = static_cast<size_t>(picture.width) * 4;
    const auto& plane = picture.planes.empty() ? media::picture::PicturePlane{} : picture.planes.front();
    const size_t length = plane.data ? plane.data->size() : 0;
    // The last row needs no padding after it: 128 x 72 with a stride of 532 needs 532 x 71 + 512 =
    // 38,284 bytes. Height 0 is tested first because height - 1 would wrap.
    if (picture.height == 0 || plane.stride < row || length < plane.stride * (picture.height - 1) + row)
        return std::unexpected(MediaError::invalid("the frame is shorter than its size"));
    if (uint64_t{row} * picture.height >= (uint64_t{1} << 32))
        return std::unexpected(MediaError::invalid("a frame is too large"));
    // Rows that follow each other already are handed over as they are: no copy of the frame.
    std::span<const uint8_t> rows(plane.data->data(), row * picture.height);
    if (plane.stride != row) {
        packed_.clear();
        pack_rows(picture.height, row, plane.data->data(), plane.stride, packed_);
        rows = packed_;
    }
    if (auto written = writer_->write_video(rows); !written)
        return std::unexpected(write_error(written.error()));
    if (!sound_)
        return {};
    // The sound up to this frame's end, converted from 100-ns units to sound frames.
    SampleTime t = frame_sample_time(settings_.rate, k);
    // At 25 frames a second and 48 kHz, frame 0 ends at 400,000 units, or sound frame 1,920.
    auto end = static_cast<unsigned __int128>(t.time + t.duration) * settings_.sample_rate / kUnitsPerSecond;
    return write_sound(static_cast<uint64_t>(end));
}

std::expected<void, MediaError> SinkWriter::write_sound(uint64_t target) {
    if (!sound_)
        return {};
    const uint32_t channels = settings_.channels;
    uint64_t until = std::min(target, total_);
    while (written_ < until) {
        // A block is cut by the total, not by the target, so sound may run ahead of the picture: a
        // target of 1,920 writes 4,096 frames, the next frame's 3,840 then writes nothing, and
        // 5,760 brings the second block.
        uint64_t n = std::min(total_ - written_, kSoundBlockFrames);
        block_.assign(n * channels, 0.0f);
        // The sound is read in order; past its end the block stays silent.
        if (auto filled = sound_->interleave_next(channels, block_); !filled)
            return std::unexpected(filled.error());
        pcm_.resize(block_.size());
        std::transform(block_.begin(), block_.end(), pcm_.begin(), to_pcm16);
        if (auto sent = writer_->write_sound(pcm_); !sent)
            return std::unexpected(write_error(sent.error()));
        written_ += n;
    }
    return {};
}

std::expected<void, MediaError> SinkWriter::finish() {
    // The target is cut to total_ inside write_sound, so this drains whatever is left; it has to
    // come before the writer closes the movie.
    if (auto rest = write_sound(std::numeric_limits<uint64_t>::max()); !rest)
        return rest;
    if (auto done = writer_->finish(); !done)
        return std::unexpected(write_error(done.error()));
    return {};
}

}  // namespace tavel_app::export_::sink
