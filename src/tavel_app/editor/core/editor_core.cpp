/*
 * Carries out the user's commands on the editor's tabs: opening, importing, saving, closing,
 * playing, exporting and changing tracks. Edits work on a copy of the active tab's document,
 * record it as one history step and then bring the monitor, the media upkeep and the views up to
 * date. Slow work runs on the executor's background and comes back through post_to_ui, where the
 * tab is looked up again by session id, since indices shift when tabs close. Callbacks handed to
 * dialogs and the executor carry a weak token and do nothing once the core is gone. Saves of one
 * tab run one after another, tracked in saving_ and pending_saves_.
 */
#include "tavel_app/editor/core/editor_core.h"

#include "tavel_app/editor/timeline/lanes.h"
#include "tavel_app/editor/timeline/paint_list.h"

#include "tavel_app/editor/core/export_queue.h"
#include "tavel_app/editor/core/guide_progress.h"
#include "tavel_app/editor/core/import_job.h"
#include "tavel_app/editor/core/relink.h"
#include "tavel_app/editor/core/saving.h"
#include "tavel_app/export/sources/sequence_sources.h"
#include "tavel_app/editor/core/media_sync.h"
#include "tavel_app/media/waveform/waveform_task.h"

#include <algorithm>
#include <cctype>
#include <system_error>
#include <unordered_map>

#include "document/package/journal.h"
#include "document/package/open.h"
#include "document/package/paths.h"
#include "document/package/save.h"
#include "document/time/frame_rate.h"
#include "l10n/catalogue.h"
#include "l10n/placeholders.h"
#include "l10n/plural.h"
#include "logging/log.h"
#include "tavel_app/editor/commands/edit_error.h"
#include "tavel_app/editor/commands/edited.h"
#include "tavel_app/editor/commands/locate_media.h"
#include "tavel_app/editor/commands/new_project.h"
#include "tavel_app/editor/commands/placing.h"
#include "tavel_app/editor/commands/split.h"
#include "tavel_app/editor/tab/recording.h"
#include "tavel_app/export/presets/presets.h"
#include "tavel_app/interchange/timeline_files.h"
#include "tavel_app/media/import/file_types.h"
#include "tavel_app/media/import/import.h"

