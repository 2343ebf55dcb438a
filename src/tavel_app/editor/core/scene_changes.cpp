#include "tavel_app/editor/core/scene_changes.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace tavel_app::editor::core {
namespace {

using document::time::Rational;

constexpr int kSamplesPerSecond = 6;
constexpr uint64_t kMaxSamples = 20'000;
constexpr uint32_t kSampleWidth = 96;
constexpr float kCutDistance = 0.55f;
constexpr double kMinGap = 0.5;

int bin_of(float v) { return v > 0.999f ? 3 : static_cast<int>(std::floor(v * 4.0f)); }

// floor(span × 6) of a non-negative span, saturated and capped.
uint64_t sample_count(Rational span) {
    if (span.numerator <= 0) return 0;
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
        const float m = std::max(p[3], 0.000001f);
        const float r = std::max(p[0] / m, 0.0f);
        const float g = std::max(p[1] / m, 0.0f);
        const float b = std::min(std::max(p[2] / m, 0.0f), 0.999f);
        ++tally[16 * bin_of(r) + 4 * bin_of(g) + static_cast<int>(std::floor(b * 4.0f))];
    }
    for (size_t i = 0; i < 64; ++i) bins[i] = static_cast<float>(static_cast<double>(tally[i]) / static_cast<double>(count));
    return bins;
}

std::vector<Rational> analyse_scene_changes(const document::Clip& clip, const document::MediaItem& media,
                                            media::cache::MediaCache& cache, const AnalysisProgress& report) {
    std::vector<Rational> cuts;
    const Rational span = Rational::from_seconds(clip.duration.to_seconds() * clip.speed.ratio, 1'000'000);
    const uint64_t n = sample_count(span);
    if (n == 0) return cuts;
    const double speed = std::max(clip.speed.ratio, 0.001);
    const double in_point = clip.source_in.to_seconds();
    const double start = clip.start.to_seconds();
    const Rational end = clip.end();
    std::optional<std::vector<float>> previous;
    for (uint64_t i = 0; i < n; ++i) {
        if (report.cancel != nullptr && report.cancel->load(std::memory_order_relaxed)) break;
        if (report.progress) report.progress(static_cast<float>(static_cast<double>(i) / static_cast<double>(n)));
        const double t = in_point + static_cast<double>(i) / kSamplesPerSecond;
        const auto picture = cache.video_frame(media.id, media.rate, t, kSampleWidth);
        if (!picture || !picture->pixels) continue;
        std::vector<float> current = colour_histogram(*picture->pixels);
        if (previous) {
            float distance = 0.0f;
            for (size_t b = 0; b < 64; ++b) distance += std::fabs((*previous)[b] - current[b]);
            if (distance > kCutDistance) {
                const double x = (t - in_point) / speed + start;
                const Rational c = Rational::from_seconds(x, 1000);
                const bool apart = cuts.empty() || x - cuts.back().to_seconds() > kMinGap;
                if (apart && clip.start < c && c < end) cuts.push_back(c);
            }
        }
        previous = std::move(current);
    }
    if (report.progress) report.progress(1.0f);
    return cuts;
}

}  // namespace tavel_app::editor::core
