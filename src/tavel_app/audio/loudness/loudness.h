#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "document/clip.h"
#include "document/track.h"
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
    // The clip as it lies on the timeline: its speed, pan and fades are heard in the measurement.
    // Without it the part of the media plays as a plain clip at speed 1.
    std::optional<document::Clip> timeline_clip;
    // The track the clip lies on: its fader and effects are heard in the measurement as the mix
    // plays them (its other clips, mute and solo are not). Without it a plain track at 0 dB.
    std::optional<document::Track> track{};
};

struct ClipSoundLevel {
    uint64_t clip = 0;
    // True peak in dBTP plus the clip's volume; -160 plus the volume for silence.
    double peak = 0.0;
    // Integrated loudness in LUFS plus the clip's volume; none without gated loudness.
    std::optional<double> loudness;
    // The clip's volume when it was measured, copied from the request.
    double volume_db = 0.0;
};

// Measures each clip's sound as the sequence mixes it (folded to the mix's stereo, at its speed,
// pan and fades, through its track's fader and effects, at 0 dB, then the clip's volume added) with an EBU R128 meter (every mode on,
// integrated loudness from the histogram), fed in pieces of 100 ms. Results keep the request
// order; clips that cannot be measured (no sound, a part outside the sound, a mix that fails) are
// left out.
std::vector<ClipSoundLevel> measure_clip_sound(const std::vector<ClipSoundRequest>& requests,
                                               media::cache::MediaCache& cache);

}  // namespace tavel_app::audio::loudness
