/*
 * Turns editing requests into changes of the active tab's project. A command works on the current
 * project or a copy and gives back a new document or an error; commit_command records the document
 * as one undo step, and report_refusal tells the user about an error. The tab's project stays as
 * it was until that commit, so stopping halfway needs no clean-up. Tour steps and view changes
 * wait for a commit that returned true. import_timeline records its own step, and a deletion
 * leaves an undo_offer that ties its toast to one exact state of the tab.
 */
#include "tavel_app/editor/core/editor_core.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <fmt/format.h>

#include "l10n/catalogue.h"
#include "l10n/plural.h"
#include "logging/log.h"
#include "tavel_app/editor/commands/edited.h"
#include "tavel_app/editor/commands/effects.h"
#include "tavel_app/editor/commands/lookup.h"
#include "tavel_app/editor/commands/markers.h"
#include "tavel_app/editor/commands/placing.h"
#include "tavel_app/editor/commands/remove.h"
#include "tavel_app/editor/commands/split.h"
#include "tavel_app/editor/commands/titles.h"
#include "tavel_app/editor/commands/track_queries.h"
#include "tavel_app/editor/commands/transitions.h"
#include "tavel_app/editor/tab/recording.h"
#include "tavel_app/interchange/timeline_files.h"
#include "tavel_app/render/catalogue/effect_catalogue.h"

