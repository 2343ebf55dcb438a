#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "document/time/rational.h"
#include "tavel_app/media/cache/media_cache.h"

namespace tavel_app::audio::loudness {

// One clip to measure: the part of its media that it plays, and its volume.
struct ClipSoundRequest {
    document::time::Rational source_start;   // seconds into the media
    document::time::Rational source_length;  // seconds of media played
    uint64_t clip = 0;
    uint64_t media = 0;
    double volume_db = 0.0;
};

struct ClipSoundLevel {
    uint64_t clip = 0;
    // True peak in dBTP plus the clip's volume; -160 plus the volume for silence.
    double peak = 0.0;
    // Integrated loudness in LUFS plus the clip's volume; none without gated loudness.
    std::optional<double> loudness;
};

// Measures each clip's sound with an EBU R128 meter (every mode on, integrated loudness from the
// histogram), fed in pieces of 100 ms. Results keep the request order; clips that cannot be
// measured (no sound, a part outside the sound) are left out.
std::vector<ClipSoundLevel> measure_clip_sound(const std::vector<ClipSoundRequest>& requests,
                                               media::cache::MediaCache& cache);

}  // namespace tavel_app::audio::loudness
