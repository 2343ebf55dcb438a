/*
 * Measures how loud single clips sound inside the sequence mix, giving a whole-clip loudness and a
 * highest true peak for each. A request's cached sound is looked up, then a throwaway one-clip,
 * one-track project is built and opened as a mix stream, and that stream is fed in short pieces to
 * a libebur128 meter. The clip is mixed at 0 dB, and the requested volume is added to the readings
 * afterwards. A request that fails along the way yields no entry, so results must be matched by
 * clip id, not by position.
 */
#include "tavel_app/audio/loudness/loudness.h"

#include <ebur128.h>

#include "common/audio_core/frames.h"
#include "tavel_app/audio/mixdown/mixdown.h"

#include <array>
#include <cmath>
#include <memory>
#include <numeric>

namespace tavel_app::audio::loudness {
namespace {

using document::time::Rational;

// start + length as an exact fraction in seconds; halved while either part does not fit.
double end_seconds(Rational start, Rational length) {
    // Cross-multiplying keeps the sum exact until the final division: 1/3 + 1/6 gives 9/18, the
    // common divisor 9 reduces it to 1/2, and the result is 0.5.
    __int128 n = static_cast<__int128>(start.numerator) * length.denominator +
                 static_cast<__int128>(length.numerator) * start.denominator;
    __int128 d = static_cast<__int128>(start.denominator) * length.denominator;
    __int128 a = n < 0 ? -n : n, b = d;
    while (b != 0) {
        const __int128 t = a % b;
        a = b;
        b = t;
    }
    if (a > 1) n /= a, d /= a;
    while (n > INT64_MAX || n < INT64_MIN || d > INT64_MAX) n /= 2, d /= 2;
    // A zero denominator, given or reached by halving, yields 0 instead of a division by zero.
    return d == 0 ? 0.0 : static_cast<double>(static_cast<int64_t>(n)) / static_cast<double>(static_cast<int64_t>(d));
}

struct MeterDeleter {
    void operator()(ebur128_state* state) const { ebur128_destroy(&state); }
};

// The clip alone at 0 dB on its track (or a plain stereo track), mixed as the sequence mixes it:
// folded to stereo (a mono sound on both sides, surround at the fold's levels), at its speed and
// pitch, with its pan and fades, through the track's fader and effects. Its volume is left out,
// so the measurement can add the volume at its start.
std::optional<mixdown::MixStream> clip_mix(const ClipSoundRequest& request, const common::audio_core::AudioBuffer& sound,
                                           media::cache::MediaCache& cache) {
    const uint32_t rate = sound.sample_rate();
    // A copy, so the edits below leave the request's own clip as it was.
    document::Clip clip = request.timeline_clip
                              ? *request.timeline_clip
                              : document::Clip::make(request.clip, document::ClipSource::media(request.media), Rational{},
                                                     request.source_length);
    if (!request.timeline_clip) clip.source_in = request.source_start;
    clip.source = document::ClipSource::media(request.media);
    // With the clip at zero, the range handed to the mix can be written in the clip's own time.
    clip.start = Rational{};
    clip.enabled = true;
    clip.audio.make_writable().mute = false;
    clip.audio.make_writable().volume_db = document::Param::constant(document::ParamValue::number(0.0));

    document::MediaItem item;
    item.id = request.media;
    item.kind = document::MediaKind::audio;
    item.duration = Rational::make(static_cast<int64_t>(sound.frames()), std::max<uint32_t>(rate, 1));
    document::Project project;
    project.media = document::make_shared_list<document::MediaItem>({item});
    document::Track track;
    // Just these three settings carry over; the rest of the measuring track keeps its defaults.
    if (request.track) {
        track.volume_db = request.track->volume_db;
        track.pan = request.track->pan;
        track.extra = request.track->extra;
    }
    track.id = 1;
    track.kind = document::TrackKind::audio;
    // A clip that runs past the end of its sound is measured up to that end: the silence after it
    // (before it, when reversed) is not the clip's loudness.
    Rational from{}, to = clip.duration;
    // The bounds keep the speed finite and above zero, which the division by it below relies on.
    const double speed = std::min(std::max(std::isfinite(clip.speed.ratio) ? clip.speed.ratio : 1.0, 0.05), 20.0);
    // Source seconds the clip wants beyond what is left after its in point. A 10 s clip at speed 2
    // starting 4 s into a 20 s sound wants 20 s but has 16, so 4 are past the end; that is 2 s of
    // clip time, leaving 0 to 8 forwards or 2 to 10 reversed.
    const double past = clip.duration.to_seconds() * speed -
                        (static_cast<double>(sound.frames()) / std::max<uint32_t>(rate, 1) - clip.source_in.to_seconds());
    if (past > 0.0) {
        const Rational cut = Rational::from_seconds(past / speed, 1'000'000);
        if (clip.speed.reverse) from = document::time::min_time(cut, to);
        else to = document::time::max_time(to - cut, Rational{});
    }
    // The clip is moved away here, so its speed and duration must be read before this.
    track.clips = document::make_shared_list<document::Clip>({std::move(clip)});
    const std::vector<document::Shared<document::Track>> tracks{document::Shared<document::Track>(std::move(track))};
    auto stream = mixdown::open_sequence_mix(project, {}, tracks, cache, rate, std::pair{from, to});
    if (!stream) return std::nullopt;
    return std::move(*stream);
}

}  // namespace

std::vector<ClipSoundLevel> measure_clip_sound(const std::vector<ClipSoundRequest>& requests,
                                               media::cache::MediaCache& cache) {
    std::vector<ClipSoundLevel> out;
    for (const ClipSoundRequest& request : requests) {
        auto sound = cache.audio(request.media);
        if (!sound) continue;
        const common::audio_core::AudioBuffer& buffer = **sound;
        const double r = buffer.sample_rate();
        // These source frames only decide whether the request overlaps the sound at all; the range
        // that gets measured is worked out in clip_mix.
        const uint64_t first = common::audio_core::saturating_frames(request.source_start.to_seconds() * r);
        const uint64_t end = std::min<uint64_t>(
            common::audio_core::saturating_frames(end_seconds(request.source_start, request.source_length) * r), buffer.frames());
        if (buffer.channel_count() == 0 || first >= end) continue;
        auto mixed = clip_mix(request, buffer, cache);
        if (!mixed) continue;
        constexpr size_t kChannels = 2;
        std::unique_ptr<ebur128_state, MeterDeleter> meter(ebur128_init(
            kChannels, static_cast<unsigned long>(r),
            EBUR128_MODE_M | EBUR128_MODE_S | EBUR128_MODE_I | EBUR128_MODE_LRA | EBUR128_MODE_SAMPLE_PEAK |
                EBUR128_MODE_TRUE_PEAK | EBUR128_MODE_HISTOGRAM));
        if (!meter) continue;
        // A tenth of a second, 4800 frames at 48000 Hz, and at least one frame so the loop always
        // advances.
        const uint64_t piece = static_cast<uint64_t>(std::floor(std::max(r, 10.0) / 10.0));
        std::array<std::vector<float>, kChannels> planar{std::vector<float>(piece), std::vector<float>(piece)};
        const std::array<float*, kChannels> outputs{planar[0].data(), planar[1].data()};
        std::vector<float> interleaved(piece * kChannels);
        bool failed = false;
        for (uint64_t at = 0; at < mixed->frames() && !failed; at += piece) {
            // The last piece may be short: 10000 frames at 48000 Hz are read as 4800, 4800 and
            // 400.
            const uint64_t n = std::min(piece, mixed->frames() - at);
            mixed->read(n, outputs);
            // The mix delivers one array per channel while the meter takes left and right
            // alternating, so frame 2 of the right channel lands at index 5.
            for (uint64_t f = 0; f < n; ++f)
                for (size_t c = 0; c < kChannels; ++c) interleaved[f * kChannels + c] = planar[c][f];
            failed = ebur128_add_frames_float(meter.get(), interleaved.data(), n) != EBUR128_SUCCESS;
        }
        if (failed) continue;
        ClipSoundLevel level{request.clip, 0.0, std::nullopt, request.volume_db};
        double integrated = 0.0;
        // Silence gives minus infinity here; the loudness then keeps its initial value, but the
        // clip is still reported with a peak.
        if (ebur128_loudness_global(meter.get(), &integrated) == EBUR128_SUCCESS && std::isfinite(integrated))
            level.loudness = integrated + request.volume_db;
        double peak = 0.0;
        for (size_t c = 0; c < kChannels; ++c) {
            double p = 0.0;
            if (ebur128_true_peak(meter.get(), static_cast<unsigned>(c), &p) == EBUR128_SUCCESS) peak = std::max(peak, p);
        }
        // The peak is linear, so 0.5 becomes about -6 dB. The floor avoids the logarithm of zero
        // and meets the curve at its limit, as 1e-8 is -160 dB.
        const double db = peak > static_cast<double>(1e-8f)
                              ? static_cast<double>(20.0f * std::log10(static_cast<float>(peak)))
                              : -160.0;
        level.peak = db + request.volume_db;
        out.push_back(level);
    }
    return out;
}

}  // namespace tavel_app::audio::loudness
