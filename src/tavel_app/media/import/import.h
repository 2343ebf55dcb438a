#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <string>

#include "document/media_item.h"
#include "tavel_app/media/info/movie_info.h"
#include "tavel_app/media/still/decode/still_decoding.h"

namespace tavel_app::media::import {

// The whole content of a regular file of at most 256 MiB, or a failure text; shared with the
// still decoding that reads files the same way.
using still::decode::read_media_bytes;

// A file the user brings in, as a media item with the given id: fingerprint, kind, size,
// duration, rate and sound channels. Stills are classified by extension and measured from their
// header (HEIF by decoding it); anything else is probed as a movie, and a sound file the probe
// refuses is decoded whole. A failure is the display text of the error that stopped it ("; "
// between the probe's and the sound decoder's when both refused a sound file). Blocking: it may
// wait for the probe's time-out, and obeys the caller's InterruptScope while sound is decoded.
std::expected<document::MediaItem, std::string> import_media_file(const std::filesystem::path& path,
                                                                  uint64_t id);

// The measures of a probed movie written into an item: its first video stream (shown size after
// pixel aspect and rotation, a plausible rate) and first sound stream, or "no picture or sound".
std::expected<document::MediaItem, std::string> with_movie_measures(document::MediaItem item,
                                                                    const info::MovieInfo& movie);

// The path made absolute and canonical with links resolved, or the path as given when that fails.
std::filesystem::path canonical_or_given(const std::filesystem::path& path);

}  // namespace tavel_app::media::import
