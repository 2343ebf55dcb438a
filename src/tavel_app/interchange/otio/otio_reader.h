#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string_view>

#include "json/json.h"
#include "document/project.h"
#include "tavel_app/interchange/text/limits.h"
#include "tavel_app/interchange/timeline/timeline_format.h"
#include "common/media_error/media_error.h"

namespace tavel_app::interchange::otio {

// The frame rate a rate of an OpenTimelineIO time stands for: a common rate within 0.05 %, else
// thousandths of a frame per second within 0.01..1000; none otherwise.
std::optional<document::time::FrameRate> match_otio_rate(double rate);
// The time of a RationalTime (any object with numeric "value" and "rate"): exact at a matched
// rate on a whole frame, else rounded to microseconds.
std::optional<document::time::Rational> read_otio_rational_time(const json::Value& value);

struct OtioTimeRange {
    document::time::Rational start;
    document::time::Rational duration;
    double rate = 0;
};
std::optional<OtioTimeRange> read_otio_time_range(const json::Value& value);

// One new sequence of the document's project from an OpenTimelineIO text, at the given frame size,
// with the notes in the order they arose. Media paths relative to the file are taken from `folder`.
std::expected<timeline::TimelineImport, common::media_error::MediaError> read_otio(document::Project& project,
                                                                            std::string_view text, uint32_t width,
                                                                            uint32_t height, const text::Limits& limits,
                                                                            const std::filesystem::path& folder = {});

}  // namespace tavel_app::interchange::otio
