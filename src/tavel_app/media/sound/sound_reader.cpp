/*
 * Opens one audio stream through the system's source reader and hands it out block by block as
 * float samples. The opening function checks the format, selects the stream, sets the output and
 * seeks, in that order, and then passes the reader to a decoder that pulls samples until the
 * stream or the requested range ends. Range ends are compared in the reader's ticks, while block
 * positions are counted in frames at the output rate.
 */
#include "tavel_app/media/sound/sound_reader.h"

#include <fmt/format.h>

#include "common/audio_core/frames.h"
#include "platform/media/source_reader.h"
#include "tavel_app/media/system/system_reader.h"

namespace tavel_app::media::sound {

namespace {

namespace pm = platform::media;
using document::time::Rational;

// t × scale rounded to the nearest integer (halves up), saturated to 64 bits.
int64_t scaled(Rational t, int64_t scale) {
    // Computes the floor of (2 × numerator × scale + denominator) / (2 × denominator), in 128 bits
    // so that the product fits. The denominator must be positive. For 1/2 at scale 3 this is 8 / 4
    // = 2, so 1.5 rounds up.
    __int128 n = static_cast<__int128>(t.numerator) * scale * 2 + t.denominator;
    __int128 d = static_cast<__int128>(t.denominator) * 2;
    __int128 q = n / d;
    // Division truncates toward zero, so negative quotients with a remainder need one step down.
    // For -2/3 at scale 1, -1 / 6 gives 0 and is corrected to -1.
    if (n % d != 0 && n < 0) {
        --q;
    }
    if (q > INT64_MAX) {
        return INT64_MAX;
    }
    if (q < INT64_MIN) {
        return INT64_MIN;
    }
    return static_cast<int64_t>(q);
}

// Owns the reader and goes forward through one stream. The channel count must not be 0, since
// next_block() divides by it.
class SystemAudioDecoder final : public AudioDecoder {
  public:
    SystemAudioDecoder(std::unique_ptr<pm::SourceReader> reader, uint32_t stream, uint64_t channels,
                       uint32_t rate, std::optional<int64_t> end_position, uint64_t position)
        : reader_(std::move(reader)),
          stream_(stream),
          channels_(channels),
          sample_rate_(rate),
          end_position_(end_position),
          position_(position) {}

    // An empty optional means the end and repeats on later calls without touching the reader.
    std::expected<std::optional<SoundBlock>, MediaError> next_block() override {
        if (ended_) {
            return std::optional<SoundBlock>{};
        }
        for (;;) {
            auto sample = reader_->read_sample(stream_);
            if (!sample) {
                return std::unexpected(system::system_failure(sample.error()));
            }
            if (sample->decoder_failed) {
                return std::unexpected(MediaError::decode("the system decoder failed"));
            }
            // The range end is exclusive and is tested against a sample's start, so a block that
            // begins before it is passed on whole. A sample without a timestamp cannot end the
            // range.
            if (sample->end_of_stream ||
                (end_position_ && sample->timestamp && *sample->timestamp >= *end_position_)) {
                ended_ = true;
                return std::optional<SoundBlock>{};
            }
            // Counts whole frames and drops a partial one: 13 samples in two channels give 6
            // frames and keep 12 samples. An empty sample is skipped, so it isn't taken for the
            // end.
            const uint64_t frames = sample->sound.size() / channels_;
            if (frames == 0) {
                continue;
            }
            SoundBlock block;
            sample->sound.resize(static_cast<size_t>(frames * channels_));
            block.samples = std::move(sample->sound);
            for (float& v : block.samples) v = common::audio_core::sane_sample(v);
            block.start_frame = position_;
            block.channels = channels_;
            block.sample_rate = sample_rate_;
            position_ += frames;
            return block;
        }
    }

  private:
    std::unique_ptr<pm::SourceReader> reader_;
    uint32_t stream_;
    uint64_t channels_;
    uint32_t sample_rate_;
    std::optional<int64_t> end_position_;
    uint64_t position_;
    bool ended_ = false;
};

}  // namespace

std::expected<std::unique_ptr<AudioDecoder>, MediaError> open_audio_reader_mf(
    const std::filesystem::path& path, AudioReaderOptions options) {
    auto opened = pm::SourceReader::open(path);
    if (!opened) {
        return std::unexpected(system::system_failure(opened.error()));
    }
    pm::SourceReader& reader = **opened;
    const uint32_t stream = options.stream.value_or(kFirstAudioStream);
    auto native = reader.native_type(stream);
    if (!native) {
        return std::unexpected(MediaError::unsupported("the file has no sound the system can read"));
    }
    // An unstated channel count becomes 0 and is refused here, which keeps the decoder's division
    // valid.
    const uint32_t channels = native->channels.value_or(0);
    if (channels == 0 || channels > 32) {
        return std::unexpected(MediaError::limit(fmt::format("{} audio channels", channels)));
    }
    // A requested rate replaces the native one and must pass the same bounds.
    const uint32_t rate = options.rate ? *options.rate : native->sample_rate.value_or(0);
    if (rate < 1'000 || rate > 768'000) {
        return std::unexpected(MediaError::damaged("the sound has an impossible sample rate"));
    }
    if (auto selected = reader.select_only(stream); !selected) {
        return std::unexpected(system::system_failure(selected.error()));
    }
    if (auto output = reader.set_sound_output(stream, channels, rate); !output) {
        // Cancellation is told apart first, or it would be reported as a missing codec.
        if (output.error().kind == pm::ReaderError::Kind::Interrupted) {
            return std::unexpected(MediaError::cancelled());
        }
        return std::unexpected(MediaError::codec_unavailable("FFmpeg cannot decode this sound"));
    }
    std::optional<int64_t> end_position;
    uint64_t position = 0;
    if (options.range) {
        const Rational start = options.range->start;
        end_position = scaled(options.range->end(), pm::kTicksPerSecond);
        if (auto sought = reader.seek(scaled(start, pm::kTicksPerSecond)); !sought) {
            return std::unexpected(system::system_failure(sought.error()));
        }
        // Block positions start at the range's start in output frames: half a second at 48,000 Hz
        // is 24,000. A negative start counts from 0.
        int64_t first = scaled(start, rate);
        position = first < 1 ? 0 : static_cast<uint64_t>(first);
    }
    return std::make_unique<SystemAudioDecoder>(std::move(*opened), stream, channels, rate, end_position,
                                                position);
}

}  // namespace tavel_app::media::sound
