/*
 * Looks each id up among the clips of the video tracks, then the audio tracks, and stops at the
 * first id found in neither.
 */
#include "tavel_app/ai/missing_clip_id.h"

namespace tavel_app::ai {
namespace {

// A linear walk over each track's clips, repeated for every id asked about.
bool on_tracks(std::uint64_t id, const document::SharedList<document::Track>& tracks) {
    for (const auto& track : *tracks)
        for (const auto& clip : *track->clips)
            if (clip->id == id)
                return true;
    return false;
}

}  // namespace

bool missing_clip_id(std::span<const std::uint64_t> ids, const document::SharedList<document::Track>& video,
                     const document::SharedList<document::Track>& audio) {
    for (std::uint64_t id : ids)
        if (!on_tracks(id, video) && !on_tracks(id, audio))
            return true;
    return false;
}

}  // namespace tavel_app::ai
