#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "l10n/editor_text.h"
#include "tavel_app/audio/loudness/loudness.h"
#include "tavel_app/editor/commands/edit_error.h"
#include "tavel_app/editor/commands/id_counter.h"
#include "tavel_app/editor/commands/move_copy_paste.h"
#include "tavel_app/editor/commands/tool_edits.h"
#include "tavel_app/editor/commands/trim_mode.h"
#include "tavel_app/editor/core/demo.h"
#include "jobs/job_board.h"
#include "tavel_app/editor/core/dialogs.h"
#include "tavel_app/editor/core/job_waits.h"
#include "tavel_app/editor/core/journal_writer.h"
#include "tavel_app/editor/core/sequence_sheet.h"
#include "tavel_app/editor/monitor/monitor.h"
#include "tavel_app/editor/ops/editor_ops.h"
#include "tavel_app/editor/tab/editor.h"
#include "tavel_app/transcribe/transcribe.h"

// The editor's operations over its tabs and monitor: opening, saving, closing and quitting with
// their prompts, playback, undo and the view bytes. No Qt: the window gives the dialogs, the
// executor and the notification.
namespace tavel_app::editor::core {

using document::time::Rational;
using history::Instant;
using history::Selection;

// The preferences these operations read, taken anew for each use.
struct EditorSettings {
    uint64_t recent_limit = 10;
    bool backup_on_save = false;
    uint64_t sequence_preset = 0;
    // The position of the export choice used last.
    uint64_t export_preset = 0;
    bool advanced = false;
    bool snap = true;
    bool linked = true;
    bool ripple_speed = true;
    double transition_seconds = 1.0;
    // 0 detects the language; 1 to 12 name one.
    uint64_t speech_language = 0;
    // 0 quick, 1 better, 2 and above best.
    uint64_t speech_quality = 0;
    // A guided template installs its guide.
    bool show_guides = true;
    // The default transition: 0 cross dissolve, 1 dip to black, 2 dip to white, 3 wipe, 4 push.
    uint8_t transition = 0;
};

// What speech to text needs of the program: the editor's job board, the recogniser, and the
// on-device models as the app keeps them.
struct SpeechServices {
    jobs::JobBoard* board = nullptr;
    transcribe::TranscribeServices job;
    // The model and any it needs are installed.
    std::function<bool(std::string_view id)> model_installed;
    // The app's model offer in this window: one prompt per model however many ask; `ready` is
    // called once, when the download ended or the offer was declined, and never for a model that
    // cannot be offered.
    std::function<void(std::string_view id, std::function<void(bool ready)> ready)> offer_model;
    // True when the model had been removed as damaged and the user has now been told so.
    std::function<bool(std::string_view id)> report_removed_model;
    // "gpu" of the models folder's settings.json.
    std::function<bool()> gpu_allowed;
    // The catalogue has the model and this computer can run it; unset, every model can.
    std::function<bool(std::string_view id)> model_runs_here;
};

// The transcription running in this editor.
struct TranscriptionRun {
    uint64_t job_id = 0;
    std::string model_id;
    uint32_t session_id = 0;
    // The tab's document revision and the sequence in view when the job started.
    uint64_t revision = 0;
    uint64_t sequence_id = 0;
};

// The "Undo" offered after a deletion, as long as the tab it belongs to has not changed since.
struct UndoOffer {
    uint64_t change_count = 0;
    uint32_t session_id = 0;
    std::string message;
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
    // Remembers the export choice used last (its export_preset value) in the preferences.
    std::function<void(uint8_t)> store_export_preset;
    // The folders a file dialog starts in when nothing nearer is known: Videos, then home.
    std::vector<std::filesystem::path> save_folders;
    std::function<Instant()> clock = history::Clock::now;
    std::function<void()> notify;
    // Ends the run loop once the quit is settled and the unsaved work kept.
    std::function<void()> end_run;
    // A window close that was waiting for the settling.
    std::function<void()> close_window;
    // The guided tour hears that the user did one of its steps ("split", "delete", "import", ...).
    std::function<void(std::string_view)> tour_step;
    // Where a timeline export's dialog starts for a tab without a file; the temporary folder when
    // none is known.
    std::optional<std::filesystem::path> documents_folder;
    // Where a frame export's dialog starts for a tab without a file; the temporary folder when
    // none is known.
    std::optional<std::filesystem::path> pictures_folder;
    // The folder the demo project's "Demo" folder goes in: the data folder, else a private one.
    std::function<std::expected<std::filesystem::path, std::string>()> demo_base;
    DemoFixture demo_fixture;
    // Shows an existing file in the system's file manager.
    std::function<void(const std::filesystem::path&)> reveal_file;
    // Stores the speech-language choice in the preferences.
    std::function<void(uint8_t)> store_speech_language;
    // Opens the sequence sheet with its starting values.
    std::function<void(const SequenceSheetStart&)> open_sequence_sheet;
    // Opens the export sheet with its starting values.
    std::function<void(const ExportSheetStart&)> open_export_sheet;
    std::function<void(const SpeedSheetValues&)> open_speed_sheet;
    std::function<void()> open_queue_sheet;
    // Remembers the speed sheet's ripple choice in the preferences.
    std::function<void(bool)> store_ripple_speed;
    SpeechServices speech;
    // The snap and linked preferences stored.
    std::function<void(bool)> store_snap;
    std::function<void(bool)> store_linked;
};

// 0 FCPXML, 1 XML, 2 EDL, 3 OpenTimelineIO, 255 no timeline file.
uint8_t timeline_file_kind(const std::filesystem::path& path);
// The text after the last "." of the file name, lower-cased; empty without one.
std::string lower_extension_of(const std::filesystem::path& path);

// The save state beside the document's name in the title bar.
std::string save_state_text(const tab::DocumentTab& tab);

class MediaSync;

// The clip just before this one on its track when it ends exactly where this one starts: the clip
// whose end a roll at this clip's start moves. None for a first clip or after a gap.
std::optional<uint64_t> roll_partner(const document::Sequence& sequence, uint64_t clip_id);

// Removes from the list, in place and keeping its order, every element that occurs in ids.
void remove_ids(std::vector<uint64_t>& list, const std::vector<uint64_t>& ids);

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
    void start_task(uint8_t task) override;
    void new_sized_project(size_t preset) override;
    void open_custom_size() override;
    void forget_recent(const std::filesystem::path& path) override;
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
    void copy_selection() override;
    void paste() override;
    void set_basic_colour(uint64_t clip, std::string_view setting, double value) override;
    void set_effect_setting(uint64_t clip, uint64_t effect, std::string_view setting, double value) override;
    void add_imported_media(uint32_t session_id, std::vector<ops::ImportOutcome> outcomes, bool place) override;
    void find_missing_files() override;
    // After the mode switch: Simple mode goes back to Select.
    void mode_switched(bool advanced);
    void set_tool(ops::EditTool tool) override;
    void set_workspace(ops::Workspace workspace) override;
    void toggle_help() override;
    void toggle_safe_areas() override;
    void view_media(uint64_t media) override;
    void export_active() override;
    void export_with_preset(std::string_view choice, bool in_to_out, bool burn_captions, bool notice) override;
    void queue_export(std::string_view choice, std::filesystem::path output, bool in_to_out, bool burn_captions,
                      bool notice, ops::ExportReply reply) override;
    void cancel_export(uint64_t number) override;
    void show_queue() override;
    void set_timeline_bounds(tab::AreaBounds bounds) override;
    void timeline_mouse_down(const ops::TimelinePointer& pointer) override;
    void timeline_context_press(const ops::TimelinePointer& pointer) override;
    void timeline_wheel(const ops::TimelinePointer& pointer, float dx, float dy) override;
    void timeline_drag_move(const ops::TimelinePointer& pointer) override;
    void timeline_drag_end(const ops::TimelinePointer& pointer) override;
    void timeline_drop(uint64_t media, const std::string& name, const ops::TimelinePointer& pointer) override;
    void timeline_drop_hover(uint64_t media, const ops::TimelinePointer& pointer) override;
    void timeline_drop_leave() override;
    void timeline_title_hover(const document::TitleSpec& title, const ops::TimelinePointer& pointer) override;
    void timeline_title_drop(const document::TitleSpec& title, const ops::TimelinePointer& pointer) override;
    void timeline_clip_drop_hover(const ops::ClipDropItem& item, const ops::TimelinePointer& pointer) override;
    void timeline_clip_drop(const ops::ClipDropItem& item, const ops::TimelinePointer& pointer) override;
    void zoom_timeline(ops::TimelineZoom zoom) override;
    void set_target_track(uint64_t track, bool audio) override;
    void toggle_track_flag(uint64_t track, uint8_t flag) override;
    void delete_track(uint64_t track) override;
    void cancel() override;
    void monitor_mouse_down(float x, float y) override;
    void paste_settings() override;
    void duplicate_selection() override;
    void nest_selection() override;
    void clip_action(ops::ClipAction action) override;
    // The text the timecode field opens with: the playhead's frame as the sequence counts it;
    // none without a sequence.
    std::optional<std::string> timecode_field_text() const;
    void place_media_item(uint64_t media, bool append) override;
    void reveal_media_file(uint64_t media) override;
    void remove_media_item(uint64_t media) override;
    void set_blend_mode(uint64_t clip, uint8_t mode) override;
    void set_speech_language(uint8_t position) override;
    void set_title_font(uint64_t clip, std::string_view family) override;
    void show_sequence(uint64_t sequence) override;
    void open_sequence_sheet(uint8_t mode) override;
    // The sheet's confirm: settings of the active sequence, a new sequence in the active project, or
    // a new project (also a new sequence without a tab). A blank name is "Sequence 1".
    // The speed sheet over the first selected clip; a toast without one.
    void open_speed_sheet();
    // The sheet's Apply: remembers the ripple choice, then changes the clip's speed as one step.
    void apply_speed_sheet(const SpeedSheetValues& values);
    void confirm_sequence_sheet(std::string name, const document::VideoFormat& format, SequenceSheetMode mode);
    void close_clip_menu() override;
    void tour_step(std::string_view step) override;
    void end_guide() override;
    // Goes to a typed time ("1:20", "00:01:20:05") of the active sequence; false, with a toast,
    // for a text that is no time of it.
    bool go_to_typed_time(std::string_view text);

