#pragma once

#include <cstdint>
#include <expected>

#include "document/project.h"
#include "tavel_app/interchange/timeline/timeline_format.h"
#include "common/media_error/media_error.h"

namespace tavel_app::interchange::xmeml {

// A Final Cut Pro 7 XML (xmeml version 5) document of the sequence, with sorted notes on what it
// could not hold. Invalid "no such sequence"; Invalid when the sequence's frame rate has a zero
// denominator, which no frame count can be made from.
std::expected<timeline::TimelineExport, common::media_error::MediaError> write_xmeml(
    const document::SharedList<document::MediaItem>& media, const document::SharedList<document::Sequence>& sequences,
    uint64_t sequence_id);

}  // namespace tavel_app::interchange::xmeml