namespace tavel_app::editor::core {
namespace {

namespace fs = std::filesystem;
using l10n::EditorText;

constexpr const char* kLog = "tavel_app::editor";
// Upper bound for the recent list whatever the setting says: a limit of 50 still keeps 20 entries.
constexpr uint64_t kRecentCap = 20;

std::string editor_text(EditorText id) { return std::string(l10n::text(id)); }

std::string filled(EditorText id, std::string_view key, std::string_view value) {
    return l10n::fill_placeholders(l10n::text(id), {{key, value}});
}

// The file's final path when the system can tell it, else the path as given.
fs::path canonical_or_same(const fs::path& path) {
    // The overload with an error code reports a missing file instead of throwing, and a path that
    // does not exist yet is a normal input here.
    std::error_code error;
    fs::path found = fs::canonical(path, error);
    return error ? path : found;
}

// Paths are made absolute first, so a relative path or a symbolic link compares equal to the file
// it leads to. Files that do not exist are compared by their absolute paths as written.
bool same_file(const fs::path& a, const fs::path& b) {
    return canonical_or_same(fs::absolute(a)) == canonical_or_same(fs::absolute(b));
}

// The save dialog's suggestion: the tab's name with its extension replaced by "ztav".
std::string suggested_file_name(const std::string& name) {
    // Only the last extension goes: "Holiday.ztav" gives "Holiday" and "cut.v2.mp4" gives
    // "cut.v2".
    fs::path stem = fs::path(name).stem();
    // A name whose single dot comes first is all stem, so ".cut" is suggested as ".cut.ztav".
    if (name.size() > 1 && name.front() == '.' && name.find('.', 1) == std::string::npos) stem = name;
    if (stem.empty()) stem = editor_text(EditorText::Untitled);
    return stem.string() + ".ztav";
}

}  // namespace

// Returns the extension without its dot, or an empty string if there is none: "Clip.MOV" gives
// "mov" and "a.tar.gz" gives "gz". A leading dot does not start an extension, so ".hidden" gives
// nothing. Callers compare the result with lower-case literals.
std::string lower_extension_of(const fs::path& path) {
    const std::string name = path.filename().string();
    if (name.empty() || name == "..") return {};
    const auto dot = name.rfind('.');
    if (dot == std::string::npos || dot == 0) return {};
    std::string ext = name.substr(dot + 1);
    // The character is taken as unsigned because tolower has undefined behaviour for negative
    // values, which bytes of non-ASCII names can be.
    std::ranges::transform(ext, ext.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return ext;
}

// The order of the checks decides the text: a pending import hides the rest, then comes the saved
// state, then the edited ones. A tab at its saved step but without a path has not been written to
// a file yet.
std::string save_state_text(const tab::DocumentTab& tab) {
    if (tab.imports_pending > 0) return editor_text(EditorText::SaveStateImporting);
    if (tab.history.is_at_saved_step())
        return editor_text(tab.path ? EditorText::SaveStateSaved : EditorText::SaveStateNotSavedYet);
    // Unsaved edits count as kept only if the autosave holds exactly this revision; one edit later
    // the comparison fails until the next autosave.
    const bool kept = tab.autosave.autosaved_revision == tab.revision;
    return editor_text(kept ? EditorText::SaveStateEditedKeptSafe : EditorText::SaveStateEdited);
}

// Returns 0 to 3 for the timeline formats that can be read and 255 for other files. Callers test
// for 255, so a new format needs a code of its own.
uint8_t timeline_file_kind(const fs::path& path) {
    const std::string ext = lower_extension_of(path);
    if (ext == "fcpxml" || ext == "fcpxmld") return 0;
    if (ext == "xml") return 1;
    if (ext == "edl") return 2;
    if (ext == "otio") return 3;
    return 255;
}

EditorCore::EditorCore(tab::Editor& editor, monitor::Monitor& monitor, CoreServices services,
                       std::vector<fs::path> recent)
    : editor_(editor), monitor_(monitor), services_(std::move(services)), recent_(std::move(recent)) {
    MediaSyncServices sync;
    sync.executor = services_.executor;
    // The upkeep reports through the core's own toast and notify, which check that the service
    // behind them is set.
    sync.toast = [this](std::string message) { toast(std::move(message)); };
    sync.notify = [this] { notify(); };
    sync.waveform = [](const fs::path& path) { return media::waveform::waveform_task(path); };
    sync.make_cache = [] { return media::cache::MediaCache::create(tab::kMediaCacheBudget); };
    media_sync_ = std::make_unique<MediaSync>(editor_, std::move(sync));
}

EditorCore::~EditorCore() = default;

// Hands out pointers to live state rather than copies, so a reader sees later changes and must not
// keep the result longer than the core.
ops::EditorRead EditorCore::read() const {
    // Static, because the returned pointer has to stay valid after the call when there is no
    // export queue.
    static const std::vector<ops::ExportEntry> kNone;
    return {&editor_, &monitor_, &view, services_.exports ? &services_.exports->entries() : &kNone, &saving_};
}

void EditorCore::notify() {
    if (services_.notify) services_.notify();
}

void EditorCore::toast(std::string message) {
    if (services_.dialogs) services_.dialogs->toast(std::move(message));
}

// Work that finishes later must use this instead of a remembered index: closing tab 0 turns index
// 2 into 1, while the session id stays. No result means that the tab was closed meanwhile.
std::optional<size_t> EditorCore::index_of(uint32_t session_id) const {
    for (size_t i = 0; i < editor_.tabs().size(); ++i)
        if (editor_.tabs()[i].session_id == session_id) return i;
    return std::nullopt;
}

// --- tabs

tab::DocumentTab& EditorCore::add_tab(tab::DocumentTab tab, uint8_t guide_template) {
    // Playback belongs to the tab that was active, so it stops before another one takes its place.
    monitor_.stop_playback();
    tab::DocumentTab& added = editor_.add_tab(std::move(tab), guide_template);
    // Reset first, so that restore_kept_work reads the outcome for this tab and not one left by an
    // earlier tab.
    added_journal_ = JournalOutcome::NothingToDo;
    // Unsaved work gets its journal at once instead of waiting for the first autosave, so it could
    // be recovered if the program ended now.
    if (!added.is_saved() && services_.journal) added_journal_ = services_.journal->write_now(added, services_.clock());
    // Drops the picture of the tab shown before.
    monitor_.frame_slot.reset();
    media_sync_->sync();
    notify();
    return *editor_.active_tab();
}

void EditorCore::switch_tab(size_t index) {
    // Switching to the active tab or to an index out of range does nothing, so callers need not
    // test for either, and playback goes on.
    if (editor_.active_index() == index || index >= editor_.tabs().size()) return;
    monitor_.stop_playback();
    editor_.switch_tab(index);
    monitor_.frame_slot.reset();
    media_sync_->sync();
    notify();
}

void EditorCore::close_tab_now(size_t index) {
    if (index >= editor_.tabs().size()) return;
    monitor_.stop_playback();
    // Read before the tab is closed, because afterwards the index points at a different tab or
    // past the end. The pending save and the journal are both found by this id.
    const uint32_t session = editor_.tabs()[index].session_id;
    editor_.close_tab(index);
    // A save still waiting is dropped with its tab. One already running finishes its file and then
    // finds no tab to update.
    pending_saves_.erase(session);
    if (services_.journal) services_.journal->discard(session);
    monitor_.frame_slot.reset();
    media_sync_->sync();
    // The guide belongs to work in a tab, so it ends with the last one.
    if (editor_.tabs().empty()) end_guide();
    notify();
}

// Closes a tab without unsaved changes at once and otherwise asks first. The continuation is
// reached after a successful save or after the changes are given up; cancelling or a failed save
// leaves the tab open.
void EditorCore::close_tab_asking(size_t index) {
    if (index >= editor_.tabs().size()) return;
    const tab::DocumentTab& tab = editor_.tabs()[index];
    if (!tab.has_unsaved_changes()) {
        close_tab_now(index);
        return;
    }
    const uint32_t session = tab.session_id;
    std::weak_ptr<bool> alive = alive_;
    ask_save_changes(session, [this, alive, session] {
        if (!alive.lock()) return;
        // Both the index and the state are looked up again, since time has passed. If the user
        // edited the tab while the save ran, it has unsaved changes once more and stays open.
        if (auto i = index_of(session); i && !editor_.tabs()[*i].has_unsaved_changes()) close_tab_now(*i);
    });
}

void EditorCore::close_active_tab() {
    if (auto i = editor_.active_index()) close_tab_asking(*i);
}

void EditorCore::new_project() {
    new_sized_project(services_.settings ? services_.settings().sequence_preset : 0);
}

// Starts a guided project: a tab in the template's format, the guide beside it if guides are
// shown, and then the import dialog. A task without a template is ignored before anything is
// created.
void EditorCore::start_task(uint8_t task) {
    std::optional<GuideTemplate> guided = guide_template(task);
    if (!guided) return;
    const document::VideoFormat video{guided->width, guided->height, {guided->rate, 1}, false, {1, 1}};
    add_tab(tab::DocumentTab::opened(commands::new_project_document(editor_text(EditorText::FirstSequence), video),
                                     guided->title + ".ztav"),
            task);
    // Without a settings service the guide is shown, as if the setting were on.
    if (!services_.settings || services_.settings().show_guides)
        GuideProgress::instance().start(*guide_key(task), guided->title, std::move(guided->steps));
    prompt_import_media();
}

void EditorCore::open_custom_size() { open_sequence_sheet(static_cast<uint8_t>(SequenceSheetMode::NewProject)); }

void EditorCore::new_sized_project(size_t wanted) {
    const auto& presets = export_::presets::sequence_presets();
    // A preset position past the end picks the last preset, so a stale stored setting still gives
    // a project. The list must hold at least one preset.
    const auto& preset = presets[std::min<size_t>(wanted, presets.size() - 1)];
    const document::VideoFormat video{preset.width, preset.height, {preset.rate.numerator, 1}, false, {1, 1}};
    add_tab(tab::DocumentTab::opened(
                commands::new_project_document(editor_text(EditorText::FirstSequence), video),
                editor_text(EditorText::Untitled)),
            tab::kNoGuideTemplate);
}

void EditorCore::show_start_screen() {
    monitor_.stop_playback();
    editor_.show_start_screen();
    end_guide();
    notify();
}

// --- opening

void EditorCore::open_paths(const std::vector<fs::path>& paths) {
    for (const auto& path : paths) open_path(path);
}

// Tabs that have no file yet are passed over, so two untitled projects are not taken for the same
// one.
std::optional<size_t> EditorCore::tab_of_file(const fs::path& path) const {
    for (size_t i = 0; i < editor_.tabs().size(); ++i)
        if (const auto& open = editor_.tabs()[i].path; open && same_file(*open, path)) return i;
    return std::nullopt;
}

// Chooses by file kind after first checking for an open tab, so that a file already open is shown
// again rather than opened twice. The kinds are tried in order: project, timeline, media; what is
// left gets a toast.
void EditorCore::open_path(const fs::path& path) {
    if (const std::optional<size_t> open = tab_of_file(path)) {
        switch_tab(*open);
        return;
    }
    if (lower_extension_of(path) == "ztav") {
        auto opened = document::package::open_project_file(path);
        if (!opened) {
            toast(document::package::project_open_error_text(opened.error(), document::package::document_display_name(path)));
            return;
        }
        // Reached only after the file was read, so a project that cannot be opened does not enter
        // the recent list.
        remember_recent(path);
        add_tab(tab::DocumentTab::from_opened(std::move(*opened)), tab::kNoGuideTemplate);
        return;
    }
    if (timeline_file_kind(path) != 255) {
        import_timeline(path);
        return;
    }
    if (!media::import::is_media_path(path)) {
        toast(editor_text(EditorText::CannotOpenKind));
        return;
    }
    // Media need a project to go into, so one is created if no tab is open. Files opened this way
    // are also placed on the timeline, unlike those from the import dialog.
    if (!editor_.active_tab()) new_project();
    import_files({path}, true);
}

// Reads the files in the background and hands the outcomes to add_imported_media for the same
// session. With place set, the media are also appended to the timeline.
void EditorCore::import_files(std::vector<fs::path> paths, bool place) {
    tab::DocumentTab* tab = editor_.active_tab();
    if (tab == nullptr) return;
    const document::Document& doc = tab->current_project();
    // Files the project already has are dropped by exact path. If none are left, no import starts
    // and no step is recorded.
    std::erase_if(paths, [&](const fs::path& p) {
        return std::ranges::any_of(*doc.timeline.media, [&](const auto& m) { return m->path == p; });
    });
    if (paths.empty()) return;
    // Counted per file, so several imports can overlap. The save state shows importing until
    // add_imported_media has taken the same number off again.
    tab->imports_pending += paths.size();
    notify();
    const uint32_t session = tab->session_id;
    // Provisional ids, clear of the ones the project may hand out meanwhile; the final ones come
    // when the media are added.
    const uint64_t first_id = doc.timeline.next_id + 1000;
    std::weak_ptr<bool> alive = alive_;
    // Copied out because the background part must not read members: the core may be gone by then.
    // The token is tested back on the UI side.
    monitor::Executor* executor = services_.executor;
    executor->run_in_background([this, alive, executor, session, first_id, place, paths = std::move(paths)] {
        std::vector<ops::ImportOutcome> outcomes = import_media_job(paths, first_id);
        executor->post_to_ui([this, alive, session, place, outcomes = std::move(outcomes)]() mutable {
            if (alive.lock()) add_imported_media(session, std::move(outcomes), place);
        });
    });
}

void EditorCore::add_imported_media(uint32_t session_id, std::vector<ops::ImportOutcome> outcomes, bool place) {
    auto index = index_of(session_id);
    // The tab was closed while the files were read, so the outcomes are dropped.
    if (!index) return;
    tab::DocumentTab& found = *editor_.tab_at(*index);
    // The count is unsigned, and the minimum keeps it from wrapping below zero: with 3 pending and
    // 2 outcomes, 1 remains.
    found.imports_pending -= std::min<uint64_t>(found.imports_pending, outcomes.size());
    // The step is recorded on the active tab, so the tab that asked for the import comes to the
    // front even if the user has moved on.
    if (editor_.active_index() != index) switch_tab(*index);
    tab::DocumentTab& tab = *editor_.active_tab();
    std::vector<document::MediaItem> items;
    std::string unreadable;
    for (auto& outcome : outcomes) {
        if (outcome.item) {
            items.push_back(std::move(*outcome.item));
            continue;
        }
        logging::log(logging::Level::Info, kLog, "a file could not be imported: {}", outcome.item.error());
        const std::string name = outcome.path.has_filename() ? document::package::document_display_name(outcome.path) : "";
        // Builds one list for a single toast, with the reason added where there is one, as in
        // "a.mov, b.avi (reason)".
        unreadable += (unreadable.empty() ? "" : ", ") +
                      (outcome.reason.empty() ? name : fmt::format("{} ({})", name, outcome.reason));
    }
    if (!items.empty()) {
        document::Document doc = tab.current_project();
        std::vector<document::MediaItem> media;
        for (const auto& m : *doc.timeline.media) media.push_back(*m);
        std::vector<uint64_t> ids;
        for (auto& item : items) {
            item.id = ++doc.timeline.next_id;
            ids.push_back(item.id);
            media.push_back(std::move(item));
        }
        doc.timeline.media = document::make_shared_list(std::move(media));
        // Media imported while a bin is shown also go into that bin. If the bin no longer exists,
        // no id matches and the media are in the project all the same.
        if (tab.shown_bin)
            for (auto& bin : doc.bins)
                if (bin.id == *tab.shown_bin) bin.media.insert(bin.media.end(), ids.begin(), ids.end());
        std::vector<uint64_t> clips;
        if (place) {
            for (uint64_t id : ids) {
                auto placed = commands::append_media(doc, id);
                // Each placement builds on the document returned by the one before, so the clips
                // follow one another. Nothing has been recorded yet, so a refusal here leaves the
                // project as it was.
                if (!placed) {
                    report_refusal(commands::edit_error_text(placed.error()));
                    return;
                }
                doc = std::move(placed->document);
                clips.insert(clips.end(), placed->value.begin(), placed->value.end());
            }
        }
        // The new clips become the selection if any were placed; otherwise what the user had
        // selected stays.
        history::Selection selection = place && !clips.empty() ? history::Selection{{}, {}, clips} : tab.selection;
        auto recorded = tab::history_record_step(tab, l10n::text(EditorText::ImportStep), std::move(doc),
                                                 std::move(selection), services_.clock());
        if (!recorded) {
            report_refusal(recorded.error());
        } else {
            after_edit();
            // The guide and the toast move on only if the document really changed.
            if (*recorded == tab::Recorded::changed) {
                tour_step("import");
                if (place) tour_step("place");
                toast(l10n::plural_text(EditorText::FilesImportedOne, ids.size()));
            }
        }
    }
    // Reported last, and even if other files came in, so a mixed import shows both what was added
    // and what could not be read.
    if (!unreadable.empty()) toast(filled(EditorText::FilesCannotBeRead, "names", unreadable));
    notify();
}

// Returns the first candidate that exists as a folder: the given one, then that of the latest
// recent project, then the save folders. The temporary folder is the last resort, so a removed
// drive does not leave the dialog without a place to start.
fs::path EditorCore::dialog_folder(std::optional<fs::path> nearer) const {
    std::vector<fs::path> candidates;
    if (nearer) candidates.push_back(std::move(*nearer));
    if (!recent_.empty())
        if (auto folder = document::package::document_folder(recent_.front())) candidates.push_back(*folder);
    candidates.insert(candidates.end(), services_.save_folders.begin(), services_.save_folders.end());
    for (const fs::path& candidate : candidates) {
        std::error_code error;
        if (!candidate.empty() && fs::is_directory(candidate, error)) return candidate;
    }
    std::error_code error;
    return fs::temp_directory_path(error);
}

void EditorCore::prompt_open() {
    std::weak_ptr<bool> alive = alive_;
    // The dialog keeps the title the platform gives it.
    services_.dialogs->ask_open_files({}, core::FileKind::Projects, dialog_folder(std::nullopt),
                                      [this, alive](std::vector<fs::path> paths) {
                                          if (alive.lock()) open_paths(paths);
                                      });
}

void EditorCore::prompt_import_media() {
    std::weak_ptr<bool> alive = alive_;
    // Media are looked for where they were found last, else where videos are kept.
    std::optional<fs::path> nearer = last_import_folder_;
    if (!nearer && !services_.save_folders.empty()) nearer = services_.save_folders.front();
    services_.dialogs->ask_open_files(editor_text(EditorText::ImportMediaEllipsis), core::FileKind::Media,
                                      dialog_folder(std::move(nearer)), [this, alive](std::vector<fs::path> paths) {
                                          // An empty list means that nothing was chosen; the
                                          // remembered folder then stays as it was.
                                          if (!alive.lock() || paths.empty()) return;
                                          // Has to come before the next line, which moves the
                                          // paths away.
                                          last_import_folder_ = paths.front().parent_path();
                                          import_files(std::move(paths), false);
                                      });
}

// Shows the demo project, building it in the background first. The steps here are short checks;
// finish_demo opens the result.
void EditorCore::open_demo() {
    // A second request while the demo is being built is ignored, so two jobs do not write the same
    // file.
    if (demo_building_) return;
    auto base = services_.demo_base ? services_.demo_base() : std::unexpected(std::string("no folder for it"));
    if (!base) {
        toast(filled(EditorText::DemoCouldNotBeMade, "error", base.error()));
        return;
    }
    const fs::path file = demo_file(demo_folder(*base));
    // If the demo is already open its tab is shown, because building it again would replace the
    // file under that tab.
    for (const auto& tab : editor_.tabs())
        if (tab.path && same_file(*tab.path, file)) {
            open_paths({file});
            return;
        }
    demo_building_ = true;
    std::weak_ptr<bool> alive = alive_;
    monitor::Executor* executor = services_.executor;
    executor->run_in_background([this, alive, executor, file, fixture = services_.demo_fixture] {
        auto built = fixture ? build_demo_job(file, fixture) : std::unexpected(std::string("no demo in this build"));
        executor->post_to_ui([this, alive, built = std::move(built)]() mutable {
            if (alive.lock()) finish_demo(std::move(built));
        });
    });
}

void EditorCore::finish_demo(std::expected<fs::path, std::string> built) {
    // Cleared for success and failure alike, so that the demo can be asked for again after an
    // error.
    demo_building_ = false;
    if (!built) {
        toast(filled(EditorText::DemoCouldNotBeMade, "error", built.error()));
        return;
    }
    open_paths({*built});
}

// --- relinking

void EditorCore::find_missing_files() {
    if (editor_.active_tab() == nullptr) return;
    // The media upkeep knows which files are missing; it looks again first, since files may have
    // come back since the last edit.
    editor_.active_tab()->media_sync_key.reset();
    media_sync_->sync();
    const tab::DocumentTab* tab = editor_.active_tab();
    const document::Document& doc = tab->current_project();
    const std::vector<uint64_t>& ids = tab->missing_media;
    // Holds copies of the items, since the document may change or its tab may close while the
    // search runs.
    std::vector<document::MediaItem> missing;
    for (const auto& item : *doc.timeline.media)
        if (std::ranges::find(ids, item->id) != ids.end()) missing.push_back(*item);
    if (missing.empty()) {
        toast(editor_text(EditorText::NoMediaMissing));
        return;
    }
    const auto project_folder = document::package::document_folder(tab->path);
    // The user may switch tabs during the dialog or the search; the id leads the result back to
    // the project it was meant for.
    const uint32_t session = tab->session_id;
    std::weak_ptr<bool> alive = alive_;
    services_.dialogs->ask_folder(
        editor_text(EditorText::LookInThisFolder),
        [this, alive, session, project_folder, missing = std::move(missing)](std::optional<fs::path> folder) mutable {
            if (!alive.lock() || !folder) return;
            monitor::Executor* executor = services_.executor;
            executor->run_in_background([this, alive, executor, session, project_folder, folder = *folder,
                                         missing = std::move(missing)] {
                auto found = find_files_job(missing, folder, project_folder);
                executor->post_to_ui([this, alive, session, found = std::move(found)]() mutable {
                    if (alive.lock()) apply_found_files(session, std::move(found));
                });
            });
        });
}

void EditorCore::apply_found_files(uint32_t session_id, std::vector<document::MediaItem> found) {
    if (found.empty()) {
        toast(editor_text(EditorText::NoMissingFileFound));
        return;
    }
    auto index = index_of(session_id);
    if (!index) return;
    if (editor_.active_index() != index) switch_tab(*index);
    tab::DocumentTab& tab = *editor_.active_tab();
    document::Document doc = tab.current_project();
    std::vector<document::MediaItem> media;
    for (const auto& m : *doc.timeline.media) {
        // Walks the media the project has now and swaps in a found item by id. A medium deleted
        // during the search is therefore not brought back, and those not found stay unchanged.
        auto replaced = std::ranges::find(found, m->id, &document::MediaItem::id);
        media.push_back(replaced != found.end() ? *replaced : *m);
    }
    doc.timeline.media = document::make_shared_list(std::move(media));
    // The files found form one step with the selection unchanged, so one undo returns them to
    // their old paths.
    auto recorded = tab::history_record_step(tab, l10n::text(EditorText::FindFilesStep), std::move(doc), tab.selection,
                                             services_.clock());
    if (!recorded) {
        report_refusal(recorded.error());
        return;
    }
    // Must come before after_edit: its sync then looks at the files again instead of trusting what
    // it knew about them.
    tab.media_sync_key.reset();
    after_edit();
    toast(l10n::plural_text(EditorText::FilesFoundAgainOne, found.size()));
}

// --- saving

void EditorCore::save(bool save_as) {
    if (const tab::DocumentTab* tab = editor_.active_tab()) save_session(tab->session_id, save_as, [] {});
}

// Saves to the tab's own file, or asks for a place if there is none or save_as is set. The
// continuation runs after a successful write and is dropped if the user cancels, which is how
// closing and quitting stop at a cancelled save.
void EditorCore::save_session(uint32_t session_id, bool save_as, Continuation continuation) {
    auto index = index_of(session_id);
    if (!index) return;
    const tab::DocumentTab& tab = editor_.tabs()[*index];
    if (tab.path && !save_as) {
        save_tab_to(session_id, *tab.path, std::move(continuation));
        return;
    }
    // The project's own folder, else the folder of the project used last, else Videos or home.
    const fs::path folder = dialog_folder(document::package::document_folder(tab.path));
    std::weak_ptr<bool> alive = alive_;
    services_.dialogs->ask_save_path(
        folder, suggested_file_name(tab.name),
        [this, alive, session_id, continuation = std::move(continuation)](std::optional<fs::path> chosen) mutable {
            if (!alive.lock() || !chosen) return;
            if (lower_extension_of(*chosen) == "ztav") {
                save_tab_to(session_id, *chosen, std::move(continuation));
                return;
            }
            // The dialog asked about the name the user typed; the name written is another one.
            fs::path target = *chosen;
            // "Holiday" and "Holiday.mov" both become "Holiday.ztav", so a typed name always ends
            // up as a project file that open_path recognises.
            target.replace_extension("ztav");
            std::error_code error;
            // A check that fails with an error counts as no existing file, so the save goes ahead
            // and a real problem shows up when writing.
            if (!fs::exists(target, error)) {
                save_tab_to(session_id, target, std::move(continuation));
                return;
            }
            services_.dialogs->ask_replace(
                filled(EditorText::ReplaceFile, "name", target.filename().string()),
                [this, alive, session_id, target, continuation = std::move(continuation)](bool replace) mutable {
                    if (alive.lock() && replace) save_tab_to(session_id, target, std::move(continuation));
                });
        });
}

// Keeps two writes for one tab from running side by side. If one is running the request waits in
// pending_saves_, which has one place per tab, and save_ended starts it later.
void EditorCore::save_tab_to(uint32_t session_id, fs::path path, Continuation continuation) {
    if (!index_of(session_id)) return;
    if (std::ranges::find(saving_, session_id) != saving_.end()) {
        // The newer request replaces one still waiting; that one's continuation is abandoned.
        pending_saves_[session_id] = PendingSave{std::move(path), std::move(continuation)};
        return;
    }
    run_save(session_id, std::move(path), std::move(continuation));
}

// Writes a snapshot in the background and settles the tab's state once the result is back. On
// success the continuation runs last, after the tab, the recent list and the views are up to date;
// on failure it is not called, so a tab about to close stays open.
void EditorCore::run_save(uint32_t session_id, fs::path path, Continuation continuation) {
    auto index = index_of(session_id);
    if (!index) return;
    const tab::DocumentTab& tab = editor_.tabs()[*index];
    // Tells later whether the user went on editing during the write.
    const uint64_t revision = tab.revision;
    const bool backup = services_.settings ? services_.settings().backup_on_save : false;
    saving_.push_back(session_id);
    notify();
    std::weak_ptr<bool> alive = alive_;
    monitor::Executor* executor = services_.executor;
    // The document, its package and the media cache are captured by value, so the job needs
    // neither the tab nor the core, and edits made meanwhile do not reach the file being written.
    executor->run_in_background([this, alive, executor, session_id, revision, backup, path,
                                 doc = tab.current_project(), carried = tab.package, cache = tab.media_cache,
                                 continuation = std::move(continuation)]() mutable {
        std::expected<void, std::string> result =
            write_project(std::move(doc), carried, path, backup, export_::sources::sequence_still(cache));
        executor->post_to_ui([this, alive, session_id, revision, path, result = std::move(result),
                              continuation = std::move(continuation)]() mutable {
            if (!alive.lock()) return;
            // Must come before save_ended, which may start the waiting save and enter the same id
            // again; erasing afterwards would remove that new entry.
            std::erase(saving_, session_id);
            if (!result) {
                toast(filled(EditorText::CouldNotSave, "reason", result.error()));
                // A waiting save still gets its turn after a failure, since it may go to a
                // different path.
                save_ended(session_id);
                notify();
                return;
            }
            if (auto index = index_of(session_id)) {
                tab::DocumentTab& tab = *editor_.tab_at(*index);
                tab.name = document::package::document_display_name(path);
                tab.path = path;
                // Revision 7 was written; if the tab is at 8 by now it takes the new name and path
                // but still counts as edited, so the later change is not lost.
                if (tab.revision == revision) {
                    tab.history.mark_current_saved();
                    tab.first_edit.reset();
                    tab.autosave.last_autosave = services_.clock();
                }
                tab.change_count += 1;
                // The journal goes only if the file holds the tab's latest state. After an edit
                // during the write it is still needed for recovery.
                if (tab.is_saved()) {
                    tab.autosave.autosaved_revision.reset();
                    if (services_.journal) services_.journal->discard(session_id);
                }
            }
            // Outside the lookup above, since the file was written even if its tab has been
            // closed.
            remember_recent(path);
            toast(filled(EditorText::SavedAs, "name", path.has_filename() ? document::package::document_display_name(path) : ""));
            save_ended(session_id);
            notify();
            if (continuation) continuation();
        });
    });
}

// Starts the save that waited for the one just finished. The entry is taken out before run_save,
// otherwise the end of that save would find it and write again without end.
void EditorCore::save_ended(uint32_t session_id) {
    auto next = pending_saves_.find(session_id);
    if (next == pending_saves_.end()) return;
    PendingSave pending = std::move(next->second);
    pending_saves_.erase(next);
    run_save(session_id, std::move(pending.path), std::move(pending.continuation));
}

// Moves the file to the front of the recent list and stores the list. The canonical form makes one
// entry out of a file reached through different paths, so erasing before inserting leaves no
// duplicate.
void EditorCore::remember_recent(const fs::path& path) {
    const uint64_t limit = services_.settings ? services_.settings().recent_limit : 10;
    const fs::path canonical = canonical_or_same(path);
    std::erase(recent_, canonical);
    recent_.insert(recent_.begin(), canonical);
    // Taking the smaller size means that resize can shorten the list but not pad it with empty
    // paths: 12 entries with a limit of 10 become 10, and 3 stay 3.
    recent_.resize(std::min<size_t>(recent_.size(), std::min(limit, kRecentCap)));
    if (services_.store_recent) services_.store_recent(recent_);
}

// Offers work left in journals by an earlier run. Entries without the ".journal" extension are
// dropped first, and if none remain no question is asked.
void EditorCore::offer_kept_work(std::vector<KeptDocument> kept, std::string_view app_name) {
    std::erase_if(kept, [](const KeptDocument& k) { return k.journal.extension() != ".journal"; });
    if (kept.empty()) return;
    std::string names;
    for (const auto& k : kept) names += (names.empty() ? "" : ", ") + k.name;
    const std::string detail =
        l10n::fill_placeholders(l10n::text(EditorText::ClosedBeforeSaved), {{"app", app_name}, {"name", names}});
    std::weak_ptr<bool> alive = alive_;
    services_.dialogs->ask_kept_work(editor_text(EditorText::UnsavedWorkFound), detail,
                                     [this, alive, kept = std::move(kept)](KeptWorkAnswer answer) mutable {
                                         if (alive.lock()) restore_kept_work(answer, std::move(kept));
                                     });
}

void EditorCore::restore_kept_work(KeptWorkAnswer answer, std::vector<KeptDocument> kept) {
    // Leaves the journals untouched, so the same question can come again at a later start.
    if (answer == KeptWorkAnswer::DecideLater) return;
    for (auto& k : kept) {
        if (answer == KeptWorkAnswer::ThrowAway) {
            if (k.discard) k.discard();
            continue;
        }
        auto opened = document::package::read_journal_folder(k.journal, k.name);
        if (!opened) {
            logging::log(logging::Level::Warn, kLog, "an autosave journal could not be read: {}",
                         document::package::debug_string(opened.error()));
            toast(document::package::project_open_error_text(opened.error(), k.name));
            // The unreadable journal is not discarded, and the remaining documents are still
            // restored.
            continue;
        }
        // A damaged record must not aim Save at any file: only a project file's own path is taken.
        const bool project_file = k.original && k.original->is_absolute() && lower_extension_of(*k.original) == "ztav";
        opened->path = project_file ? k.original : std::nullopt;
        // One file, one tab: the file opened meanwhile, as saved, gives way to the work kept of it;
        // edited since, it stays and the kept work waits for a later start.
        if (const std::optional<size_t> open = project_file ? tab_of_file(*k.original) : std::nullopt) {
            if (editor_.tabs()[*open].has_unsaved_changes()) {
                switch_tab(*open);
                continue;
            }
            close_tab_now(*open);
        }
        add_tab(tab::DocumentTab::from_opened(std::move(*opened)), tab::kNoGuideTemplate);
        // The old journal goes only once this run holds the work in a journal of its own.
        if (added_journal_ == JournalOutcome::Written && k.discard) k.discard();
    }
}

void EditorCore::forget_recent(const fs::path& path) {
    // Compares by text, without asking the disk, so that entries for deleted files can be removed
    // too. "/a/./b.ztav" matches "/a/b.ztav".
    std::erase_if(recent_, [&](const fs::path& p) { return p.lexically_normal() == path.lexically_normal(); });
    if (services_.store_recent) services_.store_recent(recent_);
    notify();
}

void EditorCore::clear_recent() {
    recent_.clear();
    if (services_.store_recent) services_.store_recent(recent_);
    notify();
}

// --- settling

void EditorCore::ask_save_changes(uint32_t session_id, Continuation continuation) {
    auto index = index_of(session_id);
    if (!index) return;
    const std::string message = filled(EditorText::SaveChangesTo, "name", editor_.tabs()[*index].name);
    std::weak_ptr<bool> alive = alive_;
    services_.dialogs->ask_save_changes(
        message, [this, alive, session_id, continuation = std::move(continuation)](SaveAnswer answer) mutable {
            if (!alive.lock()) return;
            switch (answer) {
                case SaveAnswer::Save:
                    save_session(session_id, false, std::move(continuation));
                    return;
                case SaveAnswer::DontSave:
                    if (auto i = index_of(session_id)) {
                        tab::DocumentTab& tab = *editor_.tab_at(*i);
                        // Marks just this revision as given up, so the tab stops counting as
                        // unsaved, while a further edit brings a new revision and the question
                        // back.
                        tab.discarded_revision = tab.revision;
                        if (services_.journal) services_.journal->discard(session_id);
                    }
                    notify();
                    if (continuation) continuation();
                    return;
                case SaveAnswer::Cancel:
                    return;
            }
        });
}

// Settles unsaved tabs one at a time without closing them, despite the name. It asks about the
// first unsaved tab not yet in asked, and the answer adds that tab and calls this method again;
// when none is left the continuation runs. A cancelled question ends the chain there.
void EditorCore::close_document(std::vector<uint32_t> asked, Continuation continuation) {
    std::optional<size_t> next;
    for (size_t i = 0; i < editor_.tabs().size(); ++i) {
        const tab::DocumentTab& tab = editor_.tabs()[i];
        // Without the list, a tab edited again after its answer would be asked about over and
        // over.
        if (tab.has_unsaved_changes() && std::ranges::find(asked, tab.session_id) == asked.end()) {
            next = i;
            break;
        }
    }
    if (!next) {
        settling_ = false;
        if (continuation) continuation();
        return;
    }
    settling_ = true;
    // Brings the tab to the front, so that the user sees which project the question is about.
    switch_tab(*next);
    const uint32_t session = editor_.tabs()[*next].session_id;
    std::weak_ptr<bool> alive = alive_;
    ask_save_changes(session, [this, alive, session, asked = std::move(asked),
                               continuation = std::move(continuation)]() mutable {
        if (!alive.lock()) return;
        asked.push_back(session);
        close_document(std::move(asked), std::move(continuation));
    });
}

void EditorCore::settle_unsaved_then(Continuation callback) {
    std::weak_ptr<bool> alive = alive_;
    close_document({}, [this, alive, callback = std::move(callback)]() mutable {
        // Posted rather than called directly, so the callback runs after the dialog's answer has
        // been dealt with and not in the middle of it.
        services_.executor->post_to_ui([alive, callback = std::move(callback)] {
            if (alive.lock() && callback) callback();
        });
    });
}

// True lets the window close at once. False keeps it open while the questions run, and
// close_window is called after the last one is settled.
bool EditorCore::window_should_close() {
    const bool unsaved = std::ranges::any_of(editor_.tabs(), &tab::DocumentTab::has_unsaved_changes);
    if (!unsaved) return true;
    close_document({}, [this] {
        if (services_.close_window) services_.close_window();
    });
    return false;
}

// quitting_ is set in finish_quit and not here, so a quit that the user cancels can be asked for
// again.
void EditorCore::quit() {
    if (quitting_) return;
    close_document({}, [this] { finish_quit(); });
}

void EditorCore::finish_quit() {
    // Two requests can both get through the questions; the second one stops here.
    if (quitting_) return;
    quitting_ = true;
    monitor_.stop_playback();
    // The journals are kept before the run is reported as ended, while the tabs still exist.
    keep_unsaved_for_recovery();
    if (services_.end_run) services_.end_run();
}

void EditorCore::keep_unsaved_for_recovery() {
    // Runs once, so that a second call cannot redo the journals in a later state of the program.
    if (kept_) return;
    kept_ = true;
    if (services_.journal) services_.journal->keep_unsaved_for_recovery(&editor_, services_.clock());
}

// --- playback

void EditorCore::play_pause() {
    if (monitor_.playing())
        stop_playback();
    else
        start_playback(1.0);
}

void EditorCore::start_playback(double rate) {
    monitor_.start_playback(rate);
    notify();
}

void EditorCore::stop_playback() { monitor_.stop_playback(); }

void EditorCore::set_playhead(Rational time) {
    monitor_.set_playhead(time);
    notify();
}

// Moves by whole frames in whichever view is shown, the source or the sequence. Going through a
// frame number puts the result on a frame boundary even if the playhead was between two.
void EditorCore::step_frames(int64_t frames) {
    const tab::DocumentTab* tab = editor_.active_tab();
    if (tab == nullptr) return;
    const document::Sequence* sequence = commands::find_active_sequence(tab->current_project());
    if (sequence == nullptr) return;
    monitor_.stop_playback();
    const auto rate = sequence->video.rate;
    const Rational from = tab->source_mode && tab->source ? tab->source->position : tab->playhead;
    const int64_t frame = document::time::time_to_frame(rate, from, false) + frames;
    // Clamped at the start: from frame 10, a step of -15 would give -5 and lands on 0. There is no
    // clamp at the end here.
    set_playhead(document::time::frame_to_time(rate, std::max<int64_t>(frame, 0)));
}

void EditorCore::go_to_start() {
    monitor_.stop_playback();
    set_playhead(Rational{});
}

void EditorCore::toggle_loop() {
    monitor_.loop = !monitor_.loop;
    notify();
}

void EditorCore::toggle_captions() {
    monitor_.captions = !monitor_.captions;
    notify();
}

void EditorCore::set_source_mode(bool source) {
    tab::DocumentTab* tab = editor_.active_tab();
    if (tab == nullptr || tab->source_mode == source) return;
    monitor_.stop_playback();
    tab->source_mode = source;
    // The time shown may be the same in both modes, so the key is cleared to have the picture made
    // again.
    monitor_.picture_key.reset();
    notify();
}

void EditorCore::set_view_size(float width) { monitor_.view_size = width; }

// --- edits

void EditorCore::after_edit() {
    expire_undo_offer();
    monitor_.refresh_after_edit();
    media_sync_->sync();
    notify();
}

void EditorCore::undo() {
    editor_.undo_redo(true);
    after_edit();
}

void EditorCore::redo() {
    editor_.undo_redo(false);
    after_edit();
}

void EditorCore::split_at_playhead() { split(false); }

void EditorCore::copy_selection() {
    const tab::DocumentTab* tab = editor_.active_tab();
    // With nothing selected the clipboard keeps what was copied before, and no toast appears.
    if (tab == nullptr || tab->selection.clips.empty()) return;
    const document::Document& doc = tab->current_project();
    const document::Sequence* sequence = commands::find_active_sequence(doc);
    if (sequence == nullptr) return;
    // The clipboard gets the session id along with the clips, so it records which project they
    // came from.
    editor_.clipboard = commands::make_clipboard(
        doc, tab->session_id, commands::copy_clips(sequence->video_tracks, sequence->audio_tracks, tab->selection.clips));
    toast(editor_text(EditorText::Copied));
}

// --- view bytes

void EditorCore::set_tool(ops::EditTool tool) {
    // Values outside the enum are ignored, and the current tool stays.
    if (static_cast<uint8_t>(tool) >= ops::kToolCount) return;
    view.tool = tool;
    notify();
}

// Simple mode shows only Select and Split: a tool picked in Advanced would act unseen there.
void EditorCore::mode_switched(bool advanced) {
    if (advanced || view.tool == ops::EditTool::Select) return;
    set_tool(ops::EditTool::Select);
}

void EditorCore::set_workspace(ops::Workspace workspace) {
    // The values run from 0 to 3; a number beyond that falls back to Edit instead of leaving the
    // views with an unknown workspace.
    view.workspace = static_cast<uint8_t>(workspace) <= 3 ? workspace : ops::Workspace::Edit;
    if (view.workspace == ops::Workspace::Colour) tour_step("colour");
    if (view.workspace == ops::Workspace::Captions) tour_step("captions");
    notify();
}

void EditorCore::toggle_help() {
    view.help_shown = !view.help_shown;
    notify();
}

void EditorCore::toggle_safe_areas() {
    view.safe_areas = !view.safe_areas;
    notify();
}

// Shows a file in the source monitor with no marks and at its start. The mode is set here directly
// because set_source_mode returns early if the source is already shown, and then going from one
// file to another would not refresh the picture.
void EditorCore::view_media(uint64_t media) {
    monitor_.stop_playback();
    tab::DocumentTab* tab = editor_.active_tab();
    if (tab == nullptr) return;
    tab->source = tab::SourceMonitor{media, {}, {}, {}};
    tab->source_mode = true;
    // The sound mix is built again for the file now shown.
    if (monitor_.output) monitor_.output->graph_key.reset();
    monitor_.picture_key.reset();
    notify();
}

// Opens the export sheet over the active sequence; an empty timeline gets a toast instead.
void EditorCore::export_active() {
    const document::Document* project = editor_.current_project();
    const document::Sequence* sequence = project ? commands::find_active_sequence(*project) : nullptr;
    if (sequence == nullptr) return;
    const Rational duration = sequence->duration();
    if (duration.numerator <= 0) {
        toast(editor_text(EditorText::NothingToExport));
        return;
    }
    // The stored setting is a position in the list of choices, while the sheet is given the
    // choice's id.
    const uint64_t position = services_.settings ? services_.settings().export_preset : 0;
    const ExportSheetStart start{.duration = duration,
                                 .choice = std::string(export_::presets::export_choice_at(position).id),
                                 .has_in_out = sequence->in_out.has_value(),
                                 .has_captions = !sequence->captions->empty()};
    if (services_.open_export_sheet)
        services_.open_export_sheet(start);
    else
        ops::unanswered("open_export_sheet");
}

void EditorCore::export_with_preset(std::string_view id, bool in_to_out, bool burn_captions, bool notice) {
    const export_::presets::ExportChoice* choice = export_::presets::export_choice_by_id(id);
    const tab::DocumentTab* tab = editor_.active_tab();
    if (choice == nullptr || tab == nullptr || services_.exports == nullptr) return;
    // Stored before the dialog opens, so the preset is remembered even if the user cancels the
    // export.
    if (services_.store_export_preset) services_.store_export_preset(export_preset_value(*choice));
    fs::path folder;
    if (auto from = document::package::document_folder(tab->path))
        folder = *from;
    else if (!services_.save_folders.empty())
        folder = services_.save_folders.front();
    std::string stem = fs::path(tab->name).stem().string();
    if (stem.empty()) stem = editor_text(EditorText::Untitled);
    const std::string suggested = stem + "." + std::string(container_extension(*choice));
    const uint32_t session = tab->session_id;
    std::weak_ptr<bool> alive = alive_;
    services_.dialogs->ask_save_path(
        folder, suggested,
        [this, alive, session, choice, in_to_out, burn_captions, notice](std::optional<fs::path> chosen) {
            if (!alive.lock() || !chosen) return;
            const tab::DocumentTab* tab = editor_.active_tab();
            // The export reads the active tab. If another one came to the front during the dialog
            // nothing is queued, otherwise the wrong project would be exported.
            if (tab == nullptr || tab->session_id != session) return;
            // The typed name is fitted to the preset's container, so the extension matches what is
            // written.
            services_.exports->queue_export(*tab, *choice, with_container_extension(*chosen, *choice), in_to_out,
                                            burn_captions, notice);
            tour_step("export");
        });
}

void EditorCore::queue_export(std::string_view id, fs::path output, bool in_to_out, bool burn_captions, bool notice,
                              ops::ExportReply reply) {
    const export_::presets::ExportChoice* choice = export_::presets::export_choice_by_id(id);
    const tab::DocumentTab* tab = editor_.active_tab();
    if (choice == nullptr || tab == nullptr || services_.exports == nullptr) return;
    // The path is used as given, unlike in export_with_preset, which fits the extension to the
    // container.
    services_.exports->queue_export(*tab, *choice, std::move(output), in_to_out, burn_captions, notice, std::move(reply));
}

void EditorCore::cancel_export(uint64_t number) {
    if (services_.exports) services_.exports->cancel(number);
}
// No guard: the queue opens also with no document, to follow exports of a closed tab.
void EditorCore::show_queue() {
    if (services_.open_queue_sheet)
        services_.open_queue_sheet();
    else
        ops::unanswered("show_queue");
}

// --- the timeline's listeners

// Before every paint of the area: its view follows its size, fits the zoom on a tab's first
// showing and keeps the lanes' scroll in range. A change asks for one more refresh.
void EditorCore::set_timeline_bounds(tab::AreaBounds bounds) {
    bool changed = editor_.timeline_bounds != bounds;
    editor_.timeline_bounds = bounds;
    tab::DocumentTab* tab = editor_.active_tab();
    const document::Sequence* sequence = timeline::active_sequence(editor_);
    if (tab && sequence) {
        // A copy and not a reference, since prepare_view changes the view in place and the old
        // values are needed for the comparison.
        const tab::TimelineView before = tab->view;
        timeline::prepare_view(tab->view, *sequence, view.workspace == ops::Workspace::Captions,
                               timeline::Rect{bounds.x, bounds.y, bounds.width, bounds.height});
        const tab::TimelineView& after = tab->view;
        changed = changed || before.start != after.start || before.zoom != after.zoom || before.width != after.width ||
                  before.vertical_scroll != after.vertical_scroll || before.fitted != after.fitted;
    }
    // Notifying without a change would ask for a paint on every paint and never come to rest.
    if (changed) notify();
}

// In and Out zoom about the playhead, so the place being worked on stays in view. Fit needs the
// sequence's length and gets none if there is no active sequence.
void EditorCore::zoom_timeline(ops::TimelineZoom zoom) {
    tab::DocumentTab* tab = editor_.active_tab();
    if (!tab) return;
    switch (zoom) {
        case ops::TimelineZoom::In: timeline::zoom_in(tab->view, tab->playhead); break;
        case ops::TimelineZoom::Out: timeline::zoom_out(tab->view, tab->playhead); break;
        case ops::TimelineZoom::Fit: {
            const document::Sequence* sequence = timeline::active_sequence(editor_);
            timeline::zoom_fit(tab->view, sequence ? std::optional(sequence->duration()) : std::nullopt);
            break;
        }
    }
    notify();
}

void EditorCore::set_target_track(uint64_t track, bool audio) {
    tab::DocumentTab* tab = editor_.active_tab();
    if (!tab) return;
    std::optional<uint64_t>& target = audio ? tab->audio_target : tab->video_target;
    // An unset target differs from every track, so the first choice is always stored. Choosing the
    // same track again causes no refresh.
    if (target == track) return;
    target = track;
    notify();
}

namespace {

// The track with the id in either list, and the list it is in.
std::pair<document::SharedList<document::Track>*, size_t> find_track(document::Sequence& sequence, uint64_t id) {
    for (auto* list : {&sequence.video_tracks, &sequence.audio_tracks})
        for (size_t i = 0; i < (*list)->size(); ++i)
            if ((**list)[i]->id == id) return {list, i};
    return {nullptr, 0};
}

}  // namespace

// Flips one switch of a track as an undoable step: 0 is muted, 1 is solo and 2 is locked, and
// larger values are ignored. The lock itself is not checked here, since a locked track could
// otherwise not be unlocked.
void EditorCore::toggle_track_flag(uint64_t track, uint8_t flag) {
    tab::DocumentTab* tab = editor_.active_tab();
    if (tab == nullptr || flag > 2) return;
    document::Document doc = tab->current_project();
    document::Sequence* sequence = commands::active_sequence_for_edit(doc);
    auto [list, index] = sequence ? find_track(*sequence, track) : std::pair<document::SharedList<document::Track>*, size_t>{};
    if (list == nullptr) {
        report_refusal(l10n::text(EditorText::NothingToChange));
        return;
    }
    // The copied document still shares its lists and tracks with the one in the history. Making
    // first the list and then the track writable keeps the flip out of the earlier step.
    document::Track& t = list->make_writable()[index].make_writable();
    // Indexed by the flag, so the order must match the choice of field below: muted, solo, locked.
    static constexpr EditorText kLabels[] = {EditorText::ShowOrHideTrack, EditorText::SoloTrack,
                                             EditorText::LockOrUnlockTrack};
    bool& value = flag == 0 ? t.muted : flag == 1 ? t.solo : t.locked;
    value = !value;
    commit_command(l10n::text(kLabels[flag]), std::move(doc), tab->selection);
}

void EditorCore::delete_track(uint64_t track) {
    tab::DocumentTab* tab = editor_.active_tab();
    if (tab == nullptr) return;
    document::Document doc = tab->current_project();
    document::Sequence* sequence = commands::active_sequence_for_edit(doc);
    auto [list, index] = sequence ? find_track(*sequence, track) : std::pair<document::SharedList<document::Track>*, size_t>{};
    // The last track of a kind cannot be deleted: with one video track and three audio tracks, the
    // video track is refused although four tracks exist.
    if (list == nullptr || (*list)->size() < 2) {
        report_refusal(l10n::text(EditorText::NothingToChange));
        return;
    }
    // A locked track promises that nothing changes it, and deleting it would.
    if ((**list)[index]->locked) {
        report_refusal(l10n::text(EditorText::TrackLocked));
        return;
    }
    // Made writable after the checks, so that a refused deletion copies nothing. The order of the
    // tracks is unchanged, so the index found earlier still fits.
    auto& tracks = list->make_writable();
    tracks.erase(tracks.begin() + static_cast<std::ptrdiff_t>(index));
    commit_command(l10n::text(EditorText::DeleteTrack), std::move(doc), tab->selection);
}

}  // namespace tavel_app::editor::core