    void insert_or_overwrite(bool overwrite) override;
    void lift_or_extract(bool close_gap) override;
    void add_generated_clip(std::string_view kind) override;
    void add_title(const document::TitleSpec& title) override;
    void apply_effect(std::string_view effect, const std::vector<uint64_t>& clip_ids) override;
    void add_transition(document::TransitionKind kind) override;
    void split(bool all_tracks) override;
    void delete_selection(bool ripple) override;
    void mark_in_out(bool out) override;
    void add_new_track(bool audio) override;
    void import_timeline(const std::filesystem::path& path) override;
    void go_to_cut(bool forwards) override;
    void go_to_mark(bool out) override;
    void adjust_loudness(bool normalize) override;
    void export_timeline(std::string_view format) override;
    void set_track_volume(uint64_t track, double db) override;
    void set_track_pan(uint64_t track, double pan) override;
    void set_track_ducking(uint64_t track, double db) override;
    void set_track_role(uint64_t track, uint8_t role) override;
    void toggle_track_sound_effect(uint64_t track, uint8_t button) override;
    void pick_tool(const std::vector<ops::EditTool>& tools, size_t position) override;
    void click_tab(size_t index) override;
    void close_tab_control(size_t index) override;
    void pick_workspace(size_t index) override;
    void pick_monitor_view(size_t index) override;
    void scrub_source(double seconds) override;
    void end_monitor_drag() override;
    void start_timeline_import() override;
    void export_frame() override;
    void detect_scenes() override;
    void add_caption() override;
    void clear_captions() override;
    void start_caption_import() override;
    void start_caption_export() override;

