#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

#include "document/time/time_range.h"
#include "common/media_error/media_error.h"

namespace tavel_app::media::sound {

using common::media_error::MediaError;

// The stream index that stands for the first sound stream of a file.
inline constexpr uint32_t kFirstAudioStream = 0xFFFF'FFFD;

struct AudioReaderOptions {
    std::optional<document::time::TimeRange> range;  // read only this part of the file
    std::optional<uint32_t> rate;                    // the rate wanted; absent: the stream's own
    std::optional<uint32_t> stream;                  // absent: the first sound stream
};

// One block of decoded sound: interleaved floats, whole frames, never empty.
struct SoundBlock {
    std::vector<float> samples;
    uint64_t start_frame = 0;  // counted from the start of the reading
    uint64_t channels = 0;
    uint32_t sample_rate = 0;
};

// A sound decoder that reads forward block after block. Used by one thread at a time.
class AudioDecoder {
  public:
    virtual ~AudioDecoder() = default;
    // The next block, or nothing at the end of the sound (and ever after). An error changes
    // nothing; a later call reads again.
    virtual std::expected<std::optional<SoundBlock>, MediaError> next_block() = 0;
};

// The sound of a media file through the system's streaming reader, as interleaved 32-bit floats at
// the requested or native rate and the native channel count.
std::expected<std::unique_ptr<AudioDecoder>, MediaError> open_audio_reader_mf(
    const std::filesystem::path& path, AudioReaderOptions options = {});

}  // namespace tavel_app::media::sound
