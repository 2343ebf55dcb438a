#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <span>
#include <string>

#include "common/media_error/media_error.h"

namespace tavel_app::export_::faststart {

inline constexpr size_t kMaxTopLevelBoxes = 64;
inline constexpr uint64_t kMaxMovieHeader = 268'435'456;

// Raises every "stco" and "co64" entry found in the box list `boxes` (descending into moov,
// trak, mdia, minf and stbl) by `shift`. False, leaving the slice partly patched, when a box is
// malformed or an entry would overflow its width.
bool shift_chunk_offsets(std::span<uint8_t> boxes, uint64_t shift);

// The file beside `encoder_file` the pass writes: its last extension replaced by "faststart.tmp".
std::filesystem::path fast_start_path(const std::filesystem::path& encoder_file);

// Moves the movie header of the finished file in front of its media data, so that it plays
// before it has loaded. Whenever the file does not look as expected the file stays as it is:
// silently where its layout is simply other (header already first, no header, a size the pass
// does not rewrite), else with one warning under "media". Never fails.
void fast_start(const std::filesystem::path& encoder_file);

// Logs the warning of a pass that failed and gives its text, "the export stays without fast
// start: ...", for the export's outcome.
std::string report_without_fast_start(const common::media_error::MediaError& error);

// The same, answering the problem the warning would carry (none when the file was rewritten or
// left alone on purpose); nothing is logged.
std::expected<void, common::media_error::MediaError> try_fast_start(const std::filesystem::path& encoder_file);

}  // namespace tavel_app::export_::faststart
