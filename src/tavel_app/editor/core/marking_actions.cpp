/*
 * Carries out one clip action on the active tab. Some cases edit a copy of the document in place,
 * others hand the current document to a command and get a changed one back; either result goes to
 * commit_command with the selection to keep. A refusal returns before the commit, so the open
 * document is untouched. Clearing marks in source mode is the exception: it changes the source
 * monitor directly and commits nothing.
 */
#include <cmath>

#include "l10n/catalogue.h"
#include "l10n/placeholders.h"
#include "tavel_app/editor/commands/edited.h"
#include "tavel_app/editor/commands/lookup.h"
#include "tavel_app/editor/commands/markers.h"
#include "tavel_app/editor/commands/remove.h"
#include "tavel_app/editor/commands/split.h"
#include "tavel_app/editor/commands/trim.h"
#include "tavel_app/editor/core/editor_core.h"

// Marking, linking, switching and trimming at the playhead: each change one undo step of the
// active tab with the selection as it was, unless said otherwise.
namespace tavel_app::editor::core {

using commands::EditError;
using l10n::EditorText;

namespace {

// An unset target gives null, which clip_under skips.
const document::Track* track_by_id(const document::Sequence& sequence, std::optional<uint64_t> id) {
    return id ? commands::find_track(sequence, *id) : nullptr;
}

// The clip that covers the time: on the target video track, the target sound track, then every
// video track and every sound track in order.
const document::Clip* clip_under(const document::Sequence& sequence, const tab::DocumentTab& tab, Rational t) {
    // A target track is met again in its normal place, which changes nothing, as the first hit
    // wins. With video target 10, no sound target and tracks 10, 11 and 20, the order is 10, null,
    // 10, 11, 20.
    std::vector<const document::Track*> order{track_by_id(sequence, tab.video_target),
                                              track_by_id(sequence, tab.audio_target)};
    for (const auto* list : {&sequence.video_tracks, &sequence.audio_tracks})
        for (const auto& track : **list) order.push_back(&*track);
    for (const document::Track* track : order)
        if (track)
            if (const auto* clip = track->clip_at(t)) return &**clip;
    return nullptr;
}

}  // namespace

void EditorCore::clip_action(ops::ClipAction action) {
    tab::DocumentTab* tab = editor_.active_tab();
    if (tab == nullptr) return;
    auto refuse = [this](EditError e) { report_refusal(commands::edit_error_text(e)); };
    document::Document copy = tab->current_project();
    // Points into copy, so edits through it must be finished before copy is moved into
    // commit_command. It can be null, and each case that uses it checks for that.
    document::Sequence* sequence = commands::active_sequence_for_edit(copy);
    const Rational t = tab->playhead;

    switch (action) {
        case ops::ClipAction::ClearInOut:
            // These marks belong to the tab's source monitor and not to the document, so there is
            // no commit and the views are told by hand.
            if (tab->source_mode && tab->source) {
                tab->source->in.reset();
                tab->source->out.reset();
                notify();
                return;
            }
            // Committed even when no range was set; the tests rely on an unchanged document
            // recording no step.
            if (sequence) sequence->in_out.reset();
            commit_command(l10n::text(EditorText::ClearInAndOut), std::move(copy), tab->selection);
            return;
        case ops::ClipAction::MarkClip: {
            const document::Clip* clip = sequence ? clip_under(*sequence, *tab, t) : nullptr;
            if (clip == nullptr) {
                toast(std::string(commands::edit_error_text(EditError::no_clip_at_playhead)));
                return;
            }
            // With the playhead at 5 s over a clip that starts at 4 s and lasts 2 s, the range
            // becomes 4 s to 6 s.
            sequence->in_out = document::time::TimeRange{clip->start, clip->duration};
            commit_command(l10n::text(EditorText::MarkIn), std::move(copy), tab->selection);
            return;
        }
        case ops::ClipAction::AddMarker: {
            // A count and not an identity: with three markers the next is "Marker 4", and if one
            // is then deleted the following one is "Marker 4" again.
            const size_t n = (sequence ? sequence->markers->size() : 0) + 1;
            auto added = commands::insert_marker(
                tab->current_project(), t,
                l10n::fill_placeholders(l10n::text(EditorText::MarkerN), {{"n", std::to_string(n)}}));
            if (!added) return refuse(added.error());
            // Starts empty, so the new marker is selected alone and the selected clips are let go.
            Selection selection;
            selection.marker = added->value;
            if (commit_command(l10n::text(EditorText::MarkerStep), std::move(added->document), std::move(selection)))
                tour_step("marker");
            return;
        }
        case ops::ClipAction::ToggleLink: {
            if (sequence == nullptr) return refuse(EditError::nothing_to_change);
            std::vector<uint64_t> found;
            bool any_linked = false;
            for (uint64_t id : tab->selection.clips)
                if (const document::Clip* c = commands::find_clip(*sequence, id)) {
                    found.push_back(id);
                    // One linked clip is enough to turn the action into unlinking. With clip 1
                    // linked and clip 2 not, both end without a link, while a partner of clip 1
                    // outside the selection keeps its own.
                    any_linked = any_linked || c->link.has_value();
                }
            // Stays empty when unlinking, so the loop below clears the links with the same
            // assignment that sets them.
            std::optional<uint64_t> link;
            if (!any_linked && !found.empty()) {
                commands::IdCounter ids{copy.timeline.next_id};
                auto fresh = ids.fresh();
                if (!fresh) return refuse(fresh.error());
                link = *fresh;
                // The counter works on its own number; writing it back keeps the id just used from
                // being given out again.
                copy.timeline.next_id = ids.last;
            }
            for (uint64_t id : found) commands::clip_for_edit(*sequence, id)->link = link;
            commit_command(l10n::text(any_linked ? EditorText::UnlinkPictureAndSound : EditorText::LinkPictureAndSound),
                           std::move(copy), tab->selection);
            return;
        }
        case ops::ClipAction::ToggleEnabled: {
            if (tab->selection.clips.empty()) return;
            if (sequence == nullptr) return refuse(EditError::nothing_to_change);
            // All or nothing: a locked or vanished clip refuses the whole action, and clips
            // already switched were changed only in copy, which is dropped.
            for (uint64_t id : tab->selection.clips) {
                auto place = commands::track_of_clip(sequence->video_tracks, sequence->audio_tracks, id);
                if (!place) return refuse(EditError::nothing_to_change);
                if (commands::find_track(*sequence, place->track_id)->locked) return refuse(EditError::track_locked);
                document::Clip* clip = commands::clip_for_edit(*sequence, id);
                // Each clip flips its own state, so a mixed selection stays mixed.
                clip->enabled = !clip->enabled;
            }
            commit_command(l10n::text(EditorText::SwitchClipStep), std::move(copy), tab->selection);
            return;
        }
        case ops::ClipAction::ExtendEdit: {
            if (sequence == nullptr) return refuse(EditError::no_cut_near_playhead);
            // With no target set, every unlocked track is searched; with one or both set, only
            // those.
            const bool targeted = tab->video_target || tab->audio_target;
            std::optional<std::pair<uint64_t, bool>> best;
            double best_distance = 0;
            for (const auto* list : {&sequence->video_tracks, &sequence->audio_tracks})
                for (const auto& track : **list) {
                    if (track->locked) continue;
                    // An unset target compares unequal to every id, so it lets no track through.
                    if (targeted && track->id != tab->video_target && track->id != tab->audio_target) continue;
                    for (const auto& clip : *track->clips)
                        for (bool end : {false, true}) {
                            const double d = std::abs(((end ? clip->end() : clip->start) - t).to_seconds());
                            // Strictly nearer, so on a tie the first edge met stays: video before
                            // sound, a start before its clip's end. At 5.5 s, with clips at 4-6 s
                            // and 6-8 s on one track, the end of the first wins over the start of
                            // the second, both 0.5 s away.
                            if (!best || d < best_distance) {
                                best = std::pair{clip->id, end};
                                best_distance = d;
                            }
                        }
                }
            if (!best) return refuse(EditError::no_cut_near_playhead);
            auto trimmed = commands::trim_clip_edge(tab->current_project(), best->first, best->second, t,
                                                    commands::TrimMode::Trim);
            if (!trimmed) return refuse(trimmed.error());
            commit_command(l10n::text(EditorText::Trim), std::move(trimmed->document), tab->selection);
            return;
        }
        case ops::ClipAction::RippleStart:
        case ops::ClipAction::RippleEnd: {
            auto trimmed =
                commands::ripple_trim_to_playhead(tab->current_project(), t, action == ops::ClipAction::RippleEnd);
            if (!trimmed) return refuse(trimmed.error());
            commit_command(l10n::text(EditorText::TrimAndCloseGap), std::move(*trimmed), tab->selection);
            return;
        }
        case ops::ClipAction::FreezeFrame: {
            const document::Sequence* active = commands::find_active_sequence(tab->current_project());
            // The target id may not name a video track of the active sequence; it is then ignored
            // instead of being passed on.
            const bool video_target = active && tab->video_target && [&] {
                for (const auto& track : *active->video_tracks)
                    if (track->id == *tab->video_target) return true;
                return false;
            }();
            auto frozen = commands::freeze_frame(tab->current_project(), t,
                                                 video_target ? tab->video_target : std::nullopt);
            // A target track that cannot give a frame, such as one with no clip at the playhead,
            // is followed by a try without a track. If that fails too, its error is the one shown.
            if (!frozen && video_target) frozen = commands::freeze_frame(tab->current_project(), t, std::nullopt);
            if (!frozen) return refuse(frozen.error());
            Selection selection;
            selection.clips = {frozen->value};
            commit_command(l10n::text(EditorText::FreezeFrameStep), std::move(frozen->document), std::move(selection));
            return;
        }
    }
}

}  // namespace tavel_app::editor::core