    // The measured clips' gains, applied to the tab that was measured (made active first); nothing
    // when that tab has closed.
    void apply_loudness(uint32_t session_id, const std::vector<audio::loudness::ClipSoundLevel>& levels,
                        bool normalize);
    // The timeline writer's answer for the chosen path: its notes, or why nothing was written.
    void finish_timeline_export(const std::filesystem::path& path,
                                const std::expected<std::vector<std::string>, std::string>& written);
    // A caption file's captions, or the reader's error shown as it is, into the tab active now.
    void merge_imported_captions(std::expected<std::vector<document::Caption>, std::string> read);
    void finish_caption_export(const std::filesystem::path& path, const std::expected<void, std::string>& written);
    // The analysis's cut times for the clip of the tab with the session id, which becomes the
    // active one; dropped once that tab is closed.
    void cut_at_scene_changes(uint32_t session_id, std::vector<Rational> cuts, uint64_t clip_id);
    // Drops the undo offer, and its message, once the tab it belongs to changed or went.
    void expire_undo_offer();
    void close_gaps_left(const std::vector<document::time::TimeRange>& gaps);

    // The drag steps, each applied from the project at the press (see DragState::press_project)
    // and merged into the drag's one undo step. A refusal shows its message and changes nothing.
    bool apply_move_drag(const std::vector<uint64_t>& clip_ids, Rational offset, int32_t video_offset,
                         int32_t audio_offset);
    // The clip's edge and the same edge of the linked clips listed.
    void apply_edge_drag(uint64_t clip_id, uint8_t edge, Rational time, commands::TrimMode mode,
                         std::span<const uint64_t> linked = {});
    // The roll, slip and slide of the clip take the linked clips listed with them; where the
    // limits hold them back the user is told once a drag. Answers where the roll left the cut.
    void apply_slip_drag(uint64_t clip_id, Rational amount, std::span<const uint64_t> linked = {});
    void apply_slide_drag(uint64_t clip_id, Rational amount, std::span<const uint64_t> linked = {});
    std::optional<Rational> apply_roll_drag(uint64_t clip_id, Rational time, std::span<const uint64_t> linked = {});
    std::optional<Rational> commit_tool_edit(
        std::expected<commands::Edited<commands::ToolReach>, commands::EditError> edited, l10n::EditorText label);
    // The clicks of the razor and text tools, each one step of its own. The razor answers whether
    // the project changed.
    bool razor_click(uint64_t clip_id, Rational time, bool linked);
    void text_tool_click(Rational at, Rational duration);
    // A move drag of the clips, grabbed at the lane-space x; nothing when the grabbed clip is on no track.
    void begin_move_drag(uint64_t grabbed, std::vector<uint64_t> clip_ids, float x);
    // The transition whose marker lies within 11 pixels of the lane-space point.
    std::optional<uint64_t> transition_at(float x, float y);
    // The playhead onto the clip's start, or one frame before its end; the monitor shows the sequence.
    void playhead_to_edit(uint64_t clip_id, bool end_edge);
    // The clips the rectangle touches become the selection (added to it with Shift).
    void finish_marquee(const tab::DragState::Marquee& marquee, bool shift);
    void set_left_tab(uint8_t tab) override;
    void set_search_text(std::string text) override;
    void set_media_kind_filter(size_t segment) override;
    void clear_bin_filter() override;
    void select_bin(uint64_t bin) override;
    void add_bin() override;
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
    void copy_colour() override;
    void reset_colour() override;
    void load_lut() override;
    void clear_lut(uint64_t clip) override;
    void set_curve_point(uint64_t clip, size_t index, double x, double value) override;
    void set_effect_enabled(uint64_t clip, uint64_t effect, bool enabled) override;
    void move_effect_up(uint64_t clip, uint64_t effect) override;
    void remove_effect(uint64_t clip, uint64_t effect) override;
    void toggle_effect_keyframes(uint64_t clip, uint64_t effect, std::string_view setting) override;
    void set_transition_kind(uint64_t transition, document::TransitionKind kind) override;
    void set_transition_length(uint64_t transition, double seconds) override;
    void set_transition_direction(uint64_t transition, size_t direction) override;
    void delete_transition(uint64_t transition) override;
    // A click on the people cut-out once its model has arrived: the effect on the clips picked at the
    // click, with the monitors' sound mix built again.
    void apply_browser_effect(std::string_view effect, const std::vector<uint64_t>& clip_ids);
    // An effect of the browser on the clips, clicked or dropped; the cut-out once its model is here.
    void apply_effect_to(const std::string& effect, const std::vector<uint64_t>& clips);
    // The colour file's text, or why it cannot be used, for the clip picked when it was asked for.
    void apply_lut(const std::expected<std::string, std::string>& read, uint64_t clip);
    void set_clip_crop_edge(uint64_t clip, uint8_t edge, double value) override;
    void set_clip_fade(uint64_t clip, bool fade_out, double seconds) override;
    void set_clip_size(uint64_t clip, double scale) override;
    void add_slow_zoom(uint64_t clip) override;
    void toggle_clip_flip(uint64_t clip, bool vertical) override;
    void set_clip_reverse(uint64_t clip, bool reverse) override;
    void set_clip_mute(uint64_t clip, bool mute) override;
    void set_speed_preset(uint64_t clip, size_t option) override;
    void set_title_number(uint64_t clip, ops::TitleNumber field, double value) override;
    void set_title_choice(uint64_t clip, ops::TitleChoice field, uint8_t value) override;
    void set_title_colour(uint64_t clip, ops::TitleColourRow row, const document::TitleSpec::Color& colour) override;
    void set_title_flag(uint64_t clip, ops::TitleFlag flag, bool on) override;
    void set_title_text(uint64_t clip, std::string text) override;
    void set_title_length(uint64_t clip, double seconds) override;
    void monitor_drag_move(float x, float y, float view_width, float view_height) override;

