#pragma once

#include <cstdint>
#include <expected>

#include "document/project.h"
#include "tavel_app/interchange/timeline/timeline_format.h"
#include "common/media_error/media_error.h"

namespace tavel_app::interchange::edl {

// A CMX3600 edit decision list of the sequence: video track 1 and audio tracks 1 to 4, cuts and
// dissolves, speeds as M2 lines, names and files as comments, markers as locators; notes in the
// order they arose. Invalid "no such sequence"; Invalid for a frame rate with a zero denominator.
std::expected<timeline::TimelineExport, common::media_error::MediaError> write_edl(
    const document::SharedList<document::MediaItem>& media, const document::SharedList<document::Sequence>& sequences,
    uint64_t sequence_id);

}  // namespace tavel_app::interchange::edl
