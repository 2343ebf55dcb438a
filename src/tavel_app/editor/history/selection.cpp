/*
 * Trims a selection to the ids still found in the active sequence. The sequence is looked up
 * first, then one walk over its video and audio tracks collects the selected clips and transition
 * that exist, and the selection is filtered against that result. Markers belong to the sequence
 * itself and are checked separately.
 */
#include "tavel_app/editor/history/selection.h"

#include <algorithm>
#include <unordered_set>

namespace tavel_app::editor::history {
namespace {

using document::Clip;
using document::Marker;
using document::Sequence;
using document::Shared;
using document::SharedList;
using document::Track;
using document::Transition;

// Which of the wanted ids a sequence's clips and transitions carry, found in one walk over its
// tracks (selections of many clips are relinked on every edit).
struct Present {
    std::unordered_set<uint64_t> clips;
    bool transition = false;
};

Present find_present(const Sequence& sequence, const Selection& selection) {
    // A set, so a clip selected twice counts once; otherwise the count below could never be
    // reached.
    std::unordered_set<uint64_t> wanted(selection.clips.begin(), selection.clips.end());
    Present present;
    present.clips.reserve(wanted.size());
    for (const SharedList<Track>* tracks : {&sequence.video_tracks, &sequence.audio_tracks}) {
        for (const Shared<Track>& t : **tracks) {
            // Once every distinct wanted clip is found, the remaining tracks' clips are skipped.
            // An id that no longer exists keeps the scan going to the last track.
            if (present.clips.size() < wanted.size()) {
                for (const Shared<Clip>& c : *t->clips) {
                    if (wanted.contains(c->id))
                        present.clips.insert(c->id);
                }
            }
            if (selection.transition && !present.transition) {
                present.transition = std::ranges::any_of(
                    *t->transitions, [&](const Shared<Transition>& tr) { return tr->id == *selection.transition; });
            }
        }
    }
    return present;
}

}  // namespace

Selection relink_selection(Selection selection, const SharedList<Sequence>& sequences, uint64_t active) {
    auto found =
        std::ranges::find_if(*sequences, [active](const Shared<Sequence>& s) { return s->id == active; });
    if (found == sequences->end())
        return {};
    const Sequence& sequence = **found;

    const Present present = find_present(sequence, selection);
    // Filters in place, which preserves the order of selection and any repeated ids.
    std::erase_if(selection.clips, [&](uint64_t id) { return !present.clips.contains(id); });
    // Also reached when no transition was selected; the reset then changes nothing.
    if (!present.transition)
        selection.transition.reset();
    if (selection.marker) {
        uint64_t id = *selection.marker;
        if (std::ranges::none_of(*sequence.markers, [id](const Shared<Marker>& m) { return m->id == id; }))
            selection.marker.reset();
    }
    return selection;
}

}  // namespace tavel_app::editor::history
