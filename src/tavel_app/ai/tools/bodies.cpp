/*
 * Carries out a proposed change once it is applied and answers the assistant's call.
 * run_pending_edit checks that the project in view is still the one the proposal was made for,
 * then sends an export to the window's own export step and anything else to the edit overload for
 * its type. Those overloads take the current document as const and return a new one with the
 * selection to show, so a failed edit leaves the project as it was. Only a successful result is
 * recorded as a history step; the editor is refreshed before the answer goes out.
 */
#include <filesystem>
#include <string>
#include <utility>

#include <fmt/format.h>

#include "document/package/paths.h"
#include "l10n/catalogue.h"
#include "l10n/placeholders.h"
#include "logging/log.h"
#include "tavel_app/ai/tools/pending.h"
#include "tavel_app/editor/commands/caption_copies.h"
#include "tavel_app/editor/commands/edit_error.h"
#include "tavel_app/editor/commands/edited.h"
#include "tavel_app/editor/commands/lookup.h"
#include "tavel_app/editor/commands/markers.h"
#include "tavel_app/editor/commands/move_copy_paste.h"
#include "tavel_app/editor/commands/placing.h"
#include "tavel_app/editor/commands/ready_made.h"
#include "tavel_app/editor/commands/remove.h"
#include "tavel_app/editor/commands/split.h"
#include "tavel_app/editor/commands/titles.h"
#include "tavel_app/editor/commands/transitions.h"
#include "tavel_app/editor/commands/trim.h"
#include "tavel_app/editor/core/export_queue.h"
#include "tavel_app/editor/tab/recording.h"

