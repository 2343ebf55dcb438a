#pragma once

#include <array>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <vector>

#include "tavel_app/media/boxes/box_reader.h"
#include "tavel_app/media/info/movie_info.h"

namespace tavel_app::media::boxes {

struct TimeToSample {
    uint32_t count = 0;
    uint32_t delta = 0;
    bool operator==(const TimeToSample&) const = default;
};

// The offset keeps its 32 raw bits; version 1 boxes store a signed value.
struct CompositionOffset {
    uint32_t count = 0;
    uint32_t offset = 0;
    bool operator==(const CompositionOffset&) const = default;
};

struct SampleToChunk {
    uint32_t first_chunk = 0;
    uint32_t samples_per_chunk = 0;
    bool operator==(const SampleToChunk&) const = default;
};

// A "tmcd" sample entry.
struct TimecodeDescription {
    uint32_t time_scale = 0;
    uint32_t frame_duration = 0;
    uint8_t number_of_frames = 0;
    bool drop_frame = false;
    bool operator==(const TimecodeDescription&) const = default;
};

// One "trak" box: its sample tables and its first sample description.
struct Mp4Track {
    std::vector<TimeToSample> time_to_sample;
    std::vector<CompositionOffset> composition_offsets;
    std::vector<SampleToChunk> sample_to_chunk;
    std::vector<uint32_t> sample_sizes;  // empty when all samples share sample_size
    std::vector<uint64_t> chunk_offsets;
    std::optional<std::vector<uint32_t>> sync_samples;  // 1-based; absent without "stss"
    std::optional<std::string> language;
    uint64_t duration = 0;  // media time-scale units
    int64_t edit_media_time = 0;
    std::optional<info::PixelAspect> pixel_aspect;
    std::optional<uint16_t> depth;
    std::optional<info::ColourInfo> colour;
    std::optional<TimecodeDescription> timecode;
    uint32_t track_id = 0;
    FourCc handler{};
    uint32_t timescale = 0;
    std::array<uint32_t, 9> matrix{};  // stored order a, b, u, c, d, v, x, y, w; fixed point kept raw
    FourCc sample_entry{};
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t channels = 0;
    uint32_t sample_rate = 0;  // whole hertz
    uint32_t sample_size = 0;
    uint32_t sample_count = 0;
    bool enabled = true;

    bool operator==(const Mp4Track&) const = default;
};

// What the walk of one "moov" box gathers.
struct MovieBox {
    uint32_t timescale = 0;  // "mvhd"; 0 without one
    uint64_t duration = 0;
    std::vector<Mp4Track> tracks;  // file order, at most max_streams
    bool fragmented = false;       // a "mvex" child
};

// The box reader's result for a whole file, kept until it is combined with the system reader's.
struct BoxReport {
    std::vector<Mp4Track> tracks;  // of the last "moov" box
    std::optional<info::TimecodeInfo> timecode;
    uint64_t movie_duration = 0;
    uint32_t movie_timescale = 0;
};

// The handler for the children of a "moov" box (walked at depth 1).
std::expected<void, MediaError> read_movie_child(MovieBox& movie, BoxSource& file, const BoxHeader& header,
                                                 WalkContext& context);

// The handler for every box below a "trak" box; it descends into "edts", "mdia", "minf" and "stbl".
struct TrackState {
    const MediaLimits& limits;
    Mp4Track& track;
    uint64_t depth = 2;
};
std::expected<void, MediaError> read_track_child(TrackState& state, BoxSource& file, const BoxHeader& header,
                                                 WalkContext& context);

// Walks the body of a "moov" box at depth 1 into `movie`.
std::expected<void, MediaError> read_movie_box(BoxSource& file, const BoxHeader& moov, WalkContext& context,
                                               MovieBox& movie);

}  // namespace tavel_app::media::boxes