    // One path: an open project's tab, a project file, a timeline file or a media file.
    void open_path(const std::filesystem::path& path);
    void import_files(std::vector<std::filesystem::path> paths, bool place);
    // The search's result for the tab with the session id, which becomes the active one; dropped
    // once the tab is closed.
    void apply_found_files(uint32_t session_id, std::vector<document::MediaItem> found);
    void finish_demo(std::expected<std::filesystem::path, std::string> built);
    void save_session(uint32_t session_id, bool save_as, Continuation continuation);
    void save_tab_to(uint32_t session_id, std::filesystem::path path, Continuation continuation);
    void ask_save_changes(uint32_t session_id, Continuation continuation);
    // Settles every unsaved tab, asking each at most once, then runs the continuation.
    void close_document(std::vector<uint32_t> asked, Continuation continuation);
    // The shell's callback once every unsaved tab is settled, after the step that settled the last
    // one; dropped when a question is cancelled.
    void settle_unsaved_then(Continuation callback);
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

    // tavel::Transcribe: nothing while one runs; the chosen speech model's download offered first
    // when it is missing.
    void transcribe();
    // The job on the editor's board with copies of the active tab's sequence and document.
    void start_transcription_job();
    void stop_transcription();
    // The job's result (none when it ended without one) for the tab with the session id.
    void finish_transcription_job(std::optional<transcribe::TranscriptionJobResult> result, uint32_t session_id);
    const std::optional<TranscriptionRun>& transcription_job() const { return transcription_job_; }
    // How far the running transcription got, 0 to 1, as its job last reported; none when none runs.
    std::optional<float> transcription_progress() const;
    // A click on a word of the transcript (with Shift: the range from the selection's first word);
    // the playhead goes to its start.
    void select_word(size_t index, bool shift);
    // Removes the selected words' time, with up to one second of the pause after them, from every
    // track, and the captions, markers and transcript follow.
    void cut_out_words();
    // Every caption replaced by ones grouped from the transcript.
    void captions_from_transcript();
    // The slider's size in the sequence's caption look; a drag is one step.
    void set_caption_size(double size);
    // The captions panel's steps, each on the captions of the sequence in view now: a caption the
    // panel showed that is gone since is left alone. True when a step was recorded.
    bool delete_caption(size_t caption);
    // The in-place edit's new text; the list stays in order of start, then end.
    bool commit_caption_edit(size_t caption, std::string text);
    // The box behind the captions, one step; the monitor draws its picture again in any case.
    void set_caption_box(bool boxed);
    // The music track's ducking switch: on stores 12 dB, off takes the setting away. The tour hears
    // "music" whatever came of it.
    void on_duck_click(uint64_t track, bool on);
    // The timeline picture job's answer for the tab of that session (none when it was closed): the
    // tab may start another job and keeps the (media, level) pairs that failed, from the editor's
    // present instant. The window redraws either way.
    void finish_preparation(uint32_t session_id, const std::vector<std::pair<uint64_t, int32_t>>& failures);

