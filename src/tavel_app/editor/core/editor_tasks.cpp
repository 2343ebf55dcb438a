/*
 * Runs the editor's longer tasks: timeline and caption files, saving a single frame and cutting at
 * scene changes. A command or dialog callback copies what it needs, a background task does the
 * slow work on those copies, and a task posted to the UI thread reports the outcome. Callbacks
 * that return to the core hold a weak pointer to alive_ and check it before using this, since the
 * core may be gone by then. Project changes are built as a new document and handed to
 * commit_command with a step label, while refused edits go to report_refusal and leave the project
 * as it was.
 */
#include "tavel_app/editor/core/editor_core.h"

#include <algorithm>
#include <system_error>

#include "l10n/catalogue.h"
#include "l10n/placeholders.h"
#include "l10n/plural.h"
#include "logging/log.h"
#include "document/package/paths.h"
#include "tavel_app/editor/commands/caption_copies.h"
#include "tavel_app/editor/commands/captions_from_words.h"
#include "tavel_app/editor/commands/edited.h"
#include "tavel_app/editor/commands/lookup.h"
#include "tavel_app/editor/commands/split.h"
#include "tavel_app/editor/commands/track_queries.h"
#include "tavel_app/editor/core/scene_changes.h"
#include "tavel_app/export/sources/sequence_sources.h"
#include "tavel_app/export/still/still_export.h"
#include "tavel_app/interchange/captions/captions.h"
#include "tavel_app/interchange/timeline_files.h"

