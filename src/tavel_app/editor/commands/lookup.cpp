#include "tavel_app/editor/commands/lookup.h"

#include <cstddef>
#include <optional>

namespace tavel_app::editor::commands {
namespace {

using document::Clip;
using document::Sequence;
using document::SharedList;
using document::Track;

struct ClipPlace {
    bool audio = false;
    size_t track = 0;
    size_t clip = 0;
};

std::optional<size_t> track_index(const SharedList<Track>& tracks, uint64_t track_id) {
    for (size_t i = 0; i < tracks->size(); ++i) {
        if ((*tracks)[i]->id == track_id)
            return i;
    }
    return std::nullopt;
}

std::optional<ClipPlace> clip_place(const Sequence& sequence, uint64_t clip_id) {
    for (bool audio : {false, true}) {
        const auto& tracks = *(audio ? sequence.audio_tracks : sequence.video_tracks);
        for (size_t t = 0; t < tracks.size(); ++t) {
            const auto& clips = *tracks[t]->clips;
            for (size_t c = 0; c < clips.size(); ++c) {
                if (clips[c]->id == clip_id)
                    return ClipPlace{audio, t, c};
            }
        }
    }
    return std::nullopt;
}

}  // namespace

const Track* find_track(const Sequence& sequence, uint64_t track_id) {
    for (const SharedList<Track>* tracks : {&sequence.video_tracks, &sequence.audio_tracks}) {
        if (auto i = track_index(*tracks, track_id))
            return &(**tracks)[*i].get();
    }
    return nullptr;
}

const Clip* find_clip(const Sequence& sequence, uint64_t clip_id) {
    auto place = clip_place(sequence, clip_id);
    if (!place)
        return nullptr;
    const auto& tracks = *(place->audio ? sequence.audio_tracks : sequence.video_tracks);
    return &(*tracks[place->track]->clips)[place->clip].get();
}

const Track* track_of_clip(const Sequence& sequence, uint64_t clip_id) {
    auto place = clip_place(sequence, clip_id);
    if (!place)
        return nullptr;
    return &(*(place->audio ? sequence.audio_tracks : sequence.video_tracks))[place->track].get();
}

Track* track_for_edit(Sequence& sequence, uint64_t track_id) {
    for (SharedList<Track>* tracks : {&sequence.video_tracks, &sequence.audio_tracks}) {
        if (auto i = track_index(*tracks, track_id))
            return &tracks->make_writable()[*i].make_writable();
    }
    return nullptr;
}

Clip* clip_for_edit(Sequence& sequence, uint64_t clip_id) {
    auto place = clip_place(sequence, clip_id);
    if (!place)
        return nullptr;
    SharedList<Track>& tracks = place->audio ? sequence.audio_tracks : sequence.video_tracks;
    Track& track = tracks.make_writable()[place->track].make_writable();
    return &track.clips.make_writable()[place->clip].make_writable();
}

}  // namespace tavel_app::editor::commands