    // The transcription's end: waits off the UI thread for the job's result (none when the job
    // ended without one) and hands it, with the session id of the tab that started the job, to
    // `finish` on the UI thread while this editor lives; once it is gone the result is dropped.
    template <typename R>
    void await_transcription_job(std::shared_ptr<jobs::Job> job, jobs::ResultReceiver<R> result, uint32_t session_id,
                                 std::function<void(std::optional<R>, uint32_t)> finish) {
        waits_.await<R>(std::move(job), std::move(result),
                        [session_id, finish = std::move(finish)](std::optional<R> value) {
                            finish(std::move(value), session_id);
                        });
    }

    const std::vector<std::filesystem::path>& recent() const { return recent_; }
    // Empties the recent list and stores it so.
    void clear_recent();
    ops::ViewState view;
    std::optional<UndoOffer> undo_offer;
    // The selected words of the transcript of the sequence in view, first never after last.
    struct WordSelection {
        size_t first = 0;
        size_t last = 0;
        bool operator==(const WordSelection&) const = default;
    };
    std::optional<WordSelection> word_selection;
    MediaSync& media_sync() { return *media_sync_; }

    // The small handlers of the editor's commands.
    // Every clip of the active sequence, video tracks first.
    void select_all();
    void deselect();
    // Flips the preference, and for snapping tells the user what it now is.
    void toggle_snap();
    void toggle_linked();
    // Plays faster on each press in the same direction (1, 2, 4, 8 times), from where playback got
    // to; the first press the other way plays at normal speed.
    void shuttle(bool forwards);
    // A tool key: Select always; the others only in advanced mode, where in simple mode the Razor
    // key splits at the playhead instead.
    void tool_key(ops::EditTool tool);
    // The transition the preferences name at the nearest cut; an unknown value is a cross dissolve.
    void add_default_transition();
    // A dropped set of files: projects and timelines open, media are imported into the active
    // project (a new one when none is open) and placed when the drop point, in window pixels, lies
    // on the laid-out timeline, its edges included.
    void files_dropped(const std::vector<std::filesystem::path>& paths, float x, float y);

