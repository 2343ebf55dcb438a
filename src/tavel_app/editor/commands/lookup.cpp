/*
 * Finds tracks, clips and media items by id with linear searches, taking video tracks before audio
 * tracks. The reading functions answer pointers into the data they were given, which may be
 * shared. The ones for editing find the place first and then make each level on the way to it
 * writable, so the rest stays shared with other documents.
 */
#include "tavel_app/editor/commands/lookup.h"

namespace tavel_app::editor::commands {
namespace {

using document::Clip;
using document::MediaItem;
using document::Sequence;
using document::Shared;
using document::SharedList;
using document::Track;

// Answers an index rather than a pointer because the index still fits after make_writable has
// copied the list.
std::optional<size_t> track_index(const SharedList<Track>& tracks, uint64_t track_id) {
    for (size_t i = 0; i < tracks->size(); ++i) {
        if ((*tracks)[i]->id == track_id)
            return i;
    }
    return std::nullopt;
}

}  // namespace

// The pointers in the answer lead into the lists passed in, so they must not be used after those
// lists are edited or destroyed.
std::optional<ClipPlace> find_clip_place(const SharedList<Track>& video_tracks,
                                         const SharedList<Track>& audio_tracks, uint64_t clip_id) {
    for (bool audio : {false, true}) {
        const auto& tracks = *(audio ? audio_tracks : video_tracks);
        for (size_t t = 0; t < tracks.size(); ++t) {
            if (auto c = tracks[t]->find_clip(clip_id))
                return ClipPlace{&(*tracks[t]->clips)[*c].get(), &tracks[t].get(), audio, t, *c};
        }
    }
    return std::nullopt;
}

const Clip* clip_by_id(const SharedList<Track>& video_tracks, const SharedList<Track>& audio_tracks,
                       uint64_t clip_id) {
    auto place = find_clip_place(video_tracks, audio_tracks, clip_id);
    return place ? place->clip : nullptr;
}

std::optional<ClipPosition> track_of_clip(const SharedList<Track>& video_tracks,
                                          const SharedList<Track>& audio_tracks, uint64_t clip_id) {
    auto place = find_clip_place(video_tracks, audio_tracks, clip_id);
    if (!place)
        return std::nullopt;
    // The track is named by its id, but clip_index fits only the clip list as it stands now.
    return ClipPosition{place->track->id, place->clip_index};
}

const Track* find_track(const Sequence& sequence, uint64_t track_id) {
    for (const SharedList<Track>* tracks : {&sequence.video_tracks, &sequence.audio_tracks}) {
        if (auto i = track_index(*tracks, track_id))
            return &(**tracks)[*i].get();
    }
    return nullptr;
}

const Clip* find_clip(const Sequence& sequence, uint64_t clip_id) {
    return clip_by_id(sequence.video_tracks, sequence.audio_tracks, clip_id);
}

// The order of clip_ids decides, not the order on the tracks. Ids of no clip are passed over, and
// an empty list gives null.
const Clip* first_clip_of(const Sequence& sequence, const std::vector<uint64_t>& clip_ids) {
    for (uint64_t id : clip_ids)
        if (const Clip* clip = find_clip(sequence, id)) return clip;
    return nullptr;
}

const MediaItem* find_media(const SharedList<MediaItem>& media, uint64_t media_id) {
    for (const Shared<MediaItem>& item : *media) {
        if (item->id == media_id)
            return &item.get();
    }
    return nullptr;
}

Track* track_for_edit(Sequence& sequence, uint64_t track_id) {
    for (SharedList<Track>* tracks : {&sequence.video_tracks, &sequence.audio_tracks}) {
        // Nothing is made writable until the id is found, so an unknown id leaves both lists
        // shared.
        if (auto i = track_index(*tracks, track_id))
            return &tracks->make_writable()[*i].make_writable();
    }
    return nullptr;
}

Clip* clip_for_edit(Sequence& sequence, uint64_t clip_id) {
    auto place = find_clip_place(sequence.video_tracks, sequence.audio_tracks, clip_id);
    if (!place)
        return nullptr;
    // From here only the indices in `place` are used: its pointers lead to the data as it was
    // before any copying.
    SharedList<Track>& tracks = place->audio ? sequence.audio_tracks : sequence.video_tracks;
    // The order is list, track, clip list, clip. Each level must be the sequence's own before the
    // next is reached, or the edit would show in other documents that share it.
    Track& track = tracks.make_writable()[place->track_index].make_writable();
    return &track.clips.make_writable()[place->clip_index].make_writable();
}

}  // namespace tavel_app::editor::commands
