#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tavel_app/editor/core/dialogs.h"
#include "tavel_app/editor/core/journal_writer.h"
#include "tavel_app/editor/monitor/monitor.h"
#include "tavel_app/editor/ops/editor_ops.h"
#include "tavel_app/editor/tab/editor.h"

// The editor's operations over its tabs and monitor: opening, saving, closing and quitting with
// their prompts, playback, undo and the view bytes. No Qt: the window gives the dialogs, the
// executor and the notification.
namespace tavel_app::editor::core {

using document::time::Rational;
using history::Instant;

// The preferences these operations read, taken anew for each use.
struct EditorSettings {
    uint64_t recent_limit = 10;
    bool backup_on_save = false;
    uint64_t sequence_preset = 0;
    // The position of the export choice used last.
    uint64_t export_preset = 0;
};

// A document that a run which ended kept for recovery: its journal folder and record.
struct KeptDocument {
    std::filesystem::path journal;
    std::string name;
    std::optional<std::filesystem::path> original;
    // Deletes its files once this run has taken the work over.
    std::function<void()> discard;
};

// Runs at most once; dropping it abandons what waited for it (a tab close, a window close, a quit).
using Continuation = std::function<void()>;

struct CoreServices {
    Dialogs* dialogs = nullptr;
    monitor::Executor* executor = nullptr;
    // None while recovery is off: nothing is journaled.
    JournalWriter* journal = nullptr;
    class ExportQueue* exports = nullptr;
    std::function<EditorSettings()> settings;
    // recent.json; a failure is ignored.
    std::function<void(const std::vector<std::filesystem::path>&)> store_recent;
    // The folders a save dialog starts in when the tab has no file: Videos, then Documents.
    std::vector<std::filesystem::path> save_folders;
    std::function<Instant()> clock = history::Clock::now;
    std::function<void()> notify;
    // Ends the run loop once the quit is settled and the unsaved work kept.
    std::function<void()> end_run;
    // A window close that was waiting for the settling.
    std::function<void()> close_window;
};

// 0 FCPXML, 1 XML, 2 EDL, 3 OpenTimelineIO, 255 no timeline file.
uint8_t timeline_file_kind(const std::filesystem::path& path);
// The text after the last "." of the file name, lower-cased; empty without one.
std::string lower_extension_of(const std::filesystem::path& path);

// The save state beside the document's name in the title bar.
std::string save_state_text(const tab::DocumentTab& tab);

class EditorCore final : public ops::EditorOps {
  public:
    EditorCore(tab::Editor& editor, monitor::Monitor& monitor, CoreServices services,
               std::vector<std::filesystem::path> recent);
    EditorCore(const EditorCore&) = delete;
    EditorCore& operator=(const EditorCore&) = delete;
    ~EditorCore() override;

    ops::EditorRead read() const override;

