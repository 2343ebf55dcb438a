/*
 * Each action prepares a changed document away from the tab's current one and hands it to
 * commit_command with a step name and the selection to show afterwards. A failure returns before
 * that call, so a half-finished edit never reaches the tab. Paste and duplicate get their new
 * document from the paste commands. Paste settings and combine change a copy themselves, drawing
 * new ids from an IdCounter whose last value must go back into next_id before the commit.
 */
#include <algorithm>

#include <fmt/format.h>

#include "l10n/catalogue.h"
#include "l10n/plural.h"
#include "l10n/placeholders.h"
#include "tavel_app/editor/commands/edited.h"
#include "tavel_app/editor/commands/lookup.h"
#include "tavel_app/editor/commands/move_copy_paste.h"
#include "tavel_app/editor/commands/remove.h"
#include "tavel_app/editor/commands/track_edits.h"
#include "tavel_app/editor/core/editor_core.h"

// Paste, paste settings, duplicate and combine into one clip: each one undo step of the active tab.
namespace tavel_app::editor::core {

using commands::EditError;
using l10n::EditorText;

namespace {

// Builds a selection holding just these clips, so committing with it replaces whatever was
// selected before.
Selection only_clips(std::vector<uint64_t> ids) {
    Selection s;
    s.clips = std::move(ids);
    return s;
}

document::Clip* clip_for_edit_in(document::Sequence& sequence, uint64_t id) {
    return commands::clip_for_edit(sequence, id);
}

}  // namespace

// The clipboard is checked before the tab, so an empty clipboard is reported even when no tab is
// open. Failures show as plain toasts, not through report_refusal as in the other actions.
void EditorCore::paste() {
    if (!editor_.clipboard) {
        toast(std::string(l10n::text(EditorText::NothingCopiedYet)));
        return;
    }
    tab::DocumentTab* tab = editor_.active_tab();
    if (tab == nullptr) return;
    // Playback stops before the playhead is read as the paste position.
    monitor_.stop_playback();
    size_t left_out = 0;
    auto pasted = commands::paste_clipboard(tab->current_project(), tab->session_id, *editor_.clipboard, tab->playhead,
                                            &left_out);
    // Combined clips show a sequence of the project they were copied from.
    const std::string left_out_text =
        l10n::plural_text(EditorText::NestedNotPastedOne, left_out);
    if (!pasted) {
        // When nothing could be pasted because clips were left out, the general "nothing to
        // change" text would hide the reason, so the left-out message takes its place.
        if (left_out > 0 && pasted.error() == EditError::nothing_to_change)
            toast(left_out_text);
        else
            toast(std::string(commands::edit_error_text(pasted.error())));
        return;
    }
    commit_command(l10n::text(EditorText::Paste), std::move(pasted->document), only_clips(std::move(pasted->value)));
    // A partly successful paste is still committed, and the message then tells how many clips are
    // absent.
    if (left_out > 0) toast(left_out_text);
}

// The first clipboard entry is the source for every selected clip. Its transform, blend, audio
// settings and effects are copied over; the target's name, timing, speed and media stay.
void EditorCore::paste_settings() {
    if (!editor_.clipboard || editor_.clipboard->entries.empty()) {
        toast(std::string(l10n::text(EditorText::NothingCopiedYet)));
        return;
    }
    tab::DocumentTab* tab = editor_.active_tab();
    if (tab == nullptr) return;
    const document::Clip source = editor_.clipboard->entries.front().clip;
    document::Document copy = tab->current_project();
    document::Sequence* sequence = commands::active_sequence_for_edit(copy);
    if (sequence == nullptr) {
        report_refusal(commands::edit_error_text(EditError::nothing_to_change));
        return;
    }
    commands::IdCounter ids{copy.timeline.next_id};
    for (uint64_t id : tab->selection.clips) {
        // A selected id with no clip in the active sequence is skipped, not treated as a failure.
        if (commands::find_clip(*sequence, id) == nullptr) continue;
        document::Clip& target = *clip_for_edit_in(*sequence, id);
        target.transform = source.transform;
        target.blend = source.blend;
        target.audio = source.audio;
        std::vector<document::Effect> effects;
        for (const auto& effect : *source.effects) {
            // Each target gets its own effect ids: three effects pasted onto two clips use six.
            // Running out of ids midway gives up the whole edit, including targets already changed
            // in the copy.
            auto fresh = ids.fresh();
            if (!fresh) {
                report_refusal(commands::edit_error_text(fresh.error()));
                return;
            }
            document::Effect e = *effect;
            e.id = *fresh;
            effects.push_back(std::move(e));
        }
        // The list is replaced, not extended, so a source without effects clears those of the
        // target.
        target.effects = document::make_shared_list(std::move(effects));
    }
    // Without writing the counter back, later edits would hand out the effect ids used here a
    // second time.
    copy.timeline.next_id = ids.last;
    commit_command(l10n::text(EditorText::PasteSettingsStep), std::move(copy), tab->selection);
}

// Copies the selection directly, leaving the clipboard as it was, and pastes it at the latest end
// among the selected clips. With clips at 2 to 6 s and 8 to 9 s, the paste position is 9 s.
void EditorCore::duplicate_selection() {
    tab::DocumentTab* tab = editor_.active_tab();
    if (tab == nullptr) return;
    const document::Document& doc = tab->current_project();
    const document::Sequence* sequence = commands::find_active_sequence(doc);
    std::vector<commands::ClipboardEntry> entries;
    std::optional<Rational> end;
    if (sequence != nullptr) {
        entries = commands::copy_clips(sequence->video_tracks, sequence->audio_tracks, tab->selection.clips);
        for (uint64_t id : tab->selection.clips)
            if (const document::Clip* c = commands::find_clip(*sequence, id))
                end = end ? document::time::max_time(*end, c->end()) : c->end();
    }
    // Also covers a tab without an active sequence, since both values then stay empty.
    if (entries.empty() || !end) {
        report_refusal(commands::edit_error_text(EditError::nothing_to_change));
        return;
    }
    auto pasted = commands::paste_clips(doc, entries, *end);
    if (!pasted) {
        report_refusal(commands::edit_error_text(pasted.error()));
        return;
    }
    commit_command(l10n::text(EditorText::Duplicate), std::move(pasted->document), only_clips(std::move(pasted->value)));
}

// Moves the selected clips and those linked to them into a new sequence, then puts clips showing
// that sequence in their place, one for video and one for audio as needed. All of it happens in
// one copy of the document, so it is undone as a whole.
void EditorCore::nest_selection() {
    tab::DocumentTab* tab = editor_.active_tab();
    if (tab == nullptr || tab->selection.clips.empty()) {
        toast(std::string(l10n::text(EditorText::SelectClipFirst)));
        return;
    }
    auto refuse = [this](EditError e) { report_refusal(commands::edit_error_text(e)); };
    document::Document copy = tab->current_project();
    document::Sequence* active = commands::active_sequence_for_edit(copy);
    if (active == nullptr) return refuse(EditError::nothing_to_change);
    const std::string name = l10n::fill_placeholders(
        l10n::text(EditorText::CombinedName), {{"n", std::to_string(copy.timeline.sequences->size() + 1)}});

    // What goes into the new sequence is what leaves this one: the selection widened by its links,
    // so that a clip's own sound is never lost from both.
    const std::vector<uint64_t> group =
        commands::linked_group(active->video_tracks, active->audio_tracks, tab->selection.clips);
    const std::vector<commands::ClipboardEntry> entries =
        commands::copy_clips(active->video_tracks, active->audio_tracks, group);
    if (entries.empty()) return refuse(EditError::nothing_to_change);
    std::optional<Rational> start, end;
    std::optional<uint64_t> video_index, audio_index;
    uint64_t video_tracks = 0, audio_tracks = 0;
    for (const auto& entry : entries) {
        // Entries hold starts relative to the earliest clip, so the absolute span has to come from
        // the clips still in the active sequence.
        const document::Clip& c = *commands::find_clip(*active, entry.clip.id);
        start = start ? document::time::min_time(*start, c.start) : c.start;
        end = end ? document::time::max_time(*end, c.end()) : c.end();
        auto& lowest = entry.audio ? audio_index : video_index;
        lowest = lowest ? std::min(*lowest, entry.track_position) : entry.track_position;
        auto& count = entry.audio ? audio_tracks : video_tracks;
        // The track count is the highest position used plus one, which keeps every entry's
        // position a valid index later. Clips on positions 1 and 2 make three tracks, the first of
        // them empty, and the combined clip goes on position 1.
        count = std::max(count, entry.track_position + 1);
    }

    commands::IdCounter ids{copy.timeline.next_id};
    auto fresh = [&]() -> std::optional<uint64_t> {
        auto id = ids.fresh();
        if (!id) return std::nullopt;
        return *id;
    };
    const auto sequence_id = fresh();
    if (!sequence_id) return refuse(EditError::no_room);
    document::Sequence nested = document::Sequence::make(*sequence_id, name, active->video);
    std::vector<document::Track> video, audio;
    // Video tracks come first, then audio. With two video tracks and one audio track, i = 0 and 1
    // give V1 and V2, and i = 2 gives A1.
    for (uint64_t i = 0; i < video_tracks + audio_tracks; ++i) {
        const bool is_audio = i >= video_tracks;
        const auto id = fresh();
        if (!id) return refuse(EditError::no_room);
        document::Track t;
        t.id = *id;
        t.kind = is_audio ? document::TrackKind::audio : document::TrackKind::video;
        t.name = fmt::format("{}{}", is_audio ? "A" : "V", (is_audio ? i - video_tracks : i) + 1);
        (is_audio ? audio : video).push_back(std::move(t));
    }
    for (const auto& entry : entries) {
        document::Clip clip = entry.clip;  // its start relative to the earliest, its id kept
        // A clip that would overlap another is left out.
        (void)(entry.audio ? audio : video)[entry.track_position].insert_clip(std::move(clip));
    }
    nested.video_tracks = document::make_shared_list(std::move(video));
    nested.audio_tracks = document::make_shared_list(std::move(audio));

    // The active sequence's track ids, taken before its clips go.
    const std::optional<uint64_t> video_track =
        video_index ? std::optional((*active->video_tracks)[*video_index]->id) : std::nullopt;
    const std::optional<uint64_t> audio_track =
        audio_index ? std::optional((*active->audio_tracks)[*audio_index]->id) : std::nullopt;
    // The originals leave before the combined clips go in. As the nested clips keep their ids,
    // leaving the originals in place would put the same ids in two sequences.
    if (const EditError removed = commands::remove_clips(*active, group); commands::is_refusal(removed))
        return refuse(removed);

    std::vector<commands::ClipOnTrack> placed;
    std::optional<uint64_t> link;
    // A link id is spent only when there are both video and audio, so that the two combined clips
    // belong together; a single one stays unlinked.
    if (video_track && audio_track) {
        link = fresh();
        if (!link) return refuse(EditError::no_room);
    }
    for (const auto& track : {video_track, audio_track}) {
        if (!track) continue;
        const auto id = fresh();
        if (!id) return refuse(EditError::no_room);
        // Both clips span the whole group, gaps included: sources at 2 to 6 s and 8 to 9 s give a
        // start of 2 s and a length of 7 s.
        document::Clip clip = document::Clip::make(*id, document::ClipSource::sequence(*sequence_id), *start, *end - *start);
        clip.name = name;
        clip.link = link;
        placed.emplace_back(std::move(clip), *track);
    }
    auto overwritten = commands::overwrite_clips(*active, ids, std::move(placed));
    if (!overwritten) return refuse(overwritten.error());
    copy.timeline.sequences.make_writable().push_back(document::Shared<document::Sequence>(std::move(nested)));
    // Read after overwrite_clips, which is given the same counter, so any ids it draws are counted
    // too.
    copy.timeline.next_id = ids.last;
    commit_command(l10n::text(EditorText::CombineClips), std::move(copy), only_clips({overwritten->front()}));
}

}  // namespace tavel_app::editor::core