namespace tavel_app::editor::core {
namespace {

namespace fs = std::filesystem;
using commands::EditError;
using l10n::EditorText;

// For texts with a single placeholder: key names the placeholder and value takes its place.
std::string filled_text(EditorText id, std::string_view key, std::string_view value) {
    return l10n::fill_placeholders(l10n::text(id), {{key, value}});
}

// The folder of the tab's project file, else the first known folder that exists, else the
// temporary folder.
fs::path start_folder(const tab::DocumentTab& tab, std::initializer_list<const std::optional<fs::path>*> known) {
    if (auto from = document::package::document_folder(tab.path)) return *from;
    // The pointers in the list must not be null, but the optionals they point to may be empty.
    for (const auto* candidate : known) {
        // The overload with an error code does not throw, so a missing or unreadable folder is
        // simply passed over.
        std::error_code error;
        if (*candidate && fs::is_directory(**candidate, error)) return **candidate;
    }
    std::error_code error;
    // If even the temporary folder cannot be found, the result is an empty path.
    return fs::temp_directory_path(error);
}

}  // namespace

void EditorCore::start_timeline_import() {
    if (services_.dialogs == nullptr) return;
    std::weak_ptr<bool> alive = alive_;
    services_.dialogs->ask_open_paths(std::string(l10n::text(EditorText::ImportTimelineEllipsis)),
                                      [this, alive](std::vector<fs::path> paths) {
                                          // An empty list means that nothing was chosen. Of
                                          // several paths only the first is imported.
                                          if (!alive.lock() || paths.empty()) return;
                                          import_timeline(paths.front());
                                      });
}

// The project is taken by value, so the user can go on editing while the file is written. The
// format follows from the path alone.
void EditorCore::write_timeline(document::Document snapshot, fs::path path) {
    std::weak_ptr<bool> alive = alive_;
    // Copied into the task so that the background thread need not read services_ through a core
    // that may be gone. The executor itself has to outlive the queued work.
    monitor::Executor* executor = services_.executor;
    executor->run_in_background([this, alive, executor, snapshot = std::move(snapshot), path = std::move(path)] {
        auto written = interchange::export_timeline(snapshot, interchange::export_format(path), path);
        executor->post_to_ui([this, alive, path, written = std::move(written)] {
            if (alive.lock()) finish_timeline_export(path, written);
        });
    });
}

void EditorCore::finish_timeline_export(const fs::path& path,
                                        const std::expected<std::vector<std::string>, std::string>& written) {
    // There are three outcomes: an error gives its reason, a written file with notes gives their
    // number, and only a file without notes gives the plain saved message. The notes themselves
    // are not shown.
    if (!written)
        toast(filled_text(EditorText::TimelineNotSaved, "reason", written.error()));
    else if (!written->empty())
        toast(l10n::plural_text(EditorText::TimelineSavedNotesOne, written->size()));
    else
        toast(filled_text(EditorText::SavedAs, "name", path.filename().string()));
    notify();
}

void EditorCore::export_frame() {
    const tab::DocumentTab* tab = editor_.active_tab();
    if (tab == nullptr || services_.dialogs == nullptr) return;
    const fs::path folder = start_folder(*tab, {&services_.pictures_folder});
    std::weak_ptr<bool> alive = alive_;
    // Project, cache and playhead are captured when the dialog opens, so the frame written is the
    // one from that moment, whatever the user does before answering.
    services_.dialogs->ask_save_path(
        folder, std::string(l10n::text(EditorText::FrameFileStem)) + ".png",
        [this, alive, project = tab->current_project(), cache = tab->media_cache,
         time = tab->playhead](std::optional<fs::path> chosen) mutable {
            if (!alive.lock() || !chosen) return;
            fs::path target = *chosen;
            target.replace_extension("png");
            std::error_code error;
            // The dialog has already dealt with the name as typed, so a further question is needed
            // only if the extension changed and the new name is taken. Typing shot.jpg gives
            // shot.png, and the user is asked only if shot.png exists.
            if (target == *chosen || !fs::exists(target, error)) {
                write_frame(std::move(project), std::move(cache), time, std::move(target));
                return;
            }
            // The dialog asked about the name the user typed; the name written is another one.
            services_.dialogs->ask_replace(
                filled_text(EditorText::ReplaceFile, "name", target.filename().string()),
                [this, alive, project = std::move(project), cache = std::move(cache), time,
                 target](bool replace) mutable {
                    // The project and cache are moved out of the callback, so it can serve one
                    // answer only.
                    if (alive.lock() && replace) write_frame(std::move(project), std::move(cache), time, target);
                });
        });
}

void EditorCore::write_frame(document::Document project, std::shared_ptr<media::cache::MediaCache> cache, Rational time,
                             fs::path target) {
    std::weak_ptr<bool> alive = alive_;
    monitor::Executor* executor = services_.executor;
    // The shared pointer keeps the media cache alive until the frame is done, even if its tab is
    // closed meanwhile.
    executor->run_in_background([this, alive, executor, project = std::move(project), cache = std::move(cache), time,
                                 target = std::move(target)] {
        auto saved = export_::still::export_still_frame(project, time.numerator, time.denominator, target,
                                                        export_::sources::sequence_still(cache));
        executor->post_to_ui([this, alive, saved = std::move(saved)] {
            if (!alive.lock()) return;
            toast(saved ? std::string(l10n::text(EditorText::FrameSaved))
                        : filled_text(EditorText::FrameNotSaved, "reason", saved.error()));
            notify();
        });
    });
}

void EditorCore::detect_scenes() {
    const std::string refused(l10n::text(EditorText::SelectVideoClip));
    const tab::DocumentTab* tab = editor_.active_tab();
    const document::Sequence* sequence = tab ? commands::find_active_sequence(tab->current_project()) : nullptr;
    const document::Clip* clip = sequence ? commands::first_clip_of(*sequence, tab->selection.clips) : nullptr;
    // A clip need not show a media file, and as_media gives null for one that does not; such a
    // clip is refused just like an empty selection.
    if (clip == nullptr || clip->source.as_media() == nullptr) {
        toast(refused);
        return;
    }
    const document::MediaItem* media = commands::find_media(tab->current_project().timeline.media, clip->source.as_media()->media);
    if (media == nullptr) return;
    // A clip of a video file can also lie on an audio track, where it has no picture to analyse.
    // That is why both the kind of track and the kind of media are checked.
    const auto place = commands::track_of_clip(sequence->video_tracks, sequence->audio_tracks, clip->id);
    const document::Track* track = place ? commands::find_track(*sequence, place->track_id) : nullptr;
    if (track == nullptr || track->kind == document::TrackKind::audio || media->kind != document::MediaKind::video) {
        toast(refused);
        return;
    }
    toast(std::string(l10n::text(EditorText::LookingForSceneChanges)));
    std::weak_ptr<bool> alive = alive_;
    monitor::Executor* executor = services_.executor;
    // Clip and media are copied because the pointers lead into a project that may change or close
    // during the analysis. Only the session and clip ids come back with the cuts, to find the clip
    // again.
    executor->run_in_background([this, alive, executor, session = tab->session_id, clip = *clip, media = *media,
                                 cache = tab->media_cache] {
        // A tab without a media cache gives no cuts, which the user sees as no scene changes
        // found.
        std::vector<Rational> cuts = cache ? analyse_scene_changes(clip, media, *cache) : std::vector<Rational>{};
        executor->post_to_ui([this, alive, session, id = clip.id, cuts = std::move(cuts)] {
            if (alive.lock()) cut_at_scene_changes(session, std::move(cuts), id);
        });
    });
}

void EditorCore::cut_at_scene_changes(uint32_t session_id, std::vector<Rational> cuts, uint64_t clip_id) {
    // Clip ids are per project: the cuts belong to the tab that was analysed, made active first.
    const auto index = index_of(session_id);
    // The tab was closed during the analysis, so there is nothing left to cut.
    if (!index) return;
    if (cuts.empty()) {
        toast(std::string(l10n::text(EditorText::NoSceneChanges)));
        notify();
        return;
    }
    switch_tab(*index);
    tab::DocumentTab* tab = editor_.active_tab();
    if (tab == nullptr) return;
    // After a split the search goes on in the clip whose id split_one_clip lists first, so the
    // times have to rise. With cuts at 7 and 3, the one at 3 is made first, and 7 is then looked
    // for in that clip.
    std::ranges::sort(cuts);
    auto split = commands::edit_active_sequence(
        tab->current_project(), [&](document::Sequence& sequence, commands::IdCounter& ids) -> std::expected<bool, EditError> {
            uint64_t id = clip_id;
            for (const Rational& t : cuts) {
                const document::Clip* clip = commands::find_clip(sequence, id);
                // The clip may have been deleted while the analysis ran.
                if (clip == nullptr) break;
                // Only times strictly inside the clip count, as a cut on an edge would leave an
                // empty piece. For a clip that starts at 2 and lasts 3, a cut at 4 is made and
                // cuts at 2 or 5 are skipped.
                if (!(t > clip->start && t < clip->start + clip->duration)) continue;
                auto pieces = commands::split_one_clip(sequence, ids, id, t, false);
                // One refused split refuses the whole edit: the function returns before
                // commit_command, so the splits already made in the working copy are dropped.
                if (!pieces) return std::unexpected(pieces.error());
                id = pieces->front();
            }
            return true;
        });
    if (!split) {
        report_refusal(commands::edit_error_text(split.error()));
        return;
    }
    if (commit_command(l10n::text(EditorText::CutAtSceneChangesStep), std::move(split->document), tab->selection))
        toast(l10n::plural_text(EditorText::CutAtSceneChangesOne, cuts.size()));
}

// --- captions

void EditorCore::add_caption() {
    if (tab::DocumentTab* tab = editor_.active_tab()) {
        const Rational start = tab->playhead;
        const document::Sequence* sequence = commands::find_active_sequence(tab->current_project());
        // set_captions replaces the whole list, so the existing captions are copied out first;
        // passing only the new one would delete the others.
        std::vector<document::Caption> captions =
            sequence ? commands::captions_to_vec(sequence->captions) : std::vector<document::Caption>{};
        // The new caption starts at the playhead and lasts 2, so with the playhead at 5 it runs
        // from 5 to 7.
        captions.push_back({start, start + Rational::integer(2), std::string(l10n::text(EditorText::NewCaption)), {}});
        auto edited = commands::set_captions(tab->current_project(), std::move(captions));
        if (edited)
            commit_command(l10n::text(EditorText::CaptionStep), std::move(*edited), tab->selection);
        else
            report_refusal(commands::edit_error_text(edited.error()));
    }
    // Reached in every case, so the captions workspace opens even without a tab or after a
    // refusal.
    set_workspace(ops::Workspace::Captions);
}

void EditorCore::clear_captions() {
    tab::DocumentTab* tab = editor_.active_tab();
    if (tab == nullptr) return;
    // The empty list takes the place of all captions in one edit.
    auto edited = commands::set_captions(tab->current_project(), {});
    if (!edited) {
        report_refusal(commands::edit_error_text(edited.error()));
        return;
    }
    commit_command(l10n::text(EditorText::DeleteAllCaptionsStep), std::move(*edited), tab->selection);
}

void EditorCore::start_caption_import() {
    if (services_.dialogs == nullptr) return;
    std::weak_ptr<bool> alive = alive_;
    services_.dialogs->ask_open_paths(
        std::string(l10n::text(EditorText::ImportCaptionsEllipsis)), [this, alive](std::vector<fs::path> paths) {
            if (!alive.lock() || paths.empty()) return;
            monitor::Executor* executor = services_.executor;
            executor->run_in_background([this, alive, executor, path = paths.front()] {
                auto read = interchange::captions::import_captions(path);
                // The lambda is mutable so that the captions can be moved on to the merge instead
                // of copied.
                executor->post_to_ui([this, alive, read = std::move(read)]() mutable {
                    if (alive.lock()) merge_imported_captions(std::move(read));
                });
            });
        });
}

void EditorCore::merge_imported_captions(std::expected<std::vector<document::Caption>, std::string> read) {
    if (!read) {
        // The importer's own message is shown as it is, without a text around it.
        toast(read.error());
        notify();
        return;
    }
    tab::DocumentTab* tab = editor_.active_tab();
    if (tab == nullptr) return;
    // Counted before the lists are joined, because the message names only what was added: 3
    // captions imported into a list of 10 are reported as 3, not 13.
    const size_t count = read->size();
    const document::Sequence* sequence = commands::find_active_sequence(tab->current_project());
    std::vector<document::Caption> captions =
        sequence ? commands::captions_to_vec(sequence->captions) : std::vector<document::Caption>{};
    std::ranges::move(*read, std::back_inserter(captions));
    auto edited = commands::set_captions(tab->current_project(), std::move(captions));
    if (!edited) {
        report_refusal(commands::edit_error_text(edited.error()));
        return;
    }
    // The workspace changes and the message appears only once the edit has been accepted.
    if (!commit_command(l10n::text(EditorText::ImportCaptionsStep), std::move(*edited), tab->selection)) return;
    set_workspace(ops::Workspace::Captions);
    toast(l10n::plural_text(EditorText::CaptionsAddedOne, count));
}

void EditorCore::start_caption_export() {
    const tab::DocumentTab* tab = editor_.active_tab();
    const document::Sequence* sequence = tab ? commands::find_active_sequence(tab->current_project()) : nullptr;
    if (sequence == nullptr || services_.dialogs == nullptr) return;
    // Checked before the dialog opens, so nobody picks a name for a file that would hold nothing.
    if (sequence->captions->empty()) {
        toast(std::string(l10n::text(EditorText::NoCaptionsYet)));
        return;
    }
    const fs::path folder = start_folder(*tab, {&services_.documents_folder});
    const fs::path name(tab->name);
    // The extension of the tab's name is dropped, so trip.ztav passes on "trip". An empty name is
    // passed as nullopt, and caption_file_stem then has to supply the stem.
    const std::string stem =
        commands::caption_file_stem(name.stem().empty() ? std::nullopt : std::optional<fs::path>(name.stem()));
    std::weak_ptr<bool> alive = alive_;
    // The captions are copied as the dialog opens, so later edits do not reach the file.
    services_.dialogs->ask_save_path(
        folder, stem + ".srt",
        [this, alive, captions = commands::captions_to_vec(sequence->captions)](std::optional<fs::path> chosen) mutable {
            if (!alive.lock() || !chosen) return;
            monitor::Executor* executor = services_.executor;
            // The chosen path is used unchanged, unlike in export_frame, so there is no second
            // name to ask about.
            executor->run_in_background([this, alive, executor, captions = std::move(captions), path = *chosen] {
                auto written = interchange::captions::export_captions(captions, path);
                executor->post_to_ui([this, alive, path, written = std::move(written)] {
                    if (alive.lock()) finish_caption_export(path, written);
                });
            });
        });
}

void EditorCore::finish_caption_export(const fs::path& path, const std::expected<void, std::string>& written) {
    // Success names just the file without its folder; failure gives the reason returned by the
    // export.
    toast(written ? filled_text(EditorText::SavedAs, "name", path.filename().string())
                  : filled_text(EditorText::CaptionsNotSaved, "reason", written.error()));
    notify();
}

}  // namespace tavel_app::editor::core
