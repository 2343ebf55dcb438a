#pragma once

#include <cstdint>
#include <expected>

#include "json/json.h"
#include "document/project.h"
#include "tavel_app/interchange/timeline/timeline_format.h"
#include "common/media_error/media_error.h"

namespace tavel_app::interchange::otio {

// A RationalTime.1 of a time at a frame rate: the exact number of frames (fractional between
// frames) and the rate, both as doubles; null for what is not finite.
json::Value otio_rational_time(document::time::Rational time, document::time::FrameRate rate);
// A TimeRange.1 of a start and a duration.
json::Value otio_time_range(document::time::Rational start, document::time::Rational duration,
                            document::time::FrameRate rate);

// An OpenTimelineIO document of the sequence: its tracks, clips with their media files, gaps and
// dissolves, and sorted notes on what it could not hold. Invalid "no such sequence".
std::expected<timeline::TimelineExport, common::media_error::MediaError> write_otio(
    const document::SharedList<document::MediaItem>& media, const document::SharedList<document::Sequence>& sequences,
    uint64_t sequence_id);

}  // namespace tavel_app::interchange::otio