namespace tavel_app::editor::core {
namespace {

using commands::EditError;
using document::time::Rational;
using l10n::EditorText;

std::string_view text_of(EditorText id) { return l10n::text(id); }

constexpr uint32_t kGeneratedSeconds = 4;

// The free-track rule on the copy: an existing track, or a new "V" added to the copy.
std::expected<uint64_t, EditError> upper_track_for(document::Document& copy, Rational start, Rational length) {
    const document::Sequence* sequence = commands::find_active_sequence(copy);
    if (sequence == nullptr) return std::unexpected(EditError::nothing_to_change);
    // The first video track stays for the pictures under the colour clip or the title.
    if (auto track = commands::first_free_track(sequence->video_tracks, {start, length}, 1)) return *track;
    // Reached when no upper track is free for the whole span: a start of 3 with a length of 4
    // needs 3 to 7 empty.
    auto added = commands::add_track(copy, document::TrackKind::video, "V");
    if (!added) return std::unexpected(added.error());
    // The track goes into the caller's copy, not into the tab, so it is recorded together with the
    // clip put on it. If that clip is refused, the copy is dropped and no empty track stays
    // behind. Callers must carry on with this same copy, as the current project does not know the
    // returned id.
    copy = std::move(added->document);
    return added->value;
}

Selection only_clip(uint64_t id) { return Selection{std::nullopt, std::nullopt, {id}}; }

}  // namespace


void EditorCore::insert_or_overwrite(bool overwrite) {
    tab::DocumentTab* tab = editor_.active_tab();
    if (tab == nullptr) return;
    if (!tab->source) {
        toast(std::string(commands::edit_error_text(EditError::no_source_open)));
        return;
    }
    const tab::SourceMonitor& source = *tab->source;
    commands::Placement placement;
    placement.media_id = source.media;
    // Without an in-point the clip begins at the source monitor's position; a missing out-point is
    // passed on as missing.
    placement.source_in = source.in.value_or(source.position);
    placement.source_out = source.out;
    placement.at = tab->playhead;
    const document::Sequence* sequence = commands::find_active_sequence(tab->current_project());
    // A range marked on the sequence beats the playhead and limits the end as well: marks at 2 and
    // 5 give at = 2 and sequence_out = 5 wherever the playhead is.
    if (sequence && sequence->in_out) {
        placement.at = sequence->in_out->start;
        placement.sequence_out = sequence->in_out->end();
    }
    placement.video_track_id = tab->video_target;
    placement.audio_track_id = tab->audio_target;
    placement.mode = overwrite ? commands::kOverwrite : 0;
    auto placed = commands::place_clip(tab->current_project(), placement);
    if (!placed) {
        report_refusal(commands::edit_error_text(placed.error()));
        return;
    }
    Selection selection{std::nullopt, std::nullopt, placed->value};
    if (!commit_command(text_of(overwrite ? EditorText::Overwrite : EditorText::Insert), std::move(placed->document),
                        std::move(selection)))
        return;
    tour_step("place");
    // The tab is asked for again because the commit has run after_edit since the pointer was
    // taken.
    if (tab::DocumentTab* now = editor_.active_tab()) now->source_mode = false;
    notify();
}

void EditorCore::lift_or_extract(bool close_gap) {
    tab::DocumentTab* tab = editor_.active_tab();
    if (tab == nullptr) return;
    const document::Sequence* sequence = commands::find_active_sequence(tab->current_project());
    if (sequence == nullptr || !sequence->in_out) {
        toast(std::string(commands::edit_error_text(EditError::in_out_not_set)));
        return;
    }
    // Copied, so the command works from the marks as they were, whatever it does to those of the
    // sequence it edits.
    const document::time::TimeRange range = *sequence->in_out;
    auto edited = commands::edit_active_sequence(tab->current_project(), [&](document::Sequence& s, commands::IdCounter& ids) {
        return close_gap ? commands::ripple_remove_range(s, ids, range) : commands::remove_range(s, ids, range);
    });
    if (!edited) {
        report_refusal(commands::edit_error_text(edited.error()));
        return;
    }
    commit_command(text_of(close_gap ? EditorText::RemoveRangeCloseGap : EditorText::RemoveRange), std::move(*edited), {});
}

void EditorCore::add_generated_clip(std::string_view kind) {
    tab::DocumentTab* tab = editor_.active_tab();
    if (tab == nullptr) return;
    // Any kind other than "adjustment" gives the colour clip.
    const bool adjustment = kind == "adjustment";
    const document::ClipSource source =
        adjustment ? document::ClipSource::adjustment()
                   : document::ClipSource::color({0.125f, 0.125f, 0.125f, 1.0f});
    const Rational start = tab->playhead;
    // The search for a track and the insertion share this copy, because the search may add a track
    // to it.
    document::Document copy = tab->current_project();
    auto track = upper_track_for(copy, start, Rational::integer(kGeneratedSeconds));
    if (!track) {
        report_refusal(commands::edit_error_text(track.error()));
        return;
    }
    auto added = commands::insert_generated_clip(copy, *track, start, kGeneratedSeconds, source,
                                                 std::string(text_of(adjustment ? EditorText::EffectClip : EditorText::ColourClip)));
    if (!added) {
        report_refusal(commands::edit_error_text(added.error()));
        return;
    }
    commit_command(text_of(EditorText::ColourOrEffectClip), std::move(added->document), only_clip(added->value));
}

bool EditorCore::add_title_for(const document::TitleSpec& title, Rational start, Rational length,
                               std::optional<uint64_t> on_track) {
    tab::DocumentTab* tab = editor_.active_tab();
    if (tab == nullptr) return false;
    document::Document copy = tab->current_project();
    // A given track is used without asking whether it is free, which leaves the decision to
    // add_title_clip. Only the search can add a track.
    auto track = on_track ? std::expected<uint64_t, EditError>(*on_track) : upper_track_for(copy, start, length);
    if (!track) {
        report_refusal(commands::edit_error_text(track.error()));
        return false;
    }
    auto added = commands::add_title_clip(copy, *track, start, length, title);
    if (!added) {
        report_refusal(commands::edit_error_text(added.error()));
        return false;
    }
    return commit_command(text_of(EditorText::Title), std::move(added->document), only_clip(added->value));
}

void EditorCore::add_title(const document::TitleSpec& title) {
    const tab::DocumentTab* tab = editor_.active_tab();
    if (tab == nullptr) return;
    // A rolling title runs for 10 s, any other for 4. If the title was refused, the workspace and
    // inspector stay as they are.
    if (!add_title_for(title, tab->playhead, Rational::integer(title.roll ? 10 : 4))) return;
    view.workspace = ops::Workspace::Edit;
    view.inspector_tab = 1;
    tour_step("title");
    notify();
}

void EditorCore::apply_effect(std::string_view effect, const std::vector<uint64_t>& clip_ids) {
    tab::DocumentTab* tab = editor_.active_tab();
    const render::catalogue::EffectSpec* spec = render::catalogue::effect_spec(effect);
    if (tab == nullptr || spec == nullptr || clip_ids.empty()) return;
    const document::ParamMap defaults = render::catalogue::default_effect_params(spec->settings);
    document::Document copy = tab->current_project();
    // All or nothing: each round builds on the result of the one before, and the first refusal
    // returns before anything is committed. With three clips and the second refused, the first
    // does not get the effect either. On success they share one undo step.
    for (uint64_t clip : clip_ids) {
        auto added = commands::add_effect(copy, clip, std::string(spec->id), defaults);
        if (!added) {
            report_refusal(commands::edit_error_text(added.error()));
            return;
        }
        copy = std::move(added->document);
    }
    if (!commit_command(spec->name(), std::move(copy), tab->selection)) return;
    view.inspector_tab = 2;
    tour_step("effect");
    notify();
}

void EditorCore::add_transition(document::TransitionKind kind) {
    tab::DocumentTab* tab = editor_.active_tab();
    if (tab == nullptr) return;
    const document::Sequence* sequence = commands::find_active_sequence(tab->current_project());
    if (sequence == nullptr) return;
    const double seconds = services_.settings ? services_.settings().transition_seconds : 1.0;
    // Only a cross fade looks for cuts on audio tracks; the other kinds look on video tracks.
    const bool audio = kind.code == document::TransitionKind::Code::cross_fade;
    const auto track_kind = audio ? document::TrackKind::audio : document::TrackKind::video;
    // The tracks of the selected clips come first, but only those of the right kind, so a selected
    // sound clip does not steer a video transition. If none is left, the target track of that kind
    // is used.
    std::vector<uint64_t> tracks;
    for (uint64_t clip : tab->selection.clips) {
        auto place = commands::track_of_clip(sequence->video_tracks, sequence->audio_tracks, clip);
        const document::Track* track = place ? commands::find_track(*sequence, place->track_id) : nullptr;
        if (track && (track->kind == document::TrackKind::audio) == audio) tracks.push_back(track->id);
    }
    const std::optional<uint64_t> target = audio ? tab->audio_target : tab->video_target;
    if (tracks.empty() && target) tracks.push_back(*target);
    auto cut = commands::nearest_cut(*sequence, tab->playhead, track_kind, tracks);
    // Second try without the track list, so a cut elsewhere is still found when the preferred
    // tracks have none near the playhead.
    if (!cut) cut = commands::nearest_cut(*sequence, tab->playhead, track_kind, {});
    if (!cut) {
        toast(std::string(commands::edit_error_text(EditError::no_cut_near_playhead)));
        return;
    }
    auto added = commands::add_transition_at(tab->current_project(), cut->first, cut->second, kind,
                                             Rational::from_seconds(seconds, 1000));
    if (!added) {
        report_refusal(commands::edit_error_text(added.error()));
        return;
    }
    if (commit_command(text_of(EditorText::Transition), std::move(added->document),
                       Selection{added->value, std::nullopt, {}}))
        tour_step("transition");
}

void EditorCore::split(bool all_tracks) {
    tab::DocumentTab* tab = editor_.active_tab();
    if (tab == nullptr) return;
    // Playback stops before the playhead is read below, so the cut is made at a position that no
    // longer moves.
    monitor_.stop_playback();
    std::vector<uint64_t> tracks;
    // With nothing selected the list stays empty, just as for all_tracks, so both requests make
    // the same call. Two selected clips on one track put its id in twice.
    if (!all_tracks)
        if (const document::Sequence* sequence = commands::find_active_sequence(tab->current_project()))
            for (uint64_t clip : tab->selection.clips)
                if (auto place = commands::track_of_clip(sequence->video_tracks, sequence->audio_tracks, clip))
                    tracks.push_back(place->track_id);
    const Rational at = tab->playhead;
    auto edited = commands::edit_active_sequence(tab->current_project(), [&](document::Sequence& s, commands::IdCounter& ids) {
        return commands::split_all_at(s, ids, at, tracks);
    });
    if (!edited) {
        report_refusal(commands::edit_error_text(edited.error()));
        return;
    }
    if (commit_command(text_of(EditorText::Split), std::move(edited->document), tab->selection)) tour_step("split");
}

void EditorCore::delete_selection(bool ripple) {
    tab::DocumentTab* tab = editor_.active_tab();
    if (tab == nullptr) return;
    // One kind of thing is deleted at a time: a selected transition goes before a marker, and
    // either goes before clips. Neither of those two offers an undo toast.
    const Selection selection = tab->selection;
    if (selection.transition || selection.marker) {
        auto edited = selection.transition ? commands::remove_transition(tab->current_project(), *selection.transition)
                                           : commands::remove_marker(tab->current_project(), *selection.marker);
        if (!edited) {
            report_refusal(commands::edit_error_text(edited.error()));
            return;
        }
        commit_command(text_of(selection.transition ? EditorText::RemoveTransition : EditorText::DeleteMarker),
                       std::move(*edited), {});
        return;
    }
    if (selection.clips.empty()) return;
    const bool advanced = services_.settings && services_.settings().advanced;
    // Gaps stay open only in advanced mode and without ripple. With no settings at hand, advanced
    // counts as off and gaps are closed.
    const bool close_gaps = ripple || !advanced;
    // Filled by the ripple command with the gaps it could not close; a plain removal leaves it
    // empty. It decides below which toast is offered.
    std::vector<document::time::TimeRange> gaps_left;
    auto edited = commands::edit_active_sequence(tab->current_project(), [&](document::Sequence& s, commands::IdCounter&) {
        return close_gaps ? commands::ripple_remove_clips_counted(s, selection.clips, gaps_left)
                          : commands::remove_clips(s, selection.clips);
    });
    if (!edited) {
        report_refusal(commands::edit_error_text(edited.error()));
        return;
    }
    if (!commit_command(text_of(close_gaps ? EditorText::DeleteAndCloseGap : EditorText::Delete), std::move(*edited), {}))
        return;
    tour_step("delete");
    tab::DocumentTab* now = editor_.active_tab();
    if (now == nullptr) return;
    std::string message(text_of(EditorText::Deleted));
    if (!gaps_left.empty()) {
        message += ' ';
        message += text_of(EditorText::GapLeftOpen);
    }
    // Taken after the commit, so that the count is the one the deletion produced. Any later change
    // to the tab makes the numbers differ, and expire_undo_offer then withdraws the toast by this
    // same message.
    undo_offer = UndoOffer{now->change_count, now->session_id, message};
    // The toast can outlive this object, so its callbacks hold a weak pointer and do nothing once
    // the core is gone.
    std::weak_ptr<bool> alive = alive_;
    if (!services_.dialogs) return;
    if (gaps_left.empty()) {
        services_.dialogs->offer_toast(message, std::string(text_of(EditorText::Undo)), [this, alive] {
            if (alive.lock()) undo();
        });
        return;
    }
    // Sync kept, the gap stays; the toast offers to take the same span out of what runs under it.
    services_.dialogs->offer_toast(message, std::string(text_of(EditorText::CloseGapCutsMusic)),
                                   [this, alive, gaps = std::move(gaps_left)] {
                                       if (alive.lock()) close_gaps_left(gaps);
                                   });
}

// The gaps a deletion left, taken out of every unlocked track; with the deletion one undo step, while
// nothing else has changed the tab since.
void EditorCore::close_gaps_left(const std::vector<document::time::TimeRange>& gaps) {
    tab::DocumentTab* tab = editor_.active_tab();
    // The gaps are times in the project as the deletion left it. After another edit, or in another
    // tab, they could cut out the wrong material, so the request is dropped without a message.
    if (!undo_offer || tab == nullptr || tab->session_id != undo_offer->session_id ||
        tab->change_count != undo_offer->change_count)
        return;
    auto closed = commands::edit_active_sequence(tab->current_project(), [&](document::Sequence& s, commands::IdCounter& ids) {
        // Last gap first, because taking out a range pulls everything after it forward. With gaps
        // at 2 to 3 and 6 to 7, removing the first one first would leave the second at 5 to 6 and
        // the stored times would miss it.
        for (auto gap = gaps.rbegin(); gap != gaps.rend(); ++gap)
            if (const EditError e = commands::ripple_remove_range(s, ids, *gap); commands::is_refusal(e)) return e;
        return EditError::ok;
    });
    if (!closed) {
        report_refusal(commands::edit_error_text(closed.error()));
        return;
    }
    // The closed version was built above from the project with the deletion in it, so it contains
    // both changes. Undoing the deletion and then committing that version leaves a single step;
    // undoing any earlier would lose the deletion from the result.
    undo();
    commit_command(text_of(EditorText::DeleteAndCloseGap), std::move(*closed), {});
}

void EditorCore::mark_in_out(bool out) {
    tab::DocumentTab* tab = editor_.active_tab();
    if (tab == nullptr) return;
    // Source marks belong to the monitor and not to the project, so setting them makes no undo
    // step.
    if (tab->source_mode) {
        if (tab->source) (out ? tab->source->out : tab->source->in) = tab->source->position;
        notify();
        return;
    }
    document::Document copy = tab->current_project();
    if (document::Sequence* sequence = commands::active_sequence_for_edit(copy)) {
        const Rational duration = sequence->duration();
        const Rational s = sequence->in_out ? sequence->in_out->start : Rational{};
        const Rational e = sequence->in_out ? sequence->in_out->end() : duration;
        const Rational p = tab->playhead;
        Rational start;
        Rational end;
        // A new in-point keeps the old end if that is still later; otherwise the range runs to the
        // end of the sequence. With marks at 2 to 6, a duration of 10 and the playhead at 8,
        // marking in gives 8 to 10. Marking out keeps the old start, or 0 if there was no range.
        if (!out) {
            start = p;
            end = p < e ? e : (duration >= p ? duration : p);
        } else {
            start = p < s ? p : s;
            end = p;
        }
        // An empty range is not stored but clears the marks: marking out at 1 with a start of 2
        // gives 1 to 1, and marking in at or after the end of the sequence does the same.
        if (start < end)
            sequence->in_out = document::time::TimeRange{start, end - start};
        else
            sequence->in_out.reset();
    }
    commit_command(text_of(out ? EditorText::MarkOut : EditorText::MarkIn), std::move(copy), tab->selection);
}

void EditorCore::add_new_track(bool audio) {
    tab::DocumentTab* tab = editor_.active_tab();
    if (tab == nullptr) return;
    auto added = commands::add_numbered_track(tab->current_project(),
                                              audio ? document::TrackKind::audio : document::TrackKind::video);
    if (!added) {
        report_refusal(commands::edit_error_text(added.error()));
        return;
    }
    // The selection is passed on unchanged, since a new track touches no clip.
    commit_command(text_of(EditorText::AddTrack), std::move(added->document), tab->selection);
}

void EditorCore::import_timeline(const std::filesystem::path& path) {
    // With no tab open, the timeline goes into a new project named after the file. An open tab
    // keeps its name and takes the import into its current project.
    if (editor_.active_tab() == nullptr) {
        new_project();
        if (tab::DocumentTab* tab = editor_.active_tab()) tab->name = path.filename().string();
    }
    tab::DocumentTab* tab = editor_.active_tab();
    if (tab == nullptr) return;
    const std::string unreadable(text_of(EditorText::TimelineUnreadable));
    // The importer writes into this copy, so a file that fails partway leaves the project
    // untouched.
    document::Document copy = tab->current_project();
    auto notes = interchange::import_timeline(copy, path, text_of(EditorText::CannotOpenKind));
    if (!notes) {
        logging::log(logging::Level::Info, "tavel_app::editor::commands", "a timeline file could not be read: {}",
                     notes.error());
        logging::log(logging::Level::Info, "tavel_app::editor", "an edit was refused: {}",
                     commands::edit_error_text(EditError::nothing_to_change));
        toast(unreadable);
        after_edit();
        return;
    }
    tab::DocumentTab& now = *tab;
    // Recorded here and not through commit_command, whose false would not tell a refusal from a
    // file that changed nothing. The empty selection drops the one from before the import.
    auto recorded = tab::history_record_step(now, text_of(EditorText::ImportTimeline), std::move(copy), {},
                                             services_.clock());
    if (!recorded) {
        report_refusal(recorded.error());
        toast(unreadable);
        return;
    }
    after_edit();
    // An import that changes nothing is reported like an unreadable file, as the user got nothing
    // from it.
    if (*recorded != tab::Recorded::changed) {
        toast(unreadable);
        return;
    }
    // Notes do not make the import fail; the message only gives their number.
    toast(notes->empty() ? std::string(text_of(EditorText::TimelineImported))
                         : l10n::plural_text(EditorText::TimelineImportedNotesOne, notes->size()));
}

}  // namespace tavel_app::editor::core
