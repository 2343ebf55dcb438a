#pragma once

#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "document/sequence.h"
#include "tavel_app/interchange/text/limits.h"
#include "common/media_error/media_error.h"

namespace tavel_app::interchange::captions {

using document::Caption;
using document::time::Rational;
using common::media_error::MediaError;

enum class CaptionFileKind : unsigned char { SubRip, WebVtt };

// WebVTT when the file name's extension (after its last ".", a leading "." not counting) is "vtt"
// in any letter case; SubRip otherwise.
CaptionFileKind caption_file_kind(const std::filesystem::path& path);

// One time of a timing line ("00:01:02,500", "1:02", "01:02:03.4"), whole milliseconds; none when
// it does not read or lies beyond 100 hours.
std::optional<Rational> parse_caption_time(std::string_view text);

// The length of the SubRip tag at a position of a line ("<i>", "</B>", "<font color=...>"), 0
// where none starts: only these are markup, any other "<" is text.
size_t subrip_tag_at(std::string_view line, size_t at);

// One SubRip cue line without its tags, override blocks ("{\an8}") and the four entities a
// caption writer puts in.
std::string clean_caption_text(std::string_view line);

// The SubRip reader and the WebVTT reader. Cues that do not read are skipped; Parse "no captions
// were found", Parse "not a WebVTT file", Limit "a caption is too long", Limit "too many captions".
std::expected<std::vector<Caption>, MediaError> parse_cues(std::string_view text, const text::Limits& limits);
std::expected<std::vector<Caption>, MediaError> read_webvtt(std::string_view text, const text::Limits& limits);

// Reads a caption file by its kind; the error is the display text of the failure.
std::expected<std::vector<Caption>, std::string> import_captions(const std::filesystem::path& path);

// "00:00:01,500" with "," or ".": negative times as 0, milliseconds rounded with halves up.
std::string format_caption_time(Rational time, char separator);
// "&" "<" ">" as entities, the ampersand first.
std::string escape_caption_text(std::string_view text);

// The text of a SubRip or WebVTT file of the captions, in their order.
std::string caption_file_text(const std::vector<Caption>& captions, CaptionFileKind kind);
// Writes that text through a temporary file; the error is the text the caller shows.
std::expected<void, std::string> export_captions(const std::vector<Caption>& captions,
                                                 const std::filesystem::path& path);

}  // namespace tavel_app::interchange::captions