    void switch_tab(size_t index) override;
    void close_tab_asking(size_t index) override;
    void close_active_tab() override;
    void new_project() override;
    void show_start_screen() override;
    void open_paths(const std::vector<std::filesystem::path>& paths) override;
    void prompt_open() override;
    void prompt_import_media() override;
    void open_demo() override;
    void save(bool save_as) override;
    void play_pause() override;
    void start_playback(double rate) override;
    void stop_playback() override;
    void set_playhead(Rational time) override;
    void step_frames(int64_t frames) override;
    void go_to_start() override;
    void go_to_end() override;
    void toggle_loop() override;
    void toggle_captions() override;
    void set_source_mode(bool source) override;
    void set_view_size(float width) override;
    void undo() override;
    void redo() override;
    void split_at_playhead() override;
    void set_basic_colour(uint64_t clip, std::string_view setting, double value) override;
    void set_effect_setting(uint64_t clip, size_t effect, std::string_view setting, double value) override;
    void add_imported_media(uint32_t session_id, std::vector<document::MediaItem> items, size_t paths,
                            bool append) override;
    void set_tool(ops::EditTool tool) override;
    void set_workspace(ops::Workspace workspace) override;
    void toggle_help() override;
    void toggle_safe_areas() override;
    void view_media(uint64_t media) override;
    void export_active() override;
    void cancel_export(uint64_t number) override;
    void show_queue() override;
    void set_timeline_bounds(tab::AreaBounds bounds) override;
    void timeline_mouse_down(const ops::TimelinePointer& pointer) override;
    void timeline_context_press(const ops::TimelinePointer& pointer) override;
    void timeline_wheel(const ops::TimelinePointer& pointer, float dx, float dy) override;
    void timeline_drag_move(const ops::TimelinePointer& pointer) override;
    void timeline_drag_end(const ops::TimelinePointer& pointer) override;
    void timeline_drop(uint64_t media, const std::string& name, const ops::TimelinePointer& pointer) override;
    void zoom_timeline(ops::TimelineZoom zoom) override;
    void set_target_track(uint64_t track, bool audio) override;
    void toggle_track_flag(uint64_t track, uint8_t flag) override;
    void delete_track(uint64_t track) override;
    void set_left_tab(uint8_t tab) override;
    void set_search_text(std::string text) override;
    void set_media_kind_filter(size_t segment) override;
    void clear_bin_filter() override;
    void select_bin(uint64_t bin) override;
    void add_bin() override;
    void find_missing_files() override;
    void add_title(const std::string& template_key) override;
    void add_generated_clip(const std::string& key) override;
    void add_transition(const document::TransitionKind& kind) override;
    void go_to_history_step(size_t index) override;
    void set_inspector_tab(uint8_t tab) override;
    void select_marker(uint64_t marker) override;
    void delete_marker(uint64_t marker) override;
    void apply_effect_to_selection(const std::string& effect) override;
    void set_clip_position(uint64_t clip, uint8_t axis, double value, Rational time) override;
    void toggle_position_keyframe(uint64_t clip, Rational time) override;
    void set_clip_setting_at(uint64_t clip, ops::ClipSetting setting, double value, Rational time) override;
    void toggle_setting_keyframe(uint64_t clip, ops::ClipSetting setting, Rational time) override;
    void apply_look(uint64_t clip, uint8_t look) override;
    void set_look_amount(uint64_t clip, double amount) override;

    // One path: an open project's tab, a project file, a timeline file or a media file.
    void open_path(const std::filesystem::path& path);
    void import_files(std::vector<std::filesystem::path> paths, bool append);
    void save_session(uint32_t session_id, bool save_as, Continuation continuation);
    void save_tab_to(uint32_t session_id, std::filesystem::path path, Continuation continuation);
    void ask_save_changes(uint32_t session_id, Continuation continuation);
    // Settles every unsaved tab, asking each at most once, then runs the continuation.
    void close_document(std::vector<uint32_t> asked, Continuation continuation);
    void remember_recent(const std::filesystem::path& path);
    // Asks whether to open the work kept by runs that ended unsaved (newest first); journal
    // folders only, the rest is left alone.
    void offer_kept_work(std::vector<KeptDocument> kept, std::string_view app_name);
    void restore_kept_work(KeptWorkAnswer answer, std::vector<KeptDocument> kept);
    // A tab built elsewhere (a restored journal): added, and journaled at once when unsaved.
    tab::DocumentTab& add_tab(tab::DocumentTab tab, uint8_t guide_template);

    // The window asks to close: true when it may close now; otherwise the settling starts and
    // closes it through close_window when it ends.
    bool window_should_close();
    // Settles the tabs, then keeps the unsaved work and ends the run.
    void quit();
    void finish_quit();
    // Every way the run ends: unsaved work is journaled, or the session goes when there is none.
    // Once per run.
    void keep_unsaved_for_recovery();
    bool quitting() const { return quitting_; }

    const std::vector<std::filesystem::path>& recent() const { return recent_; }
    // Empties the recent list and stores it so.
    void forget_recent();
    ops::ViewState view;

  private:
    struct PendingSave {
        std::filesystem::path path;
        Continuation continuation;
    };
    void notify();
    void toast(std::string message);
    void run_save(uint32_t session_id, std::filesystem::path path, Continuation continuation);
    void save_ended(uint32_t session_id);
    void close_tab_now(size_t index);
    void after_edit();
    std::optional<size_t> index_of(uint32_t session_id) const;

    tab::Editor& editor_;
    monitor::Monitor& monitor_;
    CoreServices services_;
    std::vector<std::filesystem::path> recent_;
    std::vector<uint32_t> saving_;
    // A save asked for while one of the same tab runs goes after it, the newer one last.
    std::map<uint32_t, PendingSave> pending_saves_;
    bool settling_ = false;
    bool quitting_ = false;
    bool kept_ = false;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace tavel_app::editor::core