namespace tavel_app::ai::tools {
namespace {

namespace commands = editor::commands;
namespace fs = std::filesystem;
using commands::EditError;
using document::Document;
using editor::history::Selection;
using l10n::AssistantText;
using l10n::EditorText;

// Sent when the session differs, when the proposal has no session and when no tab is open.
const char* const kStale = "The project named in the question is no longer the one in view; nothing was changed.";

// What one tool's edit made: the new document and the selection after it.
struct Made {
    Document document;
    Selection selection;
};
using EditResult = std::expected<Made, EditError>;

// The step name and the nothing text are the catalogue's and fixed texts, read in place.
struct Frame {
    // The two views must point at text that outlives the frame, as catalogue texts and string
    // literals do; success owns its text because the captions message is formatted with a count.
    std::string_view step;
    std::string success;
    std::string_view nothing;
};

// Step names and the pattern are catalogue texts, which stay in place: their addresses name them,
// so the name made last is kept for the next step of the same kind.
const std::string& ai_label(std::string_view step) {
    struct Named {
        std::string_view pattern;
        std::string_view step;
        std::string label;
    };
    // One entry per thread. The returned reference holds only until the next call on the same
    // thread with another step or pattern, so run_pending_edit copies the label at once.
    thread_local Named last;
    const std::string_view pattern = l10n::text(AssistantText::AiStep);
    // Compares address and length, not characters. That is enough only because the catalogue texts
    // do not move; a step name built in a temporary buffer could match a stale entry.
    auto same = [](std::string_view x, std::string_view y) { return x.data() == y.data() && x.size() == y.size(); };
    if (!same(last.pattern, pattern) || !same(last.step, step)) {
        last.label = l10n::fill_placeholders(pattern, {{"step", step}});
        last.pattern = pattern;
        last.step = step;
    }
    return last.label;
}

void answer(ToolCall& call, ToolResult&& result) {
    call.reply(std::move(result));
}

ToolError failed(std::string message) {
    return ToolError{ToolErrorCode::Failed, std::move(message)};
}

// Turns a command's result into an EditResult. Some commands return the bare document and others a
// struct with a document member; the type decides at compile time which is moved out. An error
// passes through and the selection is dropped.
template <class T>
EditResult with_selection(std::expected<T, EditError> edited, Selection selection) {
    if (!edited)
        return std::unexpected(edited.error());
    if constexpr (std::is_same_v<T, Document>)
        return Made{std::move(*edited), std::move(selection)};
    else
        return Made{std::move(edited->document), std::move(selection)};
}

EditResult edit(const MarkerEdit& e, const Document& base, const Selection& current) {
    return with_selection(commands::insert_marker(base, e.at, e.name), current);
}

// With a clip id only that clip is cut; without one the cut goes through the tracks at that time.
// The selection stays as it was.
EditResult edit(const SplitEdit& e, const Document& base, const Selection& current) {
    auto made = commands::edit_active_sequence(base, [&](document::Sequence& s, commands::IdCounter& ids) {
        return e.clip ? commands::split_one_clip(s, ids, *e.clip, e.at, true) : commands::split_all_at(s, ids, e.at, {});
    });
    return with_selection(std::move(made), current);
}

// Moves the start first and the end second, each on the document the step before produced. If the
// second fails, the whole edit fails and the first is lost with the local copy, so no half-made
// trim gets out.
EditResult edit(const TrimEdit& e, const Document& base, const Selection& current) {
    const auto mode = e.ripple ? commands::TrimMode::Ripple : commands::TrimMode::Trim;
    Document doc = base;
    if (e.start) {
        auto trimmed = commands::trim_clip_edge(doc, e.clip, false, *e.start, mode);
        if (!trimmed)
            return std::unexpected(trimmed.error());
        doc = std::move(trimmed->document);
    }
    if (e.end) {
        Rational target = *e.end;
        // With ripple the clip stays at its old start when its head is cut, so what follows slides
        // earlier and the requested end must slide with it. For a clip from 10 to 20 with start 12
        // and end 18, the target is 18 - (12 - 10) = 16, which keeps the six seconds asked for.
        if (e.ripple && e.start)
            target = Rational::sub_approx(*e.end, Rational::sub_approx(*e.start, e.clip_start));
        auto trimmed = commands::trim_clip_edge(doc, e.clip, true, target, mode);
        if (!trimmed)
            return std::unexpected(trimmed.error());
        doc = std::move(trimmed->document);
    }
    return Made{std::move(doc), current};
}

// Moves the whole linked group by one distance, so linked clips keep their offsets from each
// other. The group is filled in inside the callback and used again afterwards, so that the moved
// clips end up selected.
EditResult edit(const MoveEdit& e, const Document& base, const Selection&) {
    std::vector<uint64_t> group;
    auto made = commands::edit_active_sequence(base, [&](document::Sequence& s, commands::IdCounter& ids) {
        const uint64_t one[] = {e.clip};
        group = commands::linked_group(s.video_tracks, s.audio_tracks, one);
        // The request names an absolute time but the command takes a shift: a clip noted at 10
        // that should start at 4 gives -6 for each member of the group.
        return commands::move_clips_to(s, ids, group, Rational::sub_approx(e.start, e.clip_start), e.video_offset,
                                       e.audio_offset);
    });
    return with_selection(std::move(made), Selection{std::nullopt, std::nullopt, group});
}

// The ids already include the linked clips, because the check step expanded them. The selection is
// emptied, since it could name clips that are gone.
EditResult edit(const DeleteEdit& e, const Document& base, const Selection&) {
    auto made = commands::edit_active_sequence(base, [&](document::Sequence& s, commands::IdCounter&) {
        return e.close_gap ? commands::ripple_remove_clips(s, e.clips) : commands::remove_clips(s, e.clips);
    });
    return with_selection(std::move(made), Selection{});
}

// The time is that of the cut found by the check step, not the time the assistant gave. The new
// transition becomes the selection.
EditResult edit(const TransitionEdit& e, const Document& base, const Selection&) {
    auto made = commands::add_transition_at(base, e.track, e.at, e.kind, Rational::from_seconds(e.duration, 1000));
    if (!made)
        return std::unexpected(made.error());
    return Made{std::move(made->document), Selection{made->value, std::nullopt, {}}};
}

// Writes to the clip directly and not through a ready-made command, so it must test for a missing
// clip and a locked track itself. Both tests come before clip_for_edit, so a refusal has altered
// nothing.
EditResult edit(const VolumeEdit& e, const Document& base, const Selection& current) {
    auto made = commands::edit_active_sequence(base, [&](document::Sequence& s, commands::IdCounter&) {
        auto place = commands::find_clip_place(s.video_tracks, s.audio_tracks, e.clip);
        if (!place)
            return EditError::nothing_to_change;
        if (place->track->locked)
            return EditError::track_locked;
        document::Clip* clip = commands::clip_for_edit(s, e.clip);
        if (clip == nullptr)
            return EditError::nothing_to_change;
        // Replaces the parameter as a whole with one constant, so a volume that varied over time
        // before is not kept.
        clip->audio.make_writable().volume_db = document::Param::constant(document::ParamValue::number(e.db));
        return EditError::ok;
    });
    return with_selection(std::move(made), current);
}

// Looks for a track that can take the title and adds one if there is none. The changes pile up in
// a local document, so if placing the title fails, a track just added disappears with it.
EditResult edit(const TitleEdit& e, const Document& base, const Selection&) {
    const document::Sequence* sequence = commands::find_active_sequence(base);
    if (sequence == nullptr)
        return std::unexpected(EditError::nothing_to_change);
    document::TitleSpec spec = commands::title_preset(e.style);
    spec.text = e.text;
    const Rational duration = Rational::from_seconds(e.duration, 1000);
    const document::time::TimeRange range{e.at, duration};
    Document doc = base;
    std::optional<uint64_t> track;
    const auto& video = *sequence->video_tracks;
    if (video.size() >= 2) {
        // Starts at index 1, so the first video track is never used even when it is free. A track
        // qualifies if it is unlocked and empty for the title's full length; the first such track
        // ends the loop.
        for (size_t i = 1; i < video.size() && !track; ++i)
            if (!video[i]->locked && video[i]->is_free(range))
                track = video[i]->id;
    }
    // Reached when there is only one video track, or none, or when the others are locked or
    // occupied at that time.
    if (!track) {
        auto added = commands::add_track(doc, document::TrackKind::video, "V");
        if (!added)
            return std::unexpected(added.error());
        doc = std::move(added->document);
        track = added->value;
    }
    auto placed = commands::add_title_clip(doc, *track, e.at, duration, spec);
    if (!placed)
        return std::unexpected(placed.error());
    return Made{std::move(placed->document), Selection{std::nullopt, std::nullopt, {placed->value}}};
}

// Adds to the captions already there instead of replacing them. The new ones are put at the end
// and the whole list is sorted again, because imported cues may fall between existing ones.
EditResult edit(const CaptionsEdit& e, const Document& base, const Selection& current) {
    Document doc = base;
    document::Sequence* sequence = commands::active_sequence_for_edit(doc);
    if (sequence == nullptr)
        return std::unexpected(EditError::nothing_to_change);
    std::vector<document::Caption> all = commands::captions_to_vec(sequence->captions);
    all.insert(all.end(), e.captions.begin(), e.captions.end());
    commands::sort_captions(all);
    sequence->captions = document::make_shared_list(std::move(all));
    return Made{std::move(doc), current};
}

// Not reached from run_pending_edit, which takes exports out first. It exists because std::visit
// needs an overload for each type the variant can hold.
EditResult edit(const ExportEdit&, const Document&, const Selection&) {
    return std::unexpected(EditError::nothing_to_change);
}

// Chooses the texts for an edit by its type: the name for the undo step, the answer on success and
// the answer when nothing changed. The empty frame at the end is for ExportEdit, which has no undo
// step.
Frame frame_of(const Resolved& args) {
    auto editor_text = [](EditorText id) { return l10n::text(id); };
    auto assistant_text = [](AssistantText id) { return l10n::text(id); };
    const std::string_view nothing = "Nothing changed.";
    return std::visit(
        [&](const auto& e) -> Frame {
            using E = std::decay_t<decltype(e)>;
            if constexpr (std::is_same_v<E, MarkerEdit>)
                return {assistant_text(AssistantText::StepMarker), "Marker added.", nothing};
            else if constexpr (std::is_same_v<E, SplitEdit>)
                return {editor_text(EditorText::Split), "Split.", "Nothing was cut: no clip is there."};
            else if constexpr (std::is_same_v<E, TrimEdit>)
                return {editor_text(EditorText::Trim), "Trimmed as far as the media and the neighbours allow.", nothing};
            else if constexpr (std::is_same_v<E, MoveEdit>)
                return {editor_text(EditorText::MoveClips), "Moved.", nothing};
            else if constexpr (std::is_same_v<E, DeleteEdit>)
                return {editor_text(e.close_gap ? EditorText::DeleteAndCloseGap : EditorText::Delete), "Deleted.",
                        "Nothing changed: a clip may be on a locked track."};
            else if constexpr (std::is_same_v<E, TransitionEdit>)
                return {editor_text(EditorText::Transition), "Transition added.", nothing};
            else if constexpr (std::is_same_v<E, VolumeEdit>)
                return {assistant_text(AssistantText::StepClipSetting), "Volume set.", nothing};
            else if constexpr (std::is_same_v<E, TitleEdit>)
                return {editor_text(EditorText::Title), "Title added.", nothing};
            else if constexpr (std::is_same_v<E, CaptionsEdit>)
                return {assistant_text(AssistantText::StepImportCaptions), fmt::format("{} captions added.", e.captions.size()),
                        nothing};
            else
                return {};
        },
        args);
}

// Tells the user and the log the exact reason; the assistant gets the frame's general text
// instead.
void refuse_edit(ToolEnvironment& window, const std::string& message) {
    logging::log(logging::Level::Info, "tavel_app::editor", "an edit was refused: {}", message);
    if (window.toast)
        window.toast(message);
}

// The window's own hook replaces the editor's refresh; the two are not both run.
void refresh(ToolEnvironment& window) {
    if (window.after_edit)
        window.after_edit();
    else
        window.editor->refresh_after_edit();
}

void run_export(ToolEnvironment& window, const editor::tab::DocumentTab& tab, const ExportEdit& e,
                std::shared_ptr<ToolCall> call) {
    ExportAsk ask = suggest_export(tab, *e.choice, e.captions, window.videos_folder ? window.videos_folder() : fs::path());
    // Without a way to ask, the call's release answers that nothing was finished.
    if (window.export_video)
        window.export_video(std::move(ask), std::move(call));
}

}  // namespace

// Works out what the save question starts with. The folder is the project's own if it has been
// saved, else the videos folder, else the system's temporary folder. The session goes along so
// that the export stays tied to this project.
ExportAsk suggest_export(const editor::tab::DocumentTab& tab, const export_::presets::ExportChoice& choice,
                         bool captions, const fs::path& videos) {
    ExportAsk ask;
    ask.choice = &choice;
    ask.captions = captions;
    ask.session = tab.session_id;
    if (tab.path && tab.path->has_parent_path())
        ask.folder = tab.path->parent_path();
    else
        ask.folder = videos.empty() ? fs::temp_directory_path() : videos;
    // Only the last path component is used, so a slash in the project's name cannot point to
    // another folder. A name that ends in a slash leaves nothing and becomes "export".
    const fs::path name = fs::path(tab.name).filename();
    std::string stem = name.empty() ? std::string("export") : name.string();
    // Cuts the last extension only: "trip.v2.proj" becomes "trip.v2". A dot in first place is part
    // of the name, so ".trip" stays whole and does not become empty.
    if (size_t dot = stem.rfind('.'); dot != std::string::npos && dot != 0)
        stem.erase(dot);
    ask.extension = std::string(editor::core::container_extension(choice));
    ask.file_name = stem + "." + ask.extension;
    return ask;
}

// Replaces the extension or adds one if there is none, and puts in the dot itself: "clip.mov" with
// "mp4" gives "clip.mp4".
fs::path with_extension(fs::path chosen, std::string_view extension) {
    chosen.replace_extension(std::string(extension));
    return chosen;
}

void run_pending_edit(ToolEnvironment& window, const PendingEdit& pending, std::shared_ptr<ToolCall> call) {
    editor::tab::DocumentTab* tab = window.editor->active_tab();
    // The user may have switched or closed projects while the proposal waited. The ids in it mean
    // something only in the project they were checked against, so another session is refused
    // before anything is read from the arguments.
    if (tab == nullptr || !pending.session || tab->session_id != *pending.session) {
        answer(*call, failed(kStale));
        return;
    }
    // Must come before frame_of and the visit below, which have only placeholder results for an
    // export. The call is handed over, and from here on the export step has to answer it.
    if (const auto* e = std::get_if<ExportEdit>(&pending.args)) {
        run_export(window, *tab, *e, std::move(call));
        return;
    }
    Frame frame = frame_of(pending.args);
    std::string label = ai_label(frame.step);
    // Refers to the project as it is now, not as it was when the proposal was made, so edits made
    // in between are kept. It is not used after the step is recorded, which works on the tab
    // itself.
    const Document& base = tab->current_project();
    EditResult made = std::visit([&](const auto& e) { return edit(e, base, tab->selection); }, pending.args);
    if (!made) {
        refuse_edit(window, std::string(commands::edit_error_text(made.error())));
        refresh(window);
        answer(*call, failed(std::string(frame.nothing)));
        return;
    }
    // Recording can refuse as well, with a message of its own. Until it succeeds the tab has not
    // been given the new document.
    const auto recorded = editor::tab::history_record_tool_step(*tab, std::move(label), std::move(made->document),
                                                                std::move(made->selection), window.clock());
    if (!recorded) {
        refuse_edit(window, recorded.error());
        refresh(window);
        answer(*call, failed(std::string(frame.nothing)));
        return;
    }
    refresh(window);
    // An edit can succeed and still leave nothing to record; the assistant then hears that nothing
    // changed and not that it worked.
    if (*recorded == editor::tab::Recorded::changed)
        answer(*call, ToolOutput{std::move(frame.success), std::nullopt, std::nullopt});
    else
        answer(*call, failed(std::string(frame.nothing)));
}

}  // namespace tavel_app::ai::tools
