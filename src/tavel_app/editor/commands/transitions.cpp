/*
 * Finds edit points on a sequence's tracks and puts transitions on them or takes them off. The
 * search only reads; both edits hand a lambda to edit_active_sequence, which supplies the sequence
 * to change and takes back a result or a refusal. A time found by the search can go straight into
 * the add, which accepts exact clip edges only. In both edits the checks come before the first
 * write, so that a refused edit has changed no track, and an accepted one makes only the affected
 * track writable.
 */
#include "tavel_app/editor/commands/transitions.h"

#include <algorithm>
#include <vector>

#include "tavel_app/editor/commands/lookup.h"

namespace tavel_app::editor::commands {
namespace {

using document::Clip;
using document::Document;
using document::Sequence;
using document::Shared;
using document::SharedList;
using document::Track;
using document::TrackKind;
using document::Transition;
using document::TransitionAlignment;
using document::time::Rational;

// Absolute difference, so that edges before and after the time compete on equal terms.
Rational distance(Rational a, Rational b) {
    Rational d = Rational::sub_approx(a, b);
    return d.is_negative() ? d.negated() : d;
}

// Keeps the transitions the predicate does not pick, in order; true when one was dropped.
template <class Pick>
bool drop_transitions(Track& track, Pick&& pick) {
    const auto& list = *track.transitions;
    // Looks before it copies: when nothing matches, the track keeps the very list it had instead
    // of an equal new one.
    if (std::none_of(list.begin(), list.end(), [&](const Shared<Transition>& t) { return pick(*t); }))
        return false;
    // Holds the shared handles, not copies of the transitions, so those that stay remain the same
    // records as in the earlier document.
    std::vector<Shared<Transition>> kept;
    kept.reserve(list.size());
    for (const Shared<Transition>& t : list) {
        if (!pick(*t))
            kept.push_back(t);
    }
    track.transitions = SharedList<Transition>(std::move(kept));
    return true;
}

// Exactly equal parts; stored times are reduced, so this is equality of value.
bool same_time(Rational a, Rational b) {
    return a.numerator == b.numerator && a.denominator == b.denominator;
}

}  // namespace

std::optional<std::pair<uint64_t, Rational>> nearest_cut(const Sequence& sequence, Rational at,
                                                         TrackKind kind,
                                                         std::span<const uint64_t> track_ids) {
    std::optional<std::pair<uint64_t, Rational>> best;
    // Has a meaning only once best is set, which is why the comparison below tests best first.
    Rational best_distance;
    const SharedList<Track>& tracks =
        kind == TrackKind::video ? sequence.video_tracks : sequence.audio_tracks;
    for (const Shared<Track>& track : *tracks) {
        if (track->locked)
            continue;
        if (!track_ids.empty() && std::find(track_ids.begin(), track_ids.end(), track->id) == track_ids.end())
            continue;
        for (const Shared<Clip>& clip : *track->clips) {
            for (Rational candidate : {clip->start, clip->end()}) {
                const Rational d = distance(candidate, at);
                // An edge exactly at the window's limit still counts: at 8, an edge at 6 is found,
                // but from a microsecond later it is not.
                if (kCutSearchWindow < d)
                    continue;
                // The strict comparison keeps the first of equally near edges, so the order of the
                // loops decides ties. At 2, an edge at 1 on the first track holds against an edge
                // at 3 on the second.
                if (!best || d < best_distance) {
                    best = {track->id, candidate};
                    best_distance = d;
                }
            }
        }
    }
    return best;
}

std::expected<Edited<uint64_t>, EditError> add_transition_at(const Document& document, uint64_t track_id,
                                                             Rational at, document::TransitionKind kind,
                                                             Rational duration) {
    return edit_active_sequence(
        document, [&](Sequence& sequence, IdCounter& ids) -> std::expected<uint64_t, EditError> {
            const Track* track = find_track(sequence, track_id);
            if (!track)
                return std::unexpected(EditError::nothing_to_change);
            // Tested before the edit point is looked for, so a locked track answers track_locked
            // even at a time where no clip begins or ends.
            if (track->locked)
                return std::unexpected(EditError::track_locked);
            // The clip that ends at the time and the clip that starts there. The match is exact,
            // and where several clips qualify the first in the list is taken.
            const Clip* outgoing = nullptr;
            const Clip* incoming = nullptr;
            for (const Shared<Clip>& clip : *track->clips) {
                if (!outgoing && same_time(clip->end(), at))
                    outgoing = &*clip;
                if (!incoming && same_time(clip->start, at))
                    incoming = &*clip;
            }
            if (!outgoing && !incoming)
                return std::unexpected(EditError::no_cut_near_playhead);

            TransitionAlignment alignment;
            Rational limit;
            if (outgoing && incoming) {
                alignment = TransitionAlignment::center;
                // With a 1 s clip running into a 5 s clip the limit is 1 s, so a request for 2 s
                // is cut to 1 s and one for half a second stays as it is.
                limit = incoming->duration < outgoing->duration ? incoming->duration : outgoing->duration;
            } else if (incoming) {
                alignment = TransitionAlignment::start_at_cut;
                limit = incoming->duration;
            } else {
                alignment = TransitionAlignment::end_at_cut;
                limit = outgoing->duration;
            }
            // A negative length would be kept by the limit below and leave a transition that
            // covers nothing and that the document checks refuse.
            if (duration.is_negative())
                return std::unexpected(EditError::nothing_to_change);
            // Too long a request is shortened, not refused. A zero duration passes through
            // unchanged.
            if (limit < duration)
                duration = limit;

            // Drawn after the refusals above, so an id is taken only for a transition that is
            // about to be built.
            auto id = ids.fresh();
            if (!id)
                return std::unexpected(id.error());
            Transition transition;
            transition.id = *id;
            // The kind is captured by reference and moved from here, so the lambda is good for one
            // run only.
            transition.kind = std::move(kind);
            transition.at = at;
            transition.duration = duration;
            transition.alignment = alignment;

            // The id was found above, hence no check of the pointer. Making the track writable may
            // replace its storage, so track, outgoing and incoming must not be read from here on.
            Track& editable = *track_for_edit(sequence, track_id);
            // The old transition on this cut goes first; the new one would match the same test if
            // it were already in the list. The new one is then appended, so the list is not kept
            // in time order.
            drop_transitions(editable, [&](const Transition& t) { return same_time(t.at, at); });
            editable.transitions.make_writable().emplace_back(std::move(transition));
            // Only one id is drawn in this edit, so the last one is the transition's.
            return ids.last;
        });
}

std::expected<Document, EditError> remove_transition(const Document& document, uint64_t transition_id) {
    return edit_active_sequence(document, [&](Sequence& sequence, IdCounter&) {
        // Pointers to the sequence's own lists, because make_writable below must act on them and
        // not on copies.
        for (SharedList<Track>* tracks : {&sequence.video_tracks, &sequence.audio_tracks}) {
            for (size_t i = 0; i < (*tracks)->size(); ++i) {
                const auto& list = *(**tracks)[i]->transitions;
                const bool holds = std::any_of(list.begin(), list.end(), [&](const Shared<Transition>& t) {
                    return t->id == transition_id;
                });
                if (!holds)
                    continue;
                // The first holder settles the outcome: if it is locked the search ends here, even
                // when a later unlocked track holds the same id.
                if ((**tracks)[i]->locked)
                    return EditError::track_locked;
                // Both the list and the track are made writable, and only once a match is certain,
                // so the other tracks stay shared with the old document. The reference to the old
                // list must not be used after this.
                Track& track = tracks->make_writable()[i].make_writable();
                drop_transitions(track, [&](const Transition& t) { return t.id == transition_id; });
                return EditError::ok;
            }
        }
        return EditError::nothing_to_change;
    });
}

}  // namespace tavel_app::editor::commands
