#include "tavel_app/audio/loudness/loudness.h"

#include <ebur128.h>

#include "common/audio_core/frames.h"

#include <cmath>
#include <memory>
#include <numeric>

namespace tavel_app::audio::loudness {
namespace {

using document::time::Rational;

// start + length as an exact fraction in seconds; halved while either part does not fit.
double end_seconds(Rational start, Rational length) {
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
    return d == 0 ? 0.0 : static_cast<double>(static_cast<int64_t>(n)) / static_cast<double>(static_cast<int64_t>(d));
}

struct MeterDeleter {
    void operator()(ebur128_state* state) const { ebur128_destroy(&state); }
};

}  // namespace

std::vector<ClipSoundLevel> measure_clip_sound(const std::vector<ClipSoundRequest>& requests,
                                               media::cache::MediaCache& cache) {
    std::vector<ClipSoundLevel> out;
    for (const ClipSoundRequest& request : requests) {
        auto sound = cache.audio(request.media);
        if (!sound) continue;
        const common::audio_core::AudioBuffer& buffer = **sound;
        const double r = buffer.sample_rate();
        const uint64_t first = common::audio_core::saturating_frames(request.source_start.to_seconds() * r);
        const uint64_t end = std::min<uint64_t>(
            common::audio_core::saturating_frames(end_seconds(request.source_start, request.source_length) * r), buffer.frames());
        if (buffer.channel_count() == 0 || first >= end) continue;
        const size_t channels = buffer.channel_count();
        std::unique_ptr<ebur128_state, MeterDeleter> meter(ebur128_init(
            static_cast<unsigned>(channels), static_cast<unsigned long>(r),
            EBUR128_MODE_M | EBUR128_MODE_S | EBUR128_MODE_I | EBUR128_MODE_LRA | EBUR128_MODE_SAMPLE_PEAK |
                EBUR128_MODE_TRUE_PEAK | EBUR128_MODE_HISTOGRAM));
        if (!meter) continue;
        const uint64_t piece = static_cast<uint64_t>(std::floor(std::max(r, 10.0) / 10.0));
        std::vector<float> interleaved(piece * channels);
        bool failed = false;
        for (uint64_t at = first; at < end && !failed; at += piece) {
            const uint64_t n = std::min(piece, end - at);
            for (uint64_t f = 0; f < n; ++f)
                for (size_t c = 0; c < channels; ++c) interleaved[f * channels + c] = buffer.channels()[c][at + f];
            failed = ebur128_add_frames_float(meter.get(), interleaved.data(), n) != EBUR128_SUCCESS;
        }
        if (failed) continue;
        ClipSoundLevel level{request.clip, 0.0, std::nullopt};
        double integrated = 0.0;
        if (ebur128_loudness_global(meter.get(), &integrated) == EBUR128_SUCCESS && std::isfinite(integrated))
            level.loudness = integrated + request.volume_db;
        double peak = 0.0;
        for (size_t c = 0; c < channels; ++c) {
            double p = 0.0;
            if (ebur128_true_peak(meter.get(), static_cast<unsigned>(c), &p) == EBUR128_SUCCESS) peak = std::max(peak, p);
        }
        const double db = peak > static_cast<double>(1e-8f)
                              ? static_cast<double>(20.0f * std::log10(static_cast<float>(peak)))
                              : -160.0;
        level.peak = db + request.volume_db;
        out.push_back(level);
    }
    return out;
}

}  // namespace tavel_app::audio::loudness
