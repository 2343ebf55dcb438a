#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>

#include "tavel_app/media/boxes/mp4_track.h"
#include "common/media_error/media_error.h"
#include "common/media_error/media_limits.h"
#include "tavel_app/media/info/movie_info.h"
#include "tavel_app/media/info/system_reader.h"

namespace tavel_app::media::movie {

// Reads one movie file with the system reader and, for Mp4 and QuickTime, with the box reader, and
// combines them into one description checked against the limits. This is the whole body of a
// probe thread: the probe sends the result it returns.
std::expected<info::MovieInfo, common::media_error::MediaError> read_movie(const std::filesystem::path& path,
                                                             const common::media_error::MediaLimits& limits,
                                                             uint64_t file_size, info::ContainerKind kind,
                                                             info::SystemReader& system);

// The box reader alone: the tracks of the last "moov" box and the start timecode. Unsupported
// "not MP4 or QuickTime" for other kinds.
std::expected<boxes::BoxReport, common::media_error::MediaError> read_box_report(const std::filesystem::path& path,
                                                                   const common::media_error::MediaLimits& limits,
                                                                   uint64_t file_size,
                                                                   info::ContainerKind kind);

}  // namespace tavel_app::media::movie
