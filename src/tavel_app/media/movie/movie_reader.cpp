/*
 * Describes one movie file by combining two readers. read_movie asks the system reader first and
 * then the box reader, which handles MP4 and QuickTime. When both succeed, the box tracks are
 * merged into the system's streams; when the system fails for a reason that does not rule out the
 * path, a box report with at least one track becomes the description. The limits in check_movie
 * are applied last, to whichever record came out. A box reader failure is dropped if the system
 * reader succeeded.
 */
#include "tavel_app/media/movie/movie_reader.h"

#include <numeric>
#include <optional>
#include <utility>

#include <fmt/format.h>

#include "tavel_app/media/boxes/box_reader.h"
#include "tavel_app/media/boxes/track_codecs.h"
#include "tavel_app/media/info/stream_description.h"
#include "tavel_app/media/tracks/merge_box_tracks.h"
#include "tavel_app/media/tracks/video_streams.h"

namespace tavel_app::media::movie {

namespace {

using boxes::BoxReport;
using boxes::Mp4Track;
using common::media_error::MediaError;
using common::media_error::MediaLimits;
using info::ContainerKind;
using info::fourcc;
using info::MovieInfo;
using info::Rational;

// Integer and float PCM share one kind. A tag that is not listed is kept as lower-case hex of at
// least four digits, so 0x0161 becomes "0161".
info::SourceAudioCodec audio_codec_of_tag(const std::optional<uint32_t>& subtype) {
    using Codec = info::SourceAudioCodec;
    using Kind = Codec::Kind;
    if (!subtype)
        return Codec::other("none");
    switch (*subtype) {
        case 0x0001:
        case 0x0003:
            return Codec::known(Kind::Pcm);
        case 0x0055:
            return Codec::known(Kind::Mp3);
        case 0x1600:
        case 0x1610:
            return Codec::known(Kind::Aac);
        case 0x2000:
            return Codec::known(Kind::Ac3);
        case 0x6C61:
            return Codec::known(Kind::Alac);
        case 0x704F:
            return Codec::known(Kind::Opus);
        case 0xF1AC:
            return Codec::known(Kind::Flac);
        default:
            return Codec::other(fmt::format("{:04x}", *subtype));
    }
}

std::expected<MovieInfo, MediaError> read_with_system(const std::filesystem::path& path,
                                                      const MediaLimits& limits, info::SystemReader& system) {
    auto source = system.open(path);
    if (!source)
        return std::unexpected(source.error());
    // The reference borrows from source, which owns the opened file until this function returns.
    info::SystemSource& reader = **source;
    const Rational duration = reader.duration().value_or(Rational{});
    if (limits.max_streams == 0)
        return std::unexpected(MediaError::limit("too many streams"));
    MovieInfo movie;
    const uint64_t count = reader.stream_count();
    for (uint64_t i = 0; i < count; ++i) {
        // The id is the system's own index, and streams that are passed over use one up too. If
        // stream 1 is neither video nor sound, the records carry ids 0 and 2.
        const auto stream_id = static_cast<uint32_t>(i);
        if (auto type = reader.native_type(i); type && type->major) {
            if (*type->major == info::SystemStreamType::Major::Video) {
                movie.video.push_back(info::describe_mf_video_stream(stream_id, *type, duration));
            } else if (*type->major == info::SystemStreamType::Major::Audio) {
                info::AudioStreamInfo audio;
                audio.codec = audio_codec_of_tag(type->subtype);
                // The system gives one duration for the whole file, so each stream record receives
                // the same one. The language stays absent, as SystemStreamType has no field for
                // it.
                audio.duration = duration;
                audio.stream_id = stream_id;
                audio.channels = type->channels.value_or(0);
                audio.sample_rate = type->sample_rate.value_or(0);
                movie.audio.push_back(std::move(audio));
            }
        }
        if (i + 1 >= limits.max_streams)
            return std::unexpected(MediaError::limit("too many streams"));
    }
    // A file that opens but has no video or sound counts as a failure, which lets read_movie turn
    // to the box reader.
    if (movie.video.empty() && movie.audio.empty()) {
        return std::unexpected(MediaError::unsupported("the system cannot read this file"));
    }
    // The container and the file size are left at their defaults here; read_movie fills them in.
    movie.path = path;
    movie.reader = info::kSystemReaderLabel;
    movie.duration = duration;
    return movie;
}

// The first sample of a track, for the one timecode sample that is read.
struct Sample {
    // Counted from the start of the file, as the bounds check in read_timecode relies on.
    uint64_t offset = 0;
    uint32_t size = 0;
};

// Where the first sample lies: nothing when the track has none, or an error text that means the
// track gives no timecode. A table of every sample is not built: only the first sample is read.
std::expected<std::optional<Sample>, const char*> first_sample(const Mp4Track& track) {
    if (track.sample_count == 0)
        return std::nullopt;
    const auto& runs = track.sample_to_chunk;
    const uint64_t last_chunk = track.chunk_offsets.size();
    for (size_t k = 0; k < runs.size(); ++k) {
        // Chunk numbers start at 1. A 0 is read as 1, since the index first - 1 below would
        // otherwise wrap around.
        const uint64_t first = runs[k].first_chunk == 0 ? 1 : runs[k].first_chunk;
        // One past the run's last chunk. The final run reaches to the end of the table: with 3
        // chunks and a single run starting at 1, end is 4.
        uint64_t end = last_chunk + 1;
        if (k + 1 < runs.size()) {
            if (runs[k + 1].first_chunk < first)
                return std::unexpected("the chunk table runs backwards");
            end = runs[k + 1].first_chunk;
        }
        // A run without samples or chunks cannot hold the first sample, so the search moves on.
        // The test against last_chunk also guards the index into chunk_offsets.
        if (runs[k].samples_per_chunk == 0 || first >= end || first > last_chunk)
            continue;
        uint32_t size = track.sample_size;
        // A non-zero sample_size applies to the whole track; 0 means that the sizes are listed one
        // by one.
        if (size == 0) {
            if (track.sample_sizes.empty())
                return std::unexpected("fewer sample sizes than samples");
            size = track.sample_sizes.front();
        }
        // The first sample lies at the very start of its chunk, so the chunk's offset is the
        // sample's offset.
        return Sample{track.chunk_offsets[first - 1], size};
    }
    // The track claims samples but no run places one in a chunk. This is the same answer as for an
    // empty track, not an error.
    return std::nullopt;
}

std::optional<info::TimecodeInfo> read_timecode(boxes::BoxSource& file, const std::vector<Mp4Track>& tracks,
                                                const MediaLimits& limits, uint64_t file_size) {
    const Mp4Track* track = nullptr;
    // The first "tmcd" track that has a timecode description wins; later ones are not looked at.
    for (const auto& candidate : tracks) {
        if (candidate.handler == fourcc("tmcd") && candidate.timecode) {
            track = &candidate;
            break;
        }
    }
    if (track == nullptr)
        return std::nullopt;
    // Too many samples cost the file its timecode but do not fail the report.
    if (track->sample_count > limits.max_samples)
        return std::nullopt;

    // There are two levels here: an error text ends the search without a timecode, while success
    // without a sample goes on with start frame 0.
    const auto found = first_sample(*track);
    if (!found)
        return std::nullopt;
    uint32_t start_frame = 0;
    // The test against UINT64_MAX - 4 comes first so that offset + 4 cannot wrap and pass the file
    // size check. A sample that is too short or lies past the end leaves the start frame at 0.
    if (const auto& sample = *found;
        sample && sample->size >= 4 && sample->offset < UINT64_MAX - 4 && sample->offset + 4 <= file_size) {
        uint8_t bytes[4];
        if (!file.read_at(sample->offset, bytes))
            return std::nullopt;
        // The frame number is stored with the highest byte first: 00 01 51 80 is 86400.
        start_frame =
            uint32_t{bytes[0]} << 24 | uint32_t{bytes[1]} << 16 | uint32_t{bytes[2]} << 8 | bytes[3];
    }

    const boxes::TimecodeDescription& description = *track->timecode;
    if (description.time_scale != 0 && description.frame_duration != 0) {
        // The counting rate is time_scale over frame_duration in lowest terms, so 2500 and 100
        // give 25/1. The gcd cannot be 0, as both parts were checked.
        const uint32_t g = std::gcd(description.time_scale, description.frame_duration);
        const uint64_t n = description.time_scale / g;
        const uint64_t d = description.frame_duration / g;
        if (n * 100 >= d && n <= d * 1000) {
            // The drop-frame flag is believed just for 30000/1001 and its multiples such as
            // 60000/1001. With 24000/1001 the flag is cleared.
            const bool drop = d == 1001 && description.drop_frame && n % 30000 == 0;
            return info::TimecodeInfo{
                start_frame, {static_cast<uint32_t>(n), static_cast<uint32_t>(d)}, drop};
        }
    }
    // Fallback when the ratio has a zero part or is out of range: the whole number of frames
    // serves as the rate. Such a rate is never drop-frame.
    if (description.number_of_frames != 0) {
        return info::TimecodeInfo{start_frame, {description.number_of_frames, 1}, false};
    }
    return std::nullopt;
}

MovieInfo from_box_report(const BoxReport& report, const MediaError& system_error) {
    MovieInfo movie;
    // Video tracks are picked out by video_streams, whereas sound tracks are chosen in the loop
    // below by their "soun" handler.
    movie.video = tracks::video_streams(report.tracks);
    for (const auto& track : report.tracks) {
        if (track.handler != fourcc("soun"))
            continue;
        info::AudioStreamInfo audio;
        audio.language = track.language;
        audio.codec = boxes::audio_codec_of(track.sample_entry);
        audio.duration = info::media_duration(track.duration, track.timescale);
        audio.stream_id = track.track_id;
        audio.channels = track.channels;
        audio.sample_rate = track.sample_rate;
        movie.audio.push_back(std::move(audio));
    }
    // Taken from the movie header, not from the longest track. A zero timescale gives 0/1.
    movie.duration = info::media_duration(report.movie_duration, report.movie_timescale);
    movie.timecode = report.timecode;
    // The system's error goes into the label, so a caller can still see why the box reader had to
    // answer.
    movie.reader =
        fmt::format("{} (the system could not open it: {})", "box reader", common::media_error::to_string(system_error));
    return movie;
}

// These kinds end the whole read. The others, such as Decode or CodecUnavailable, still give the
// box reader its turn.
bool refuses_the_path(const MediaError& error) {
    switch (error.kind()) {
        case MediaError::Kind::Io:
        case MediaError::Kind::Timeout:
        case MediaError::Kind::Cancelled:
            return true;
        default:
            return false;
    }
}

// Returns the first limit that is broken, in the order streams, duration, frame size, channels.
// For streams, duration and channels, a value equal to the limit passes.
std::expected<void, MediaError> check_movie(const MovieInfo& movie, const MediaLimits& limits) {
    if (movie.video.size() + movie.audio.size() > limits.max_streams) {
        return std::unexpected(MediaError::limit("too many streams"));
    }
    if (movie.duration.to_seconds() > limits.max_duration) {
        return std::unexpected(MediaError::limit("the media is longer than allowed"));
    }
    for (const auto& video : movie.video) {
        if (auto checked = limits.check_frame_size(video.width, video.height); !checked)
            return checked;
    }
    for (const auto& audio : movie.audio) {
        if (audio.channels > limits.max_channels) {
            return std::unexpected(MediaError::limit(fmt::format("{} audio channels", audio.channels)));
        }
    }
    return {};
}

}  // namespace

std::expected<BoxReport, MediaError> read_box_report(const std::filesystem::path& path,
                                                     const MediaLimits& limits, uint64_t file_size,
                                                     ContainerKind kind) {
    // Other containers are refused before the file is opened. read_movie relies on this being an
    // ordinary error that it can ignore when the system reader succeeded.
    if (kind != ContainerKind::Mp4 && kind != ContainerKind::QuickTime) {
        return std::unexpected(MediaError::unsupported("not MP4 or QuickTime"));
    }
    auto opened = boxes::BoxFile::open(path);
    if (!opened)
        return std::unexpected(opened.error());
    boxes::BoxFile& file = *opened;

    // One context serves the entire walk and is handed on to read_movie_box, so the box count is
    // not restarted for a nested level.
    boxes::WalkContext context{limits};
    boxes::MovieBox movie;
    bool found_movie = false;
    uint64_t position = 0;
    for (;;) {
        auto header = boxes::read_box_header(file, position, file_size);
        if (!header)
            return std::unexpected(header.error());
        // Success without a header marks the end of the boxes, as opposed to the error handled
        // above.
        if (!*header)
            break;
        const boxes::BoxHeader& box = **header;
        context.boxes += 1;
        if (context.boxes > limits.max_boxes)
            return std::unexpected(MediaError::limit("too many boxes"));
        // The body is read but not used; what matters is that a failure to read it within
        // max_box_bytes fails the report.
        if (box.kind == fourcc("ftyp") && box.body_len >= 4) {
            if (auto body = boxes::read_box_body(file, box, limits.max_box_bytes); !body) {
                return std::unexpected(body.error());
            }
        } else if (box.kind == fourcc("moov")) {
            // If the file has more than one moov, the tracks of the last one replace the earlier
            // ones instead of being added to them.
            movie.tracks.clear();
            if (auto walked = boxes::read_movie_box(file, box, context, movie); !walked) {
                return std::unexpected(walked.error());
            }
            found_movie = true;
        }
        // Moves to the next top-level box by arithmetic, so large bodies such as media data are
        // stepped over without being read.
        position = box.body_offset + box.body_len;
    }
    if (!found_movie)
        return std::unexpected(MediaError::damaged("the file has no movie header (moov)"));

    BoxReport report;
    // The timecode has to be read before the next line moves the tracks out of movie.
    report.timecode = read_timecode(file, movie.tracks, limits, file_size);
    report.tracks = std::move(movie.tracks);
    report.movie_duration = movie.duration;
    report.movie_timescale = movie.timescale;
    return report;
}

std::expected<MovieInfo, MediaError> read_movie(const std::filesystem::path& path, const MediaLimits& limits,
                                                uint64_t file_size, ContainerKind kind,
                                                info::SystemReader& system) {
    auto system_result = read_with_system(path, limits, system);
    // What the system could not even open (a FIFO, a device, a missing file), or what its reading
    // was stopped for, is not read a second way.
    if (!system_result && refuses_the_path(system_result.error()))
        return std::unexpected(std::move(system_result.error()));
    // The box reader runs even after the system succeeded, because its tracks add to that result
    // below.
    auto box_result = read_box_report(path, limits, file_size, kind);

    MovieInfo movie;
    if (system_result) {
        movie = std::move(*system_result);
        movie.container = kind;
        movie.file_size = file_size;
        // For a Matroska file, for example, box_result is an error and the system's description
        // stands by itself.
        if (box_result)
            tracks::merge_box_tracks(*box_result, movie);
    } else {
        // When both readers fail, the caller gets the system's error and the box reader's is
        // dropped. A report without tracks counts as a failure here.
        if (!box_result || box_result->tracks.empty())
            return std::unexpected(std::move(system_result.error()));
        movie = from_box_report(*box_result, system_result.error());
        movie.path = path;
        movie.container = kind;
        movie.file_size = file_size;
        tracks::merge_box_tracks(*box_result, movie);
    }
    // Checking at the end holds the box reader's record to the same limits, as it never went
    // through the stream limit in read_with_system.
    if (auto checked = check_movie(movie, limits); !checked)
        return std::unexpected(checked.error());
    return movie;
}

}  // namespace tavel_app::media::movie
