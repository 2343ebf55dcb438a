#pragma once

#include <cstdint>
#include <expected>

#include "common/media_error/media_error.h"

namespace common::media_error {

// The bounds handed to every reader of movie files, with the standard values every caller passes.
// The reserved fields are kept with their values although no reader compares against them.
struct MediaLimits {
    uint64_t probe_timeout_seconds = 20;
    uint32_t probe_timeout_nanos = 0;
    uint64_t reserved_1 = 67'108'864;
    uint64_t max_pixels = 140'000'000;
    double max_duration = 172'800.0;
    uint64_t max_streams = 64;
    uint64_t max_boxes = 200'000;
    uint64_t max_depth = 24;
    uint64_t max_box_bytes = 67'108'864;
    uint64_t max_samples = 20'000'000;
    uint64_t reserved_2 = 2'000'000;
    uint64_t reserved_3 = 64;
    uint64_t reserved_4 = 100'000;
    uint64_t reserved_5 = 100'000;
    uint64_t reserved_6 = 200'000;
    uint64_t reserved_7 = 256;
    uint64_t reserved_8 = 100'000;
    uint64_t reserved_9 = 65'536;
    uint32_t max_side = 16'384;
    uint32_t max_channels = 32;

    // Damaged "a frame has no size" for a zero side; Limit "{} x {} is larger than {} px" for a
    // side above max_side (checked first); Limit "{} x {} has too many pixels" above max_pixels.
    std::expected<void, MediaError> check_frame_size(uint32_t width, uint32_t height) const;
};

}  // namespace common::media_error
