#include "tavel_app/editor/history/selection.h"

#include <algorithm>

namespace tavel_app::editor::history {
namespace {

using document::Clip;
using document::Marker;
using document::Sequence;
using document::Shared;
using document::SharedList;
using document::Track;
using document::Transition;

template <class Test>
bool any_track(const Sequence& sequence, Test test) {
    for (const SharedList<Track>* tracks : {&sequence.video_tracks, &sequence.audio_tracks}) {
        if (std::ranges::any_of(**tracks, [&](const Shared<Track>& t) { return test(*t); }))
            return true;
    }
    return false;
}

}  // namespace

Selection relink_selection(Selection selection, const SharedList<Sequence>& sequences, uint64_t active) {
    auto found =
        std::ranges::find_if(*sequences, [active](const Shared<Sequence>& s) { return s->id == active; });
    if (found == sequences->end())
        return {};
    const Sequence& sequence = **found;

    std::erase_if(selection.clips, [&](uint64_t id) {
        return !any_track(sequence, [id](const Track& t) {
            return std::ranges::any_of(*t.clips, [id](const Shared<Clip>& c) { return c->id == id; });
        });
    });
    if (selection.transition) {
        uint64_t id = *selection.transition;
        if (!any_track(sequence, [id](const Track& t) {
                return std::ranges::any_of(*t.transitions,
                                           [id](const Shared<Transition>& tr) { return tr->id == id; });
            })) {
            selection.transition.reset();
        }
    }
    if (selection.marker) {
        uint64_t id = *selection.marker;
        if (std::ranges::none_of(*sequence.markers, [id](const Shared<Marker>& m) { return m->id == id; }))
            selection.marker.reset();
    }
    return selection;
}

}  // namespace tavel_app::editor::history
