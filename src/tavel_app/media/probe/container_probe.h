#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <span>

#include "common/media_error/media_error.h"
#include "common/media_error/media_limits.h"
#include "tavel_app/media/info/movie_info.h"

namespace tavel_app::media::probe {

using common::media_error::MediaError;
using common::media_error::MediaLimits;
using info::ContainerKind;
using info::MovieInfo;

// The container that a file's first bytes (up to 512 of them) show.
ContainerKind classify_container(std::span<const uint8_t> first_bytes);

struct SniffedFile {
    uint64_t size = 0;
    ContainerKind kind = ContainerKind::Other;
};

// Opens the file (regular files only), reads its size and its first min(size, 512) bytes, and
// classifies them. Io on any failure, a file that became shorter included. The file is closed again.
std::expected<SniffedFile, MediaError> sniff_container(const std::filesystem::path& path);

// What a probe thread runs: the full reading of the file.
using ProbeBody = std::function<std::expected<MovieInfo, MediaError>(
    const std::filesystem::path& path, const MediaLimits& limits, uint64_t file_size, ContainerKind kind)>;

// What a movie file holds: sniffed here, then read on a "media-probe" thread of its own by the
// movie reader with the system reader, waiting at most the limits' probe time-out for its answer:
// Timeout "reading the file" after it, Decode "the probe stopped" when the thread ends without one.
// A thread given up on is told to stop reading and finishes on its own; while too many such
// threads are still running, new probes are refused with Limit "too many files are still being read".
std::expected<MovieInfo, MediaError> probe_media_file(const std::filesystem::path& path,
                                                      const MediaLimits& limits);
// The same with another thread body, for tests.
std::expected<MovieInfo, MediaError> probe_media_file(const std::filesystem::path& path,
                                                      const MediaLimits& limits, ProbeBody body);

// How many probe threads that were given up on are still running, and how many may be.
int unfinished_probes();
inline constexpr int kMostUnfinishedProbes = 4;

}  // namespace tavel_app::media::probe
