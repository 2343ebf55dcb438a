/*
 * Fills the gaps of a movie description from the tracks of a box report. Each picture stream is
 * paired with a track by id, or with the first video track when no id fits, and takes over values
 * it does not yet have. Keyframe times are handled apart from the streams: they come from the
 * first video track, by walking its duration, composition offset and sync tables side by side.
 * Time sums saturate, so extreme table values cannot overflow.
 */
#include "tavel_app/media/tracks/merge_box_tracks.h"

#include <algorithm>
#include <limits>

#include "tavel_app/media/tracks/frame_rate_detection.h"
#include "tavel_app/media/tracks/video_streams.h"

namespace tavel_app::media::tracks {

namespace {

using boxes::Mp4Track;

constexpr int64_t kI64Max = std::numeric_limits<int64_t>::max();
constexpr int64_t kI64Min = std::numeric_limits<int64_t>::min();

// Overflow needs both operands to have the same sign, so the sign of b tells which end was passed.
int64_t saturating_add(int64_t a, int64_t b) {
    int64_t sum = 0;
    if (__builtin_add_overflow(a, b, &sum))
        return b > 0 ? kI64Max : kI64Min;
    return sum;
}

// Taking away a negative b can only overflow upwards: 0 minus the smallest int64 gives the
// largest.
int64_t saturating_sub(int64_t a, int64_t b) {
    int64_t difference = 0;
    if (__builtin_sub_overflow(a, b, &difference))
        return b < 0 ? kI64Max : kI64Min;
    return difference;
}

bool is_video(const Mp4Track& track) {
    return track.handler == info::fourcc("vide");
}

// An id match wins wherever it stands in the list; the first video track is just the fallback. The
// pointer leads into the report and lives as long as its track list. Null means there is no video
// track.
const Mp4Track* track_for(const boxes::BoxReport& report, uint32_t stream_id) {
    const Mp4Track* first = nullptr;
    for (const auto& track : report.tracks) {
        if (!is_video(track))
            continue;
        if (track.track_id == stream_id)
            return &track;
        if (first == nullptr)
            first = &track;
    }
    return first;
}

void merge_stream(const Mp4Track& track, info::VideoStreamInfo& video) {
    const TrackRate rate = detect_frame_rate(track);
    // The variation is replaced even when the stream keeps its own rate, so the two may come from
    // different sources.
    if (rate.variation.kind != info::RateVariation::Kind::Undetermined)
        video.rate_variation = rate.variation;
    if (!video.frame_rate.plausible)
        video.frame_rate = rate.rate;
    if (!video.frame_count && track.sample_count != 0)
        video.frame_count = track.sample_count;
    // Zero stands for both upright and unknown, so the track's matrix may still turn such a
    // stream.
    if (video.rotation == 0)
        video.rotation = rotation_of_matrix(track.matrix);
    if (video.pixel_aspect == info::PixelAspect{} && track.pixel_aspect)
        video.pixel_aspect = *track.pixel_aspect;
    if (track.colour) {
        info::ColourInfo& colour = video.colour;
        if (colour.primaries == info::ColourPrimaries::Unspecified)
            colour.primaries = track.colour->primaries;
        if (colour.transfer == info::TransferCurve::Unspecified)
            colour.transfer = track.colour->transfer;
        if (colour.matrix == info::ColourMatrix::Unspecified)
            colour.matrix = track.colour->matrix;
        // The flag has no unspecified state: the track can raise it but not clear it.
        colour.full_range = colour.full_range || track.colour->full_range;
    }
}

// Presentation times of the track's keyframes, in seconds. Only keyframe times are kept, so the
// memory used is that of the answer.
std::vector<info::Rational> keyframe_times(const Mp4Track& track) {
    std::vector<info::Rational> times;
    if (track.timescale == 0)
        return times;
    uint64_t samples = 0;
    for (const auto& entry : track.time_to_sample)
        samples += entry.count;
    // Checked before the walk, as this count also bounds the loop below; without a sync table it
    // bounds the list too.
    if (samples > kMaxKeyframeSamples)
        return times;

    // The keyframes' sample indices (0-based) in ascending order; the answer is sorted by time at
    // the end, so the order they are visited in does not matter.
    std::vector<uint64_t> sync;
    if (track.sync_samples) {
        for (uint32_t number : *track.sync_samples) {
            // Sync numbers start at 1, so 0 and numbers past the last sample name nothing and are
            // skipped.
            if (number != 0 && number <= samples)
                sync.push_back(number - 1);
        }
        std::sort(sync.begin(), sync.end());
    }
    // An absent table means that every sample is a keyframe; a table that is present but empty
    // means none is.
    const bool all_keyframes = !track.sync_samples.has_value();

    size_t next_sync = 0;
    size_t ctts_entry = 0;
    uint64_t ctts_left = track.composition_offsets.empty() ? 0 : track.composition_offsets[0].count;
    int64_t decode_time = 0;
    uint64_t index = 0;
    // Ends the walk after the last listed keyframe, so the remaining samples are not visited.
    const auto finished = [&] { return !all_keyframes && next_sync == sync.size(); };
    for (const auto& run : track.time_to_sample) {
        for (uint32_t i = 0; i < run.count && !finished(); ++i, ++index) {
            int64_t offset = 0;
            // Moves on to the next run with samples left, passing over runs of count zero. Once
            // the runs are used up the offset stays 0.
            while (ctts_entry < track.composition_offsets.size() && ctts_left == 0) {
                if (++ctts_entry < track.composition_offsets.size()) {
                    ctts_left = track.composition_offsets[ctts_entry].count;
                }
            }
            if (ctts_entry < track.composition_offsets.size()) {
                // The table holds the offset unsigned; the cast restores negative ones, so
                // 0xFFFFFC17 becomes -1001.
                offset = static_cast<int32_t>(track.composition_offsets[ctts_entry].offset);
                --ctts_left;
            }
            const int64_t time = saturating_sub(saturating_add(decode_time, offset), track.edit_media_time);
            if (all_keyframes) {
                times.push_back(info::Rational::make(time, track.timescale));
            } else {
                // A loop because numbers may repeat: with a plain if, a repeated index would stay
                // behind the walk and block the keyframes after it.
                while (next_sync < sync.size() && sync[next_sync] == index) {
                    times.push_back(info::Rational::make(time, track.timescale));
                    ++next_sync;
                }
            }
            decode_time = saturating_add(decode_time, run.delta);
        }
    }
    // Composition offsets can put a later sample earlier on screen, so decode order is not time
    // order.
    std::stable_sort(times.begin(), times.end());
    return times;
}

}  // namespace

void merge_box_tracks(const boxes::BoxReport& report, info::MovieInfo& info) {
    if (!info.timecode)
        info.timecode = report.timecode;
    for (auto& video : info.video) {
        if (const Mp4Track* track = track_for(report, video.stream_id))
            merge_stream(*track, video);
    }
    // A list that is already there is kept whole, not merged with the track's.
    if (!info.keyframe_times.empty())
        return;
    for (const auto& track : report.tracks) {
        if (is_video(track)) {
            info.keyframe_times = keyframe_times(track);
            // Later video tracks are not tried, even when this one gave an empty list.
            return;
        }
    }
}

}  // namespace tavel_app::media::tracks
