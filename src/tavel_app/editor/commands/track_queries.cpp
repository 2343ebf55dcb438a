/*
 * Answers questions about tracks and clips without changing them: which track has room, which
 * clips lie under or after a time, which tracks hold a selection, and how long a clip may grow.
 * The functions that take both track lists go through the video tracks first and then the audio
 * tracks, so results come in that order. They return ids and times instead of references, so a
 * caller can go on to edit the sequence with the answer in hand.
 */
#include "tavel_app/editor/commands/track_queries.h"

#include <algorithm>

#include "tavel_app/editor/commands/edit_time.h"
#include "tavel_app/editor/commands/lookup.h"

namespace tavel_app::editor::commands {
namespace {

using document::Clip;
using document::MediaItem;
using document::MediaKind;
using document::Sequence;
using document::Shared;
using document::SharedList;
using document::Track;
using document::time::Rational;

}  // namespace

std::optional<uint64_t> first_free_track(const SharedList<Track>& tracks, const document::time::TimeRange& span,
                                         size_t from) {
    // Tracks before from are not considered, and the first fit in list order wins. A from past the
    // end gives no track.
    for (size_t i = from; i < tracks->size(); ++i)
        if (!(*tracks)[i]->locked && (*tracks)[i]->is_free(span))
            return (*tracks)[i]->id;
    return std::nullopt;
}

std::vector<uint64_t> all_track_ids(const SharedList<Track>& video_tracks,
                                    const SharedList<Track>& audio_tracks) {
    std::vector<uint64_t> ids;
    ids.reserve(video_tracks->size() + audio_tracks->size());
    for (const SharedList<Track>* tracks : {&video_tracks, &audio_tracks}) {
        for (const Shared<Track>& track : **tracks)
            ids.push_back(track->id);
    }
    return ids;
}

std::vector<SpanningClip> clips_under_time(const SharedList<Track>& video_tracks,
                                           const SharedList<Track>& audio_tracks, Rational t,
                                           std::span<const uint64_t> track_ids) {
    std::vector<SpanningClip> found;
    for (const SharedList<Track>* tracks : {&video_tracks, &audio_tracks}) {
        for (const Shared<Track>& track : **tracks) {
            if (track->locked)
                continue;
            // An empty list of track ids means no restriction, not that no track is wanted.
            if (!track_ids.empty() && std::ranges::find(track_ids, track->id) == track_ids.end())
                continue;
            const Shared<Clip>* clip = track->clip_at(t);
            // A clip that starts exactly at t is left out, because the time then lies on its edge
            // and not inside it.
            if (clip && (*clip)->start < t)
                found.push_back({(*clip)->start, (*clip)->id, (*clip)->end()});
        }
    }
    return found;
}

std::vector<uint64_t> clips_ending_after(const SharedList<Track>& video_tracks,
                                         const SharedList<Track>& audio_tracks,
                                         std::optional<uint64_t> track_id, Rational t) {
    std::vector<uint64_t> ids;
    for (const SharedList<Track>* tracks : {&video_tracks, &audio_tracks}) {
        for (const Shared<Track>& track : **tracks) {
            // Without a track id the clips of both lists are taken. Locked tracks are not skipped
            // here, unlike in clips_under_time.
            if (track_id && track->id != *track_id)
                continue;
            for (const Shared<Clip>& clip : *track->clips) {
                // The test is on the end alone, so clips that start after t are included, while
                // one that ends exactly at t is not.
                if (t < clip->end())
                    ids.push_back(clip->id);
            }
        }
    }
    return ids;
}

std::vector<uint64_t> tracks_of_selected_clips(std::span<const uint64_t> selected_clip_ids,
                                               const Sequence& sequence, bool audio) {
    std::vector<uint64_t> ids;
    for (uint64_t clip_id : selected_clip_ids) {
        // The result follows the order of the selection. Ids without a clip are passed over, and
        // two selected clips on one track give that track's id twice.
        auto place = find_clip_place(sequence.video_tracks, sequence.audio_tracks, clip_id);
        if (place && place->audio == audio)
            ids.push_back(place->track->id);
    }
    return ids;
}

std::optional<Rational> max_duration(const Clip& clip, const SharedList<MediaItem>& media,
                                     const SharedList<Sequence>& sequences) {
    const double ratio = clip.speed.ratio;
    if (const auto* source = clip.source.as_media()) {
        const MediaItem* item = find_media(media, source->media);
        // No value means no limit can be given: a still image can last as long as wanted, and a
        // time remap picks source times by its own keys.
        if (!item || item->kind == MediaKind::image || clip.time_remap)
            return std::nullopt;
        // Forwards, the clip can use what follows source_in: 20 seconds of media with source_in 3
        // leave 17, or 8.5 at double speed. Reversed, it plays down towards 0, so the end of its
        // source range is the limit: source_in 10 and a length of 4 give 14.
        Rational available = clip.speed.reverse
                                 ? Rational::add_approx(clip.source_in, clip.source_length())
                                 : at_least_zero(Rational::sub_approx(item->duration, clip.source_in));
        return microseconds(available.to_seconds() / ratio);
    }
    if (const auto* source = clip.source.as_sequence()) {
        auto nested = std::ranges::find_if(
            *sequences, [&](const Shared<Sequence>& s) { return s->id == source->sequence; });
        if (nested == sequences->end())
            return std::nullopt;
        // The length is worked out from the nested sequence as it is now. If source_in lies past
        // its end, the result is held at zero.
        Rational available = at_least_zero(Rational::sub_approx((*nested)->duration(), clip.source_in));
        return microseconds(available.to_seconds() / ratio);
    }
    return std::nullopt;
}

}  // namespace tavel_app::editor::commands
