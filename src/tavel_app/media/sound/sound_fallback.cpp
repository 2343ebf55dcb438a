/*
 * Decodes the first audio stream of a file through the platform's source reader, as the second try
 * of decode_audio_file(). It checks the native format, asks for output with the same channels and
 * rate, and then splits the interleaved blocks into channels until the stream ends. The kind of
 * error matters to the caller, which merges a CodecUnavailable message with that of the first try
 * and returns other results as they are.
 */
#include <algorithm>
#include <cmath>
#include <limits>

#include <fmt/format.h>

#include "common/audio_core/frames.h"
#include "platform/media/source_reader.h"
#include "tavel_app/media/sound/sound_file.h"

namespace tavel_app::media::sound {

namespace {

namespace pm = platform::media;

// Frames reserved up front at most, whatever the duration claims: the claim is the file's word.
constexpr uint64_t kMostReservedSamples = 1u << 24;

// `step` completes the phrase "could not ...". I/O errors and cancellation keep their own kinds,
// so neither is mistaken for a format the codec lacks.
AudioError system_codec_failure(const char* step, const pm::ReaderError& error) {
    switch (error.kind) {
        case pm::ReaderError::Kind::Io:
            return AudioError::io(error.io);
        case pm::ReaderError::Kind::Interrupted:
            return AudioError::cancelled();
        default:
            return AudioError::unsupported(
                fmt::format("system codec could not {} ({})", step, error.code_text()));
    }
}

}  // namespace

std::expected<AudioBuffer, AudioError> decode_with_media_foundation(const std::filesystem::path& path,
                                                                    const SoundLimits& limits) {
    auto opened = pm::SourceReader::open(path);
    if (!opened) {
        return std::unexpected(system_codec_failure("open the file", opened.error()));
    }
    pm::SourceReader& reader = **opened;
    auto native = reader.native_type(pm::kFirstAudioStream);
    if (!native) {
        return std::unexpected(AudioError::unsupported("the file has no sound FFmpeg can read"));
    }
    const uint32_t channels = native->channels.value_or(0);
    const uint32_t rate = native->sample_rate.value_or(0);
    if (auto ok = check_audio_format(limits, rate, channels); !ok) {
        return std::unexpected(ok.error());
    }
    if (auto selected = reader.select_only(pm::kFirstAudioStream); !selected) {
        return std::unexpected(system_codec_failure("open the sound", selected.error()));
    }
    if (auto output = reader.set_sound_output(pm::kFirstAudioStream, channels, rate); !output) {
        // Told apart first, or a cancelled call would be reported as a missing decoder.
        if (output.error().kind == pm::ReaderError::Kind::Interrupted) {
            return std::unexpected(AudioError::cancelled());
        }
        return std::unexpected(AudioError::codec_unavailable("FFmpeg has no decoder for this sound"));
    }

    uint64_t estimate = 0;
    if (auto ticks = reader.duration()) {
        // Ticks times rate may exceed 64 bits, so the product is formed in 128 before the
        // division.
        unsigned __int128 frames = static_cast<unsigned __int128>(*ticks) * rate / pm::kTicksPerSecond;
        estimate = frames > std::numeric_limits<uint64_t>::max() ? std::numeric_limits<uint64_t>::max()
                                                                 : static_cast<uint64_t>(frames);
    }
    unsigned __int128 estimated_samples = static_cast<unsigned __int128>(estimate) * channels;
    // Refuses by the stated duration before anything is read. The loop below counts again, because
    // the duration may be absent or too short.
    if (estimated_samples > max_total_samples(limits)) {
        return std::unexpected(AudioError::limit("too much audio to hold in memory"));
    }
    std::vector<std::vector<float>> out(channels);
    // The cap is shared among the channels: two get at most 8,388,608 frames each, and longer
    // sounds grow as they are read.
    const uint64_t reserve = std::min<uint64_t>(estimate, kMostReservedSamples / channels);
    for (auto& channel : out) {
        channel.reserve(static_cast<size_t>(reserve));
    }

    uint64_t stored = 0;
    for (;;) {
        auto sample = reader.read_sample(pm::kFirstAudioStream);
        if (!sample) {
            return std::unexpected(system_codec_failure("decode", sample.error()));
        }
        if (sample->decoder_failed) {
            return std::unexpected(AudioError::damaged("the system decoder failed"));
        }
        // Floats that do not fill a whole frame are dropped: 7 floats in stereo make 3 frames.
        const size_t frames = sample->sound.size() / channels;
        if (frames > 0) {
            stored += static_cast<uint64_t>(frames) * channels;
            if (stored > max_total_samples(limits)) {
                return std::unexpected(AudioError::limit("too much audio to hold in memory"));
            }
            const float* data = sample->sound.data();
            for (size_t f = 0; f < frames; ++f) {
                for (size_t c = 0; c < channels; ++c) {
                    float v = data[f * channels + c];
                    out[c].push_back(common::audio_core::sane_sample(v));
                }
            }
        }
        // Tested after the copy, so a block that carries the end mark still gives its samples.
        if (sample->end_of_stream) {
            break;
        }
    }
    return AudioBuffer::make(std::move(out), rate);
}

}  // namespace tavel_app::media::sound
