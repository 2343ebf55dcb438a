// The media cache's headers name the sound types as common::audio_core, so they come before anything
// that opens tavel_app::audio.
#include "tavel_app/audio/mixdown/mixdown.h"

#include <cmath>
#include <map>
#include <numbers>

#include "common/audio_core/frames.h"
#include "audio/graph/downmix.h"
#include "audio/stretch/stretch.h"
#include "tavel_app/audio/mixdown/clip_key.h"

namespace tavel_app::audio::mixdown {
namespace {

using media::cache::SharedSound;
using media::cache::StretchedSound;
using media::cache::StretchedSounds;

using common::audio_core::saturating_frames;

// No clip sound is rendered longer than a whole mix may be.
constexpr uint64_t kMaxJobFrames = 750'000'000;

using Channels = std::vector<std::vector<float>>;

// The clip's sound at its speed at rate M, two channels of D frames, before its volume and pan;
// silent when the source cannot be read. Nothing for a clip longer than a mix may be (a damaged
// or hostile duration).
std::optional<Channels> render_speed(const document::Clip& clip, const AudioBuffer& sound, uint32_t m) {
    const double M = m;
    const double N = std::max<uint32_t>(sound.sample_rate(), 1);
    const double I = clip.source_in.to_seconds();
    const double duration = std::max(clip.duration.to_seconds(), 0.0);
    const uint64_t D = common::audio_core::rounded_frames(duration * M);
    if (D > kMaxJobFrames) return std::nullopt;
    const double raw = clip.speed.ratio;
    const double speed = std::min(std::max(raw, 0.05), 20.0);
    const double T = Rational::from_seconds(clip.duration.to_seconds() * raw, 1'000'000).to_seconds();
    const uint64_t total = sound.frames();
    const uint64_t g = std::min(saturating_frames(std::floor(std::max(I - 0.25, 0.0) * N)), total);
    const uint64_t g_end =
        std::min(saturating_frames(std::ceil((std::max(speed * static_cast<double>(D) / M, T) + I + 0.25) * N)), total);

    std::vector<std::vector<float>> out(2, std::vector<float>(D, 0.0f));
    if (g >= g_end || sound.channel_count() == 0) return out;
    std::vector<std::vector<float>> slice = ::audio::graph::fold_to_stereo(sound.channels(), g, g_end);
    if (sound.sample_rate() != m) {
        for (auto& part : slice) {
            auto converted = ::audio::stretch::resample_channel(part, sound.sample_rate(), m);
            if (!converted) return out;
            part = std::move(*converted);
        }
    }
    const double P = std::round(std::max(I, 0.0) * M) - static_cast<double>(g) / N * M;
    const double L = T * M;

    bool done = false;
    if (clip.speed.keep_pitch && std::fabs(speed - 1.0) > 0.000001) {
        const uint64_t n = common::audio_core::rounded_frames(speed * static_cast<double>(D));
        const double factor = n == 0 ? 0.0 : static_cast<double>(D) / static_cast<double>(n);
        if (n > 0 && D > 0 && n <= kMaxJobFrames && factor >= 0.1 && factor <= 10.0) {
            auto read = read_varispeed(slice, P, L, 1.0, n, clip.speed.reverse);
            auto buffer = AudioBuffer::make({std::move(read[0]), std::move(read[1])}, m);
            if (buffer) {
                auto stretched = ::audio::stretch::time_stretch(
                    *buffer, common::audio_core::rounded_frames(factor * static_cast<double>(n)), 0.0f);
                if (stretched) {
                    for (size_t c = 0; c < 2; ++c) {
                        const auto& src = stretched->channels()[c];
                        std::copy_n(src.begin(), std::min<size_t>(src.size(), D), out[c].begin());
                    }
                    done = true;
                }
            }
        }
    }
    if (!done) {
        auto read = read_varispeed(slice, P, L, speed, D, clip.speed.reverse);
        out[0] = std::move(read[0]);
        out[1] = std::move(read[1]);
    }
    return out;
}

// The job's sound at rate m: its frames of its run's sound (two channels), with its own keyed or
// fixed volume and pan.
Channels render_piece(const ClipJob& job, const Channels& run, uint32_t m) {
    const document::Clip& clip = job.clip;
    const double M = m;
    const uint64_t D = common::audio_core::rounded_frames(std::max(clip.duration.to_seconds(), 0.0) * M);
    const uint64_t into =
        frames_of(clip.start, m) - std::min(frames_of(clip.start, m), frames_of(job.run.start, m));
    Channels out(2, std::vector<float>(D, 0.0f));
    for (size_t c = 0; c < 2 && c < run.size(); ++c) {
        const uint64_t have = run[c].size() > into ? std::min<uint64_t>(run[c].size() - into, D) : 0;
        std::copy_n(run[c].begin() + static_cast<std::ptrdiff_t>(into), have, out[c].begin());
    }

    const auto& volume = clip.audio->volume_db;
    const auto& pan = clip.audio->pan;
    const bool keyed_volume = !volume.keys.empty();
    // A fixed pan is carried here too, by the same law: the session has no clip pan of its own.
    const bool panned = !pan.keys.empty() || pan.number_at(Rational{}) != 0.0;
    if (!keyed_volume && !panned) return out;
    for (uint64_t k = 0; k < D; ++k) {
        const Rational t = Rational::from_seconds(static_cast<double>(k) / M, 1'000'000);
        float gain = 1.0f;
        if (keyed_volume) {
            const document::ParamValue v = volume.value_at(t);
            const double* db = std::get_if<double>(&v.value);
            const double dbv = db != nullptr && std::isfinite(*db) ? *db : 0.0;
            gain = static_cast<float>(std::pow(10.0, std::min(std::max(dbv, -96.0), 24.0) / 20.0));
        }
        if (panned) {
            const document::ParamValue v = pan.value_at(t);
            const double* pv = std::get_if<double>(&v.value);
            const double p = std::min(std::max(pv != nullptr && std::isfinite(*pv) ? *pv : 0.0, -1.0), 1.0);
            const float theta = static_cast<float>((p + 1.0) * 0.5) * 1.5707964f;
            out[0][k] *= std::cos(theta) * gain * 1.4142135f;
            out[1][k] *= std::sin(theta) * gain * 1.4142135f;
        } else {
            out[0][k] *= gain;
            out[1][k] *= gain;
        }
    }
    return out;
}

}  // namespace

namespace {

// A Kaiser-windowed sinc over kZeros zero crossings on either side, tabled kSteps times per
// crossing and read with linear interpolation: stop band below -90 dB.
constexpr int kZeros = 32;
constexpr int kSteps = 256;

double bessel_i0(double x) {
    double sum = 1.0, term = 1.0;
    for (int k = 1; k < 40; ++k) {
        term *= (x / (2.0 * k)) * (x / (2.0 * k));
        sum += term;
    }
    return sum;
}

const std::vector<float>& sinc_table() {
    static const std::vector<float> table = [] {
        constexpr double kBeta = 9.0;
        std::vector<float> t(kZeros * kSteps + 2, 0.0f);
        for (int i = 0; i <= kZeros * kSteps; ++i) {
            const double u = static_cast<double>(i) / kSteps;
            const double sinc = i == 0 ? 1.0 : std::sin(std::numbers::pi * u) / (std::numbers::pi * u);
            const double r = u / kZeros;
            t[i] = static_cast<float>(sinc * bessel_i0(kBeta * std::sqrt(std::max(0.0, 1.0 - r * r))) / bessel_i0(kBeta));
        }
        return t;
    }();
    return table;
}

// The source's value at a fractional position, band-limited to `cutoff` of its Nyquist frequency
// (below 1 when reading faster than the source, so nothing folds back); outside the source is
// silence.
float band_limited_at(const std::vector<float>& x, double at, double cutoff, const std::vector<float>& table) {
    const double reach = kZeros / cutoff;
    const int64_t first = static_cast<int64_t>(std::ceil(at - reach));
    const int64_t last = static_cast<int64_t>(std::floor(at + reach));
    const int64_t length = static_cast<int64_t>(x.size());
    double sum = 0.0;
    for (int64_t k = std::max<int64_t>(first, 0); k <= std::min(last, length - 1); ++k) {
        const double u = std::fabs(at - static_cast<double>(k)) * cutoff * kSteps;
        const size_t i = static_cast<size_t>(u);
        if (i >= static_cast<size_t>(kZeros * kSteps)) continue;
        const double f = u - static_cast<double>(i);
        sum += x[static_cast<size_t>(k)] * (table[i] + f * (table[i + 1] - table[i]));
    }
    return static_cast<float>(sum * cutoff);
}

}  // namespace

std::array<std::vector<float>, 2> read_varispeed(std::span<const std::vector<float>> source, double position,
                                                 double span, double step, uint64_t frames, bool reverse) {
    std::array<std::vector<float>, 2> out{std::vector<float>(frames, 0.0f), std::vector<float>(frames, 0.0f)};
    if (source.empty()) return out;
    const std::vector<float>& left = source[0];
    const std::vector<float>& right = source.size() >= 2 ? source[1] : source[0];
    const uint64_t length = left.size();
    const double origin = reverse ? position + span : position;
    // Whole positions one frame apart are plain copies; any other read interpolates.
    const bool whole = std::fabs(step) == 1.0 && origin == std::floor(origin);
    const double cutoff = std::min(1.0, 1.0 / std::max(std::fabs(step), 1e-9));
    const std::vector<float>& table = sinc_table();
    for (uint64_t h = 0; h < frames; ++h) {
        const double at = reverse ? origin - static_cast<double>(h) * step : origin + static_cast<double>(h) * step;
        if (whole) {
            const uint64_t s = saturating_frames(std::max(at, 0.0));
            if (s >= length) continue;
            out[0][h] = left[s];
            out[1][h] = right[s];
            continue;
        }
        const double clamped = std::max(at, 0.0);
        if (clamped >= static_cast<double>(length)) continue;
        out[0][h] = band_limited_at(left, clamped, cutoff, table);
        out[1][h] = &right == &left ? out[0][h] : band_limited_at(right, clamped, cutoff, table);
    }
    return out;
}

void stretch_clip_audio(const MixBuild& build, media::cache::MediaCache& cache, SoundTable& sounds) {
    for (uint64_t id : build.media_ids)
        if (auto sound = cache.audio(id)) sounds.put_decoded(id, *sound);
    const uint32_t m = build.session.sample_rate;
    std::map<std::string, Channels> runs;
    for (const ClipJob& job : build.clip_jobs) {
        // A piece's sound depends on the run it is cut from as well as on itself.
        const bool alone = job.run.start == job.clip.start && job.run.duration == job.clip.duration;
        const std::string key = clip_key_text(job.media, m, job.clip) +
                                (alone ? std::string() : clip_key_text(job.media, m, job.run));
        const uint64_t hash = clip_key_hash(key);
        std::optional<SharedSound> found = cache.with_stretched(
            [&](StretchedSounds& table) { return media::cache::find_stretched(table, hash, key); });
        if (!found) {
            std::optional<SharedSound> source = cache.audio(job.media);
            if (!source) continue;
            // The pieces of one run are rendered from one sound of it, made for the first of them.
            const std::string run_key = clip_key_text(job.media, m, job.run);
            auto run = runs.find(run_key);
            if (run == runs.end()) {
                auto rendered = render_speed(job.run, **source, std::max<uint32_t>(m, 1));
                if (!rendered)
                    continue;
                run = runs.emplace(run_key, std::move(*rendered)).first;
            }
            auto made = AudioBuffer::make(render_piece(job, run->second, std::max<uint32_t>(m, 1)),
                                          std::max<uint32_t>(m, 1));
            if (!made) continue;
            auto shared = std::make_shared<const AudioBuffer>(std::move(*made));
            const uint64_t cost = media::cache::sound_cost(*shared);
            cache.with_stretched([&](StretchedSounds& table) {
                table.insert(hash, StretchedSound{key, shared}, cost);
            });
            found = shared;
        }
        sounds.put_decoded(job.key, *found);
    }
}

}  // namespace tavel_app::audio::mixdown
