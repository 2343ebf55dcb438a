#pragma once

#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "common/audio_core/audio_buffer.h"
#include "platform/media_out/movie_writer.h"
#include "tavel_app/export/settings/settings.h"
#include "tavel_app/export/sound/sound_blocks.h"
#include "common/media_error/media_error.h"
#include "tavel_app/media/picture/picture.h"

namespace tavel_app::export_::sink {

using common::media_error::MediaError;
using settings::ExportSettings;
using settings::FrameRate;
using settings::Rational;

inline constexpr int64_t kUnitsPerSecond = 10'000'000;
inline constexpr uint64_t kSoundBlockFrames = 4'096;

// The AAC stream's bytes per second: the nearest of 12,000 / 16,000 / 20,000 / 24,000 to
// kbit/s × 125, the lower on a tie.
uint32_t aac_byte_rate(uint32_t kbps);
// Frames of sound in an export of `length` seconds (halves rounded up), 0 without sound.
uint64_t sound_frame_count(const sound::ExportSound* sound, uint32_t rate, Rational length);
// Where frame k starts and how long it lasts, in 100-ns units (128-bit, truncating).
struct SampleTime {
    int64_t time = 0;
    int64_t duration = 0;
};
SampleTime frame_sample_time(FrameRate rate, uint64_t k);
// The float sample as 16 bits: clamped to ±1, × 32,767, halves away from zero; NaN is silence.
int16_t to_pcm16(float sample);
// Appends `rows` rows of `row_bytes` from a strided source.
void pack_rows(size_t rows, size_t row_bytes, const uint8_t* source, size_t stride, std::vector<uint8_t>& out);

// One export's encoder over the system's movie writer: checks the settings, adds the streams and
// takes frames and sound in the order the export hands them.
class SinkWriter {
  public:
    // The writer on `fd` (the encoder's file) for these settings and the mixed sound (none
    // without sound), which it reads from its start as the movie needs it. Refusals: a codec other than H264 and Hevc, PCM sound, AAC other than one
    // or two channels at 44.1 or 48 kHz, an encoder that is missing.
    static std::expected<SinkWriter, MediaError> open(int fd, const ExportSettings& settings,
                                                      sound::ExportSound* sound);

    // Frame k (from 0) as the pipeline delivered it, then the sound up to its end.
    std::expected<void, MediaError> write_frame(uint64_t k, const media::picture::Picture& picture);
    // The sound up to frame `target` (UINT64_MAX: all of it), in blocks of 4,096 frames.
    std::expected<void, MediaError> write_sound(uint64_t target);
    // The rest of the sound, then the movie header.
    std::expected<void, MediaError> finish();

    uint64_t sound_written() const { return written_; }
    uint64_t sound_total() const { return total_; }

  private:
    SinkWriter() = default;
    std::unique_ptr<platform::media_out::MovieWriter> writer_;
    ExportSettings settings_;
    sound::ExportSound* sound_ = nullptr;
    uint64_t written_ = 0;
    uint64_t total_ = 0;
    std::vector<uint8_t> packed_;
    std::vector<float> block_;
    std::vector<int16_t> pcm_;
};

}  // namespace tavel_app::export_::sink
