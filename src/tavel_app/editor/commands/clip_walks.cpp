/*
 * Steps through the clips of a sequence one call at a time, keeping the position between calls.
 * SnapPoints draws its clips from a ClipCursor and turns each into two times, while LoudnessClips
 * follows a list of ids and looks each one up. All of them hold the track lists by shared
 * reference and return nothing once they run out.
 */
#include "tavel_app/editor/commands/clip_walks.h"

#include <algorithm>
#include <utility>

#include "tavel_app/editor/commands/lookup.h"

namespace tavel_app::editor::commands {
namespace {

using document::Clip;
using document::Shared;
using document::SharedList;
using document::Track;
using document::time::Rational;

}  // namespace

// Video must be first: next() reports a step as audio when list_ is 1.
ClipCursor::ClipCursor(SharedList<Track> video_tracks, SharedList<Track> audio_tracks)
    : lists_{std::move(video_tracks), std::move(audio_tracks)} {}

std::optional<ClipCursor::Step> ClipCursor::next() {
    while (list_ < 2) {
        const auto& tracks = *lists_[list_];
        // An empty list or track falls through these two checks, so the loop goes on until it
        // meets a clip or passes both lists.
        if (track_ >= tracks.size()) {
            ++list_;
            track_ = 0;
            clip_ = 0;
            continue;
        }
        const Track& track = *tracks[track_];
        if (clip_ >= track.clips->size()) {
            ++track_;
            clip_ = 0;
            continue;
        }
        // The position moves past the clip before returning. The pointer refers into the track
        // lists the cursor holds, so it should not be kept longer than they are.
        return Step{&(*track.clips)[clip_++].get(), list_ == 1, track_};
    }
    return std::nullopt;
}

SnapPoints::SnapPoints(SharedList<Track> video_tracks, SharedList<Track> audio_tracks,
                       std::vector<uint64_t> excluded_clip_ids)
    : clips_(std::move(video_tracks), std::move(audio_tracks)), excluded_(std::move(excluded_clip_ids)) {
    // next() finds excluded ids by binary search, which needs them in order.
    std::ranges::sort(excluded_);
}

std::optional<Rational> SnapPoints::next() {
    // The end of the last clip goes out before the next clip is fetched, and the exchange clears
    // it so it is given once. A clip over [0, 2) yields 0, then 2.
    if (pending_end_)
        return std::exchange(pending_end_, std::nullopt);
    while (auto step = clips_.next()) {
        if (std::ranges::binary_search(excluded_, step->clip->id))
            continue;
        pending_end_ = step->clip->end();
        return step->clip->start;
    }
    return std::nullopt;
}

SnapPoints snap_points_next(const SharedList<Track>& video_tracks, const SharedList<Track>& audio_tracks,
                            std::vector<uint64_t> excluded_clip_ids) {
    return SnapPoints(video_tracks, audio_tracks, std::move(excluded_clip_ids));
}

LoudnessClips::LoudnessClips(SharedList<Track> video_tracks, SharedList<Track> audio_tracks,
                             std::vector<uint64_t> clip_ids)
    : video_tracks_(std::move(video_tracks)),
      audio_tracks_(std::move(audio_tracks)),
      clip_ids_(std::move(clip_ids)) {}

std::optional<LoudnessClip> LoudnessClips::next() {
    while (index_ < clip_ids_.size()) {
        // Advances before the checks, so a skipped id is not tried again. An id listed twice is
        // looked up twice.
        const uint64_t id = clip_ids_[index_++];
        // A clip is where the first lookup finds it: one on a video track is not a sound clip.
        auto place = find_clip_place(video_tracks_, audio_tracks_, id);
        if (!place || !place->audio)
            continue;
        const Clip* clip = place->clip;
        const auto* media = clip->source.as_media();
        if (!media)
            continue;
        // The clip id comes before the media id; both are uint64_t, so swapping them would still
        // compile.
        return LoudnessClip{clip->source_in, clip->source_length(), clip->id, media->media,
                            clip->audio->volume_db.number_at(Rational{})};
    }
    return std::nullopt;
}

LoudnessClips loudness_clips(const SharedList<Track>& video_tracks, const SharedList<Track>& audio_tracks,
                             std::vector<uint64_t> clip_ids) {
    return LoudnessClips(video_tracks, audio_tracks, std::move(clip_ids));
}

}  // namespace tavel_app::editor::commands