  private:
    struct PendingSave {
        std::filesystem::path path;
        Continuation continuation;
    };
    void notify();
    void toast(std::string message);
    // The snapshot's sequence in view written in the background in the format the path names.
    void write_timeline(document::Document snapshot, std::filesystem::path path);
    void write_frame(document::Document project, std::shared_ptr<media::cache::MediaCache> cache, Rational time,
                     std::filesystem::path target);
    void run_save(uint32_t session_id, std::filesystem::path path, Continuation continuation);
    void save_ended(uint32_t session_id);
    void close_tab_now(size_t index);
    void after_edit();
    // A refusal told the user: the log line, the toast and the refresh.
    void report_refusal(std::string_view message);
    // Records a command's edited copy as one step of the active tab and refreshes; a refused
    // recording is reported. True when the document changed.
    bool commit_command(std::string_view label, document::Document copy, Selection selection);
    // Records a drag's or a slider's copy into the step it merges with; the refresh only on a change.
    bool commit_merging(std::string_view label, document::Document copy);
    // A slider's change of one track of the active sequence, merged as commit_merging does; a gone
    // track is told.
    // The active sequence's captions changed by `change` and recorded as one "Caption" step;
    // nothing when the caption index is gone.
    bool change_captions(size_t caption, const std::function<void(std::vector<document::Caption>&)>& change);
    bool merge_track_change(uint64_t track, std::string_view label, const std::function<void(document::Track&)>& change);
    // One change of one clip of the active sequence, found in a copy of the current project, as
    // a step of its own (recorded) or merged with its quick neighbours. A gone clip or a locked
    // track is refused: logged, told and refreshed when recorded, only told when merged.
    bool edit_clip(uint64_t clip, std::string_view label, bool merged, const std::function<void(document::Clip&)>& change);
    // The title clip's settings changed by the writer and stored back, merged under the label;
    // nothing for a clip that is gone or no title unless `tell_gone`.
    void edit_title(uint64_t clip, std::string_view label, const std::function<void(document::TitleSpec&)>& write,
                    bool tell_gone = false);
    // A title clip on the free track above the first (a new "V" when none is free), selected.
    bool add_title_for(const document::TitleSpec& title, Rational start, Rational length,
                       std::optional<uint64_t> track = std::nullopt);
    // The project the drag in progress started from.
    const document::Document* press_project();
    std::optional<size_t> index_of(uint32_t session_id) const;
    // The tab holding the file, under whatever name the path gives it.
    std::optional<size_t> tab_of_file(const std::filesystem::path& path) const;
    // One change of a clip of the active sequence, recorded as one step or merged (a slider's), with
    // the playhead's offset into the clip; a gone clip or a locked track is refused first. The change
    // answers false when there is nothing to do, which records nothing; its refusal is reported.
    using ClipChange = std::function<std::expected<bool, commands::EditError>(document::Clip&, commands::IdCounter&,
                                                                               Rational)>;
    bool change_clip(uint64_t clip, std::string_view label, bool merging, const ClipChange& change);
    // A merged step's refusal is only a toast; a recorded one's is told in full. Answers false.
    bool refuse_edit(commands::EditError error, bool merging);
    bool change_transition(uint64_t transition, std::string_view label, bool merging,
                           const std::function<void(document::Transition&)>& change);

    tab::Editor& editor_;
    monitor::Monitor& monitor_;
    CoreServices services_;
    std::vector<std::filesystem::path> recent_;
    // Where the last import came from: the next Import Media starts there.
    std::optional<std::filesystem::path> last_import_folder_;
    // Where a file dialog starts: the first folder that exists of `nearer`, the folder of the
    // project used last and the save folders; the temporary folder when none does.
    std::filesystem::path dialog_folder(std::optional<std::filesystem::path> nearer) const;
    std::vector<uint32_t> saving_;
    // A save asked for while one of the same tab runs goes after it, the newer one last.
    std::map<uint32_t, PendingSave> pending_saves_;
    bool settling_ = false;
    bool quitting_ = false;
    bool kept_ = false;
    bool demo_building_ = false;
    // What the latest add_tab wrote to the tab's journal.
    JournalOutcome added_journal_ = JournalOutcome::NothingToDo;
    std::unique_ptr<MediaSync> media_sync_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    JobWaits waits_{services_.executor};
    std::optional<TranscriptionRun> transcription_job_;
};

}  // namespace tavel_app::editor::core
