/*
 * Works out a track's frame rate from the runs of sample durations in its time-to-sample table.
 * Unusable runs are dropped first, then the spread between shortest and longest duration decides
 * the path: a near-constant table gives an exact reduced fraction, another one an average that is
 * snapped, with the lowest and highest rate beside it.
 */
#include "tavel_app/media/tracks/frame_rate_detection.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <vector>

#include "tavel_app/media/info/stream_description.h"

namespace tavel_app::media::tracks {

TrackRate detect_frame_rate(const boxes::Mp4Track& track) {
    const uint64_t timescale = track.timescale;
    std::vector<boxes::TimeToSample> kept;
    if (timescale != 0) {
        for (const auto& entry : track.time_to_sample) {
            if (entry.count != 0 && entry.delta != 0)
                kept.push_back(entry);
        }
    }
    // No timescale, an empty table or runs of zero count or zero delta end here, with an
    // implausible rate and an undetermined variation.
    if (kept.empty())
        return TrackRate{};
    // A final single sample often carries a short closing duration that says nothing of the rate.
    if (kept.size() > 1 && kept.back().count == 1)
        kept.pop_back();

    uint32_t dmax = 0;
    uint32_t dmin = UINT32_MAX;
    for (const auto& entry : kept) {
        dmax = std::max(dmax, entry.delta);
        dmin = std::min(dmin, entry.delta);
    }
    // Deltas 1000 and 1004 differ by 0.004 and count as constant; 990 and 1012 differ by 0.022 and
    // do not. dmin is at least 1, since zero deltas were dropped.
    if ((static_cast<double>(dmax) - static_cast<double>(dmin)) / static_cast<double>(dmin) < 0.005) {
        const uint64_t delta = kept.front().delta;
        const uint64_t g = std::gcd(timescale, delta);
        const uint64_t n = timescale / g;
        const uint64_t m = delta / g;
        // The fraction n/m must lie in 0.01 to 1000, tested by multiplying so that nothing is
        // rounded.
        const bool plausible = n * 100 >= m && n <= m * 1000;
        return TrackRate{info::DetectedRate{plausible, static_cast<uint32_t>(n), static_cast<uint32_t>(m)},
                         info::RateVariation::constant()};
    }
    // 128 bits: 20,000,000 entries of 32-bit counts times 32-bit deltas do not fit 64.
    unsigned __int128 samples = 0;
    unsigned __int128 ticks = 0;
    for (const auto& entry : kept) {
        samples += entry.count;
        ticks += static_cast<unsigned __int128>(entry.count) * entry.delta;
    }
    // At timescale 48000, 50 samples of 1000 and 50 of 2000 give 100 × 48000 / 150000 = 32.
    const double average = static_cast<double>(samples * timescale) / static_cast<double>(ticks);
    TrackRate result;
    if (std::isfinite(average) && average > 0.0)
        result.rate = info::snap_frame_rate(average);
    // The longest duration gives the lowest rate, so dmax comes first.
    result.variation = info::RateVariation::variable(static_cast<double>(timescale) / dmax,
                                                     static_cast<double>(timescale) / dmin);
    return result;
}

}  // namespace tavel_app::media::tracks
