#pragma once

#include <algorithm>
#include <cstdint>

#include "common/media_error/media_limits.h"

namespace tavel_app::interchange::text {

// The bounds of the caption and timeline readers. The media limits record carries them among its
// bounds that no movie reader reads (in this order: file bytes, XML nodes, nesting depth, entries,
// events, clips, a reserved one, a reserved one, text length); they get their names here. The
// frame size check and the longest side come from the media limits themselves.
struct Limits {
    common::media_error::MediaLimits media;
    // Bytes of a file, and of a decoded text, read into memory.
    uint64_t max_file_bytes = 67'108'864;
    // Nodes of a parsed XML document.
    uint64_t max_xml_nodes = 2'000'000;
    // Nesting of XML elements or JSON values below the root.
    uint64_t max_depth = 64;
    // Markers an import may give a sequence; captions of one caption file.
    uint64_t max_entries = 100'000;
    // Events of an edit decision list.
    uint64_t max_events = 100'000;
    // Clips one import may create.
    uint64_t max_clips = 200'000;
    // One caption's text in bytes; one title's text in characters.
    uint64_t max_text_length = 65'536;

    static Limits from(const common::media_error::MediaLimits& media) {
        Limits limits;
        limits.media = media;
        limits.max_file_bytes = media.reserved_1;
        limits.max_xml_nodes = media.reserved_2;
        limits.max_depth = media.reserved_3;
        limits.max_entries = media.reserved_4;
        limits.max_events = media.reserved_5;
        limits.max_clips = media.reserved_6;
        limits.max_text_length = media.reserved_9;
        return limits;
    }
    // The limits every caption import works under.
    static Limits standard() { return from(common::media_error::MediaLimits{}); }

    // The limits every timeline import works under: the standard ones, with room for what this
    // program's own writers give for max_clips clips. At 200,000 clips OpenTimelineIO in its own
    // indented layout takes about 390 MB and xmeml about 195 MB with some 8,500,000 nodes besides
    // indentation.
    static Limits timelines() {
        Limits limits = standard();
        limits.max_file_bytes = std::max<uint64_t>(limits.max_file_bytes, kTimelineFileBytes);
        limits.max_xml_nodes = std::max<uint64_t>(limits.max_xml_nodes, kTimelineXmlNodes);
        return limits;
    }
    static constexpr uint64_t kTimelineFileBytes = 536'870'912;
    static constexpr uint64_t kTimelineXmlNodes = 10'000'000;
};

}  // namespace tavel_app::interchange::text
