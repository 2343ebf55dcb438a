// The editor's operations behind the context menus, the guided tour, the sequence sheet and the
// typed time.
#include "tavel_app/editor/core/editor_core.h"

#include <system_error>

#include "document/time/timecode.h"
#include "l10n/catalogue.h"
#include "logging/log.h"
#include "tavel_app/editor/commands/edit_error.h"
#include "tavel_app/editor/commands/edited.h"
#include "tavel_app/editor/commands/lookup.h"
#include "tavel_app/editor/commands/new_project.h"
#include "tavel_app/editor/commands/speed_change.h"
#include "tavel_app/editor/commands/placing.h"
#include "tavel_app/editor/core/guide_progress.h"
#include "tavel_app/editor/tab/recording.h"
#include "tavel_app/editor/timeline/lanes.h"
#include "tavel_app/editor/timeline/snap.h"

namespace tavel_app::editor::core {
namespace {

namespace fs = std::filesystem;
using l10n::EditorText;

constexpr const char* kLog = "tavel_app::editor";
// One past luminosity, the highest mode set_blend_mode accepts. A mode declared after luminosity
// would be refused until this line names it instead.
constexpr uint8_t kBlendModes = static_cast<uint8_t>(document::ClipBlend::luminosity) + 1;

std::string_view refusal(commands::EditError error) { return commands::edit_error_text(error); }

// Looks through every sequence, not just the one in view, and through video and audio tracks
// alike. A clip whose source is not media, such as a title, gives null from as_media() and is
// passed over. Bins do not count as use; remove_media_item takes the item out of them itself.
bool media_in_use(const document::Document& doc, uint64_t media) {
    for (const auto& sequence : *doc.timeline.sequences)
        for (const auto* list : {&sequence->video_tracks, &sequence->audio_tracks})
            for (const auto& track : **list)
                for (const auto& clip : *track->clips)
                    if (const auto* m = clip->source.as_media(); m && m->media == media) return true;
    return false;
}

}  // namespace

void EditorCore::place_media_item(uint64_t media, bool append) {
    tab::DocumentTab* tab = editor_.active_tab();
    if (tab == nullptr) return;
    const document::Document& doc = tab->current_project();
    commands::Placement placement{.media_id = media,
                                  .source_in = {},
                                  .source_out = std::nullopt,
                                  .at = tab->playhead,
                                  .sequence_out = std::nullopt,
                                  .video_track_id = tab->video_target,
                                  .audio_track_id = tab->audio_target,
                                  .mode = commands::kOverwrite};
    // The placement matters only when not appending: then the clip goes to the playhead on the
    // tab's target tracks and overwrites what is there. append_media gets just the document and
    // the item.
    auto placed = append ? commands::append_media(doc, media) : commands::place_clip(doc, placement);
    if (!placed) {
        report_refusal(refusal(placed.error()));
        return;
    }
    // The new clips become the selection, in the same step that adds them.
    Selection placed_clips;
    placed_clips.clips = placed->value;
    if (commit_command(l10n::text(EditorText::AddClip), std::move(placed->document), std::move(placed_clips)))
        tour_step("place");
}

void EditorCore::reveal_media_file(uint64_t media) {
    const tab::DocumentTab* tab = editor_.active_tab();
    if (tab == nullptr) return;
    std::optional<fs::path> path = tab->media_cache ? tab->media_cache->path_of(media) : std::nullopt;
    // Only a file that is there is shown; the file manager is never asked to open anything.
    std::error_code error;
    // The path is tested first, since it is empty for an item the cache has no file for. With the
    // error code given, is_regular_file does not throw: a failed check reads as false and ends in
    // the toast, as a folder does.
    if (!path || !fs::is_regular_file(*path, error)) {
        toast(std::string(l10n::text(EditorText::MediaFileNotFound)));
        return;
    }
    if (services_.reveal_file) services_.reveal_file(*path);
}

void EditorCore::remove_media_item(uint64_t media) {
    tab::DocumentTab* tab = editor_.active_tab();
    if (tab == nullptr) return;
    // Works on a copy, so each early return below leaves the project and its history as they were.
    document::Document doc = tab->current_project();
    if (media_in_use(doc, media)) {
        toast(std::string(l10n::text(EditorText::MediaInUse)));
        return;
    }
    std::vector<document::MediaItem> kept;
    for (const auto& item : *doc.timeline.media)
        if (item->id != media) kept.push_back(*item);
    // Nothing was left out, so no item has this id. Refusing here keeps a step without a change
    // out of the history.
    if (kept.size() == doc.timeline.media->size()) {
        report_refusal(refusal(commands::EditError::nothing_to_change));
        return;
    }
    doc.timeline.media = document::make_shared_list(std::move(kept));
    // Bins name their media by id, so the id has to go from them in the same step or they would
    // list an item the project no longer has.
    for (auto& bin : doc.bins) std::erase(bin.media, media);
    commit_command(l10n::text(EditorText::RemoveFromProject), std::move(doc), tab->selection);
}

void EditorCore::set_blend_mode(uint64_t clip, uint8_t mode) {
    tab::DocumentTab* tab = editor_.active_tab();
    if (tab == nullptr) return;
    document::Document doc = tab->current_project();
    document::Sequence* sequence = commands::active_sequence_for_edit(doc);
    const auto place = sequence ? commands::find_clip_place(sequence->video_tracks, sequence->audio_tracks, clip)
                                : std::nullopt;
    // An empty place stands for no active sequence as well as for an unknown clip. The mode is
    // checked here, before the cast below turns it into an enum value.
    if (!place || mode >= kBlendModes) {
        report_refusal(refusal(commands::EditError::nothing_to_change));
        return;
    }
    if (place->track->locked) {
        report_refusal(refusal(commands::EditError::track_locked));
        return;
    }
    // The result is used without a null check because find_clip_place has just found this clip in
    // the same sequence.
    commands::clip_for_edit(*sequence, clip)->blend = static_cast<document::ClipBlend>(mode);
    commit_command(l10n::text(EditorText::BlendStep), std::move(doc), tab->selection);
}

void EditorCore::set_speech_language(uint8_t position) {
    // Positions 0 to 12 are taken; 13 and above are ignored without a toast, a store or a redraw.
    if (position > 12) return;
    if (services_.store_speech_language) services_.store_speech_language(position);
    notify();
}

void EditorCore::show_sequence(uint64_t sequence) {
    // Playback stops while the earlier sequence is still in view; after_edit() comes last so that
    // it works on the new one.
    monitor_.stop_playback();
    editor_.show_sequence(sequence);
    after_edit();
}

void EditorCore::open_sequence_sheet(uint8_t mode) {
    // Checked before the cast to SequenceSheetMode below; a larger number opens nothing.
    if (mode > 2) return;
    const uint64_t preset = services_.settings ? services_.settings().sequence_preset : 0;
    const SequenceSheetStart start =
        sequence_sheet_start(static_cast<SequenceSheetMode>(mode), editor_.current_project(), preset);
    if (services_.open_sequence_sheet)
        services_.open_sequence_sheet(start);
    else
        ops::unanswered("open_sequence_sheet");
}

void EditorCore::confirm_sequence_sheet(std::string name, const document::VideoFormat& format, SequenceSheetMode mode) {
    // An empty name never reaches the document. This holds for the settings of an existing
    // sequence too: clearing the name "Main" renames it to "Sequence 1" in English.
    if (name.empty())
        name = std::string(l10n::text(mode == SequenceSheetMode::NewProject ? l10n::EditorText::Untitled
                                                                             : l10n::EditorText::FirstSequence));
    tab::DocumentTab* tab = editor_.active_tab();
    if (mode == SequenceSheetMode::SequenceSettings) {
        if (tab == nullptr) return;
        document::Document copy = tab->current_project();
        document::Sequence* sequence = commands::active_sequence_for_edit(copy);
        if (sequence == nullptr) return;
        sequence->name = std::move(name);
        sequence->video = format;
        commit_command(l10n::text(l10n::EditorText::UndoSequenceSettings), std::move(copy), tab->selection);
        return;
    }
    // Without a tab a new sequence has no project to go into and falls through to the end, where a
    // project is made for it.
    if (mode == SequenceSheetMode::NewSequence && tab != nullptr) {
        document::Document copy = tab->current_project();
        commands::IdCounter ids{copy.timeline.next_id};
        auto id = ids.fresh();
        // The sequence takes the first fresh id and the same counter goes on to its tracks. If no
        // id is left, the error is passed on in the same type, so the one check below covers both
        // failures.
        auto sequence = id ? commands::with_default_tracks(*id, ids, std::move(name), format)
                           : std::expected<document::Sequence, commands::EditError>(std::unexpected(id.error()));
        if (!sequence) {
            report_refusal(commands::edit_error_text(sequence.error()));
            return;
        }
        // Written back only after the tracks are made, so that later ids start beyond the ones
        // handed out here.
        copy.timeline.next_id = ids.last;
        // The id is read before the sequence is moved into the list on the next line.
        copy.active = sequence->id;
        copy.timeline.sequences.make_writable().push_back(std::move(*sequence));
        // The selection is emptied, since the selected clips belong to the sequence that was in
        // view before.
        commit_command(l10n::text(l10n::EditorText::UndoNewSequence), std::move(copy), {});
        return;
    }
    // A new project: named by the sheet of a new project, as a size card's "Untitled" is, with
    // "Sequence 1" in it; a new sequence with no project open: the sequence by the sheet, in an
    // "Untitled" project.
    const bool project = mode == SequenceSheetMode::NewProject;
    // With "Demo" typed, a new project is called "Demo" and holds "Sequence 1", while a new
    // sequence without a tab gives "Untitled" holding "Demo". The name is copied here because the
    // next line may still move it.
    std::string document_name = project ? name : std::string(l10n::text(l10n::EditorText::Untitled));
    std::string sequence_name = project ? std::string(l10n::text(l10n::EditorText::FirstSequence)) : std::move(name);
    add_tab(tab::DocumentTab::opened(commands::new_project_document(std::move(sequence_name), format),
                                     std::move(document_name)),
            tab::kNoGuideTemplate);
}

void EditorCore::open_speed_sheet() {
    const tab::DocumentTab* tab = editor_.active_tab();
    // No tab, no active sequence and no selected clip all end as a null clip, and so in the same
    // toast.
    const document::Sequence* sequence = tab ? commands::find_active_sequence(tab->current_project()) : nullptr;
    const document::Clip* clip = sequence ? commands::first_clip_of(*sequence, tab->selection.clips) : nullptr;
    if (clip == nullptr) {
        toast(std::string(l10n::text(EditorText::SelectClipFirst)));
        return;
    }
    // The sheet shows percent and the clip stores a ratio: 1.5 becomes 150 here, and
    // apply_speed_sheet divides by 100 again. Ripple is on when there are no settings to ask.
    const SpeedSheetValues values{.clip = clip->id,
                                  .percent = clip->speed.ratio * 100,
                                  .reverse = clip->speed.reverse,
                                  .keep_pitch = clip->speed.keep_pitch,
                                  .ripple = services_.settings ? services_.settings().ripple_speed : true};
    if (services_.open_speed_sheet)
        services_.open_speed_sheet(values);
    else
        ops::unanswered("open_speed_sheet");
}

void EditorCore::apply_speed_sheet(const SpeedSheetValues& values) {
    // Stored before anything can return, so the choice is remembered even when the speed change is
    // refused.
    if (services_.store_ripple_speed) services_.store_ripple_speed(values.ripple);
    tab::DocumentTab* tab = editor_.active_tab();
    if (tab == nullptr) return;
    // Goes by the clip id the sheet was opened with, not by the selection, which may have changed
    // since.
    auto changed = commands::change_speed(tab->current_project(), values.clip, values.percent / 100, values.reverse,
                                          values.keep_pitch, values.ripple);
    if (!changed) {
        report_refusal(commands::edit_error_text(changed.error()));
        return;
    }
    if (commit_command(l10n::text(EditorText::EffectLabelSpeed), std::move(*changed), tab->selection)) tour_step("speed");
}

void EditorCore::close_clip_menu() {
    // Closing a menu that is not open asks for no redraw.
    if (!view.clip_menu_at) return;
    view.clip_menu_at.reset();
    notify();
}

// Tells two listeners. The service hears every step, even with no tab open. The guide hears it
// only when the active tab's template has a key, and that key goes along so that the step counts
// for the right guide.
void EditorCore::tour_step(std::string_view step) {
    if (services_.tour_step) services_.tour_step(step);
    const tab::DocumentTab* tab = editor_.active_tab();
    if (tab == nullptr) return;
    const std::optional<std::string> key = guide_key(tab->guide_template);
    if (key) GuideProgress::instance().report(*key, step);
}

void EditorCore::end_guide() { GuideProgress::instance().end(); }

}  // namespace tavel_app::editor::core
