/*
 * Finds cuts in a clip by sampling its source at a fixed rate, reducing each picture to a colour
 * histogram and comparing neighbours. Sampling may be spread over several threads, which fill
 * separate index ranges of shared arrays; the comparison runs afterwards on the calling thread,
 * once they have all been joined. Positions are source seconds while sampling and become timeline
 * times only when a cut is recorded.
 */
#include "tavel_app/editor/core/scene_changes.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <optional>
#include <thread>

namespace tavel_app::editor::core {
namespace {

using document::time::Rational;

constexpr int kSamplesPerSecond = 6;
constexpr uint64_t kMaxSamples = 20'000;
constexpr uint32_t kSampleWidth = 96;
// A pixel share that changes bins counts twice, once where it leaves and once where it arrives, so
// distances run from 0 to 2 and this limit is passed when more than 27.5% of the pixels move.
constexpr float kCutDistance = 0.55f;
constexpr double kMinGap = 0.5;
// Clips of a minute and more are read in this many stretches at once.
constexpr uint64_t kSamplesForStretches = 60 * kSamplesPerSecond;
constexpr uint64_t kStretches = 4;
constexpr uint64_t kStretchCacheBytes = 8 << 20;

// Values of 1 and above must stay in the top bin: 1.0 × 4 would give 4, outside the four bins of a
// channel.
int bin_of(float v) { return v > 0.999f ? 3 : static_cast<int>(std::floor(v * 4.0f)); }

// floor(span × 6) of a non-negative span, saturated and capped.
uint64_t sample_count(Rational span) {
    if (span.numerator <= 0) return 0;
    // The product is formed in 128 bits so that a large numerator cannot overflow. A span of 6 s
    // gives 36 samples, one of 0.1 s gives none.
    const __int128 n = static_cast<__int128>(span.numerator) * kSamplesPerSecond / span.denominator;
    return n > static_cast<__int128>(kMaxSamples) ? kMaxSamples : static_cast<uint64_t>(n);
}

}  // namespace

std::vector<float> colour_histogram(const raster_core::frame::LinearFrame& picture) {
    std::vector<float> bins(64, 0.0f);
    const uint64_t count = picture.width * picture.height;
    if (count == 0 || picture.channels != 4 || picture.pixels.size() < count * 4) return bins;
    std::vector<uint64_t> tally(64, 0);
    const float* p = picture.pixels.data();
    for (uint64_t i = 0; i < count; ++i, p += 4) {
        // Colours are divided by alpha to undo the premultiplication; the small floor avoids
        // dividing by zero and leaves a clear black pixel black.
        const float m = std::max(p[3], 0.000001f);
        const float r = std::max(p[0] / m, 0.0f);
        const float g = std::max(p[1] / m, 0.0f);
        const float b = std::min(std::max(p[2] / m, 0.0f), 0.999f);
        // Red weighs 16, green 4 and blue 1: an opaque pixel with red 0.3 and nothing else falls
        // in red bin 1, index 16.
        ++tally[16 * bin_of(r) + 4 * bin_of(g) + static_cast<int>(std::floor(b * 4.0f))];
    }
    for (size_t i = 0; i < 64; ++i) bins[i] = static_cast<float>(static_cast<double>(tally[i]) / static_cast<double>(count));
    return bins;
}

std::vector<Rational> analyse_scene_changes(const document::Clip& clip, const document::MediaItem& media,
                                            media::cache::MediaCache& cache, const AnalysisProgress& report) {
    std::vector<Rational> cuts;
    // The source length behind the clip: 3 s of timeline at speed 2 covers 6 s of source.
    const Rational span = Rational::from_seconds(clip.duration.to_seconds() * clip.speed.ratio, 1'000'000);
    const uint64_t n = sample_count(span);
    if (n == 0) return cuts;
    const double speed = std::max(clip.speed.ratio, 0.001);
    const double in_point = clip.source_in.to_seconds();
    const double start = clip.start.to_seconds();
    const Rational end = clip.end();
    auto sample_time = [&](uint64_t i) { return in_point + static_cast<double>(i) / kSamplesPerSecond; };

    // The histograms of the samples: a long clip is read in stretches by readers of their own
    // running side by side, as one reader would leave the decoder waiting on each picture's
    // conversion. The first stretch is read here, through the shared cache, and reports progress.
    std::vector<std::optional<std::vector<float>>> histograms(n);
    // One char per sample rather than vector<bool>, whose packed bits would make threads on either
    // side of a stretch boundary write to the same byte.
    std::vector<char> read(n, 0);
    // Counts the samples of all stretches, so the progress reported from the first one includes
    // the work of the others.
    std::atomic<uint64_t> done{0};
    auto read_stretch = [&](media::cache::MediaCache& from, uint64_t first, uint64_t last, bool reports) {
        for (uint64_t i = first; i < last; ++i) {
            if (report.cancel != nullptr && report.cancel->load(std::memory_order_relaxed)) return;
            if (reports && report.progress)
                report.progress(static_cast<float>(static_cast<double>(done.load()) / static_cast<double>(n)));
            const auto picture = from.video_frame(media.id, media.rate, sample_time(i), kSampleWidth);
            // A sample without a picture keeps an empty histogram but is still marked as read,
            // which separates it from one never reached because of a cancel.
            if (picture && picture->pixels) histograms[i] = colour_histogram(*picture->pixels);
            read[i] = 1;
            done.fetch_add(1);
        }
    };
    const std::optional<std::filesystem::path> path = cache.path_of(media.id);
    // Readers of their own need the file's path; without one the clip is read in a single stretch
    // through the shared cache.
    const uint64_t stretches = path && n >= kSamplesForStretches ? kStretches : 1;
    std::vector<std::jthread> others;
    for (uint64_t k = 1; k < stretches; ++k) {
        others.emplace_back([&, k] {
            auto own = media::cache::MediaCache::create(kStretchCacheBytes);
            own->set_paths({{media.id, *path}});
            // Neighbouring stretches share the same rounded boundary, so no sample is skipped or
            // read twice: 366 samples split at 91, 183 and 274.
            read_stretch(*own, n * k / stretches, n * (k + 1) / stretches, false);
        });
    }
    read_stretch(cache, 0, n / stretches, true);
    // Destroying the jthreads joins them; the arrays may not be read before this.
    others.clear();

    std::optional<size_t> previous;
    // Stops at the first unread sample: after a cancel, later stretches may hold results beyond a
    // gap, and comparing across it could place a cut wrongly.
    for (uint64_t i = 0; i < n && read[i]; ++i) {
        if (!histograms[i]) continue;
        if (previous) {
            const std::vector<float>& before = *histograms[*previous];
            const std::vector<float>& current = *histograms[i];
            float distance = 0.0f;
            for (size_t b = 0; b < 64; ++b) distance += std::fabs(before[b] - current[b]);
            if (distance > kCutDistance) {
                const double t = sample_time(i);
                // Sample 13 lies 2.167 s into the source; at speed 2 in a clip starting at 10 s it
                // lands at 11.083 s.
                const double x = (t - in_point) / speed + start;
                const Rational c = Rational::from_seconds(x, 1000);
                const bool apart = cuts.empty() || x - cuts.back().to_seconds() > kMinGap;
                // The bounds are checked on the rounded time, because rounding to milliseconds can
                // move a cut onto the clip's start or end.
                if (apart && clip.start < c && c < end) cuts.push_back(c);
            }
        }
        // Moves on even when the cut was rejected, so each picture is compared with the last
        // decoded one, not with the last cut.
        previous = i;
    }
    if (report.progress) report.progress(1.0f);
    return cuts;
}

}  // namespace tavel_app::editor::core
