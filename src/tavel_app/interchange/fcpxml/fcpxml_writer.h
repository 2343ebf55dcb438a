#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "document/project.h"
#include "tavel_app/interchange/timeline/timeline_format.h"
#include "common/media_error/media_error.h"

namespace tavel_app::interchange::fcpxml {

using document::Clip;
using document::time::Rational;
using common::media_error::MediaError;

// An asset of the document: its id text ("r33") and whether it has sound.
struct FcpxmlAsset {
    std::string id;
    bool has_audio = false;
};
using FcpxmlAssets = std::unordered_map<uint64_t, FcpxmlAsset>;

// One element of the primary storyline: a clip or a gap, with the elements attached to it.
struct FcpxmlSpineItem {
    Rational offset;  // sequence time without the timecode start
    Rational duration;
    const Clip* clip = nullptr;
    bool linked_audio = false;
    // A clip the document cannot carry (a title, a colour, no asset) stands in the storyline as a
    // gap, and what hangs from it is timed as from a gap.
    bool written_as_gap = false;
    std::vector<std::string> attached;
};

// The attributes (from `ref=` on) and the child lines of one asset-clip.
struct FcpxmlClipText {
    std::string attributes;
    std::string children;
};

// The asset-clip of a media clip; none for other sources (with a note) and for media without an
// asset.
std::optional<FcpxmlClipText> write_fcpxml_clip(const document::SharedList<document::MediaItem>& media,
                                                const FcpxmlAssets& assets, const Clip& clip, Rational offset,
                                                bool connected, int64_t lane, std::optional<std::string_view> src_enable,
                                                std::vector<std::string>& notes, int indent);

// A sequence time in the own time of the storyline element it is attached to; the parent clip's
// speed is not taken into account.
Rational fcpxml_local_time(Rational tc_start, const FcpxmlSpineItem& item, Rational time);

// An FCPXML 1.10 document of the sequence: Invalid "no such sequence", Limit "too many different
// media formats" past 32 formats.
std::expected<timeline::TimelineExport, MediaError> write_fcpxml(const document::SharedList<document::MediaItem>& media,
                                                                 const document::SharedList<document::Sequence>& sequences,
                                                                 uint64_t sequence_id);

}  // namespace tavel_app::interchange::fcpxml
