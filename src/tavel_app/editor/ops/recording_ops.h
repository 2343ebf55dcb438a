/*
 * Collects editor commands as text instead of carrying them out, so a view can be built against
 * EditorOps and then checked by what it asked for. Data goes two ways: a view pulls state through
 * read(), which hands back whatever sits in fields, and pushes commands through the other
 * overrides, which end up as lines in calls. A test fills fields first, builds the view, triggers
 * a control and then compares the lines from take(). Nothing links the two sides: a recorded
 * command does not change fields, so a test that wants the view to see a result must edit fields
 * itself and refresh the view.
 */
#pragma once

#include <string>
#include <vector>

#include "tavel_app/editor/ops/editor_ops.h"

namespace tavel_app::editor::ops {

// Stands in for the editor in view tests: every call is kept as one line ("switch_tab 1"), and the
// read view is whatever the test points it at.
class RecordingOps final : public EditorOps {
  public:
    // Lines stand in the order the calls were made, so a test can check sequence as well as
    // content. Building or refreshing a view may add lines of its own; calling take() just before
    // the action under test keeps those out of the comparison.
    std::vector<std::string> calls;
    // AudioPanel reaches through the editor and monitor pointers in here. It follows editor
    // without a null check, so that one must be set before the panel is built, while a null
    // monitor just means no loudness and no levels. What they point at has to outlive the view's
    // use of it.
    EditorRead fields;

    // Returns a copy and adds no line to calls, so views may read as often as they like without
    // disturbing a comparison. A change to fields is seen at the next read(), not in a copy a view
    // already holds.
    EditorRead read() const override { return fields; }

    // The override on these declarations ties them to EditorOps: if a signature changes there,
    // this class stops compiling rather than quietly missing the call. A new pure virtual there
    // makes this class abstract until it gets an override here too.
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
    void find_missing_files() override;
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
    // The setting name is a view of the caller's text, good for the length of the call. Whatever
    // is kept of it in calls is a std::string and so has its own copy.
    void set_basic_colour(uint64_t clip, std::string_view setting, double value) override;
    void set_effect_setting(uint64_t clip, uint64_t effect, std::string_view setting, double value) override;
    void add_imported_media(uint32_t session_id, std::vector<ImportOutcome> outcomes, bool place) override;
    void set_tool(EditTool tool) override;
    void set_workspace(Workspace workspace) override;
    void toggle_help() override;
    void toggle_safe_areas() override;
    void view_media(uint64_t media) override;
    void export_active() override;
    void export_with_preset(std::string_view choice, bool in_to_out, bool burn_captions, bool notice) override;
    // The output path and the reply are passed by value, so a caller can move them in and need not
    // keep its own alive.
    void queue_export(std::string_view choice, std::filesystem::path output, bool in_to_out, bool burn_captions,
                      bool notice, ExportReply reply) override;
    void cancel_export(uint64_t number) override;
    void show_queue() override;
    void set_timeline_bounds(tab::AreaBounds bounds) override;
    void timeline_mouse_down(const TimelinePointer& pointer) override;
    void timeline_context_press(const TimelinePointer& pointer) override;
    void timeline_wheel(const TimelinePointer& pointer, float dx, float dy) override;
    void timeline_drag_move(const TimelinePointer& pointer) override;
    void timeline_drag_end(const TimelinePointer& pointer) override;
    void timeline_drop(uint64_t media, const std::string& name, const TimelinePointer& pointer) override;
    void timeline_drop_hover(uint64_t media, const TimelinePointer& pointer) override;
    void timeline_drop_leave() override;
    void timeline_title_hover(const document::TitleSpec& title, const TimelinePointer& pointer) override;
    void timeline_title_drop(const document::TitleSpec& title, const TimelinePointer& pointer) override;
    void timeline_clip_drop_hover(const ClipDropItem& item, const TimelinePointer& pointer) override;
    void timeline_clip_drop(const ClipDropItem& item, const TimelinePointer& pointer) override;
    void zoom_timeline(TimelineZoom zoom) override;
    void set_target_track(uint64_t track, bool audio) override;
    // The flag is a plain number, not an enum. AudioPanel sends 0 from its mute button and 1 from
    // its solo button, so a click on solo for track 7 arrives as (7, 1).
    void toggle_track_flag(uint64_t track, uint8_t flag) override;
    void delete_track(uint64_t track) override;
    void cancel() override;
    void monitor_mouse_down(float x, float y) override;
    void paste_settings() override;
    void duplicate_selection() override;
    void nest_selection() override;
    void clip_action(ClipAction action) override;
    void place_media_item(uint64_t media, bool append) override;
    void reveal_media_file(uint64_t media) override;
    void remove_media_item(uint64_t media) override;
    void set_blend_mode(uint64_t clip, uint8_t mode) override;
    void set_speech_language(uint8_t position) override;
    void set_title_font(uint64_t clip, std::string_view family) override;
    void show_sequence(uint64_t sequence) override;
    void open_sequence_sheet(uint8_t mode) override;
    void close_clip_menu() override;
    void tour_step(std::string_view step) override;
    void end_guide() override;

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
    // AudioPanel sends false from its "match-loudness" button and true from "normalize". The two
    // differ in nothing but this argument, so a test has to look at it to tell them apart.
    void adjust_loudness(bool normalize) override;
    void export_timeline(std::string_view format) override;
    // AudioPanel's volume slider runs from -60 to 12 dB and its pan slider from -1 to 1. Those
    // limits belong to the sliders; the plain double here does not enforce them.
    void set_track_volume(uint64_t track, double db) override;
    void set_track_pan(uint64_t track, double pan) override;
    // The panel's slider offers 3 to 30 dB. When the panel reads a stored amount back it accepts 0
    // to 40, with 0 meaning that ducking is off.
    void set_track_ducking(uint64_t track, double db) override;
    // The role is the number of the segment picked in the panel, 0 to 4, which is also the numeric
    // value the panel reads from the track's role.
    void set_track_role(uint64_t track, uint8_t role) override;
    // The button is the treatment's place in AudioPanel's pill row, 0 to 4. The third pill, the
    // softer S one, arrives as 2.
    void toggle_track_sound_effect(uint64_t track, uint8_t button) override;
    void pick_tool(const std::vector<EditTool>& tools, size_t position) override;
    void click_tab(size_t index) override;
    void close_tab_control(size_t index) override;
    void pick_workspace(size_t index) override;
    void pick_monitor_view(size_t index) override;
    void scrub_source(double seconds) override;
    void end_monitor_drag() override;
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
    void set_clip_setting_at(uint64_t clip, ClipSetting setting, double value, Rational time) override;
    void toggle_setting_keyframe(uint64_t clip, ClipSetting setting, Rational time) override;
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
    // Commands without arguments are recorded as their bare name. The text is typed by hand next
    // to the method, so renaming one means changing both, along with any test that compares the
    // line.
    void start_timeline_import() override { calls.push_back("start_timeline_import"); }
    void export_frame() override { calls.push_back("export_frame"); }
    void detect_scenes() override { calls.push_back("detect_scenes"); }
    void add_caption() override { calls.push_back("add_caption"); }
    void clear_captions() override { calls.push_back("clear_captions"); }
    void start_caption_import() override { calls.push_back("start_caption_import"); }
    void start_caption_export() override { calls.push_back("start_caption_export"); }
    void set_clip_crop_edge(uint64_t clip, uint8_t edge, double value) override;
    void set_clip_fade(uint64_t clip, bool fade_out, double seconds) override;
    void set_clip_size(uint64_t clip, double scale) override;
    void add_slow_zoom(uint64_t clip) override;
    void toggle_clip_flip(uint64_t clip, bool vertical) override;
    void set_clip_reverse(uint64_t clip, bool reverse) override;
    void set_clip_mute(uint64_t clip, bool mute) override;
    void set_speed_preset(uint64_t clip, size_t option) override;
    void set_title_number(uint64_t clip, TitleNumber field, double value) override;
    void set_title_choice(uint64_t clip, TitleChoice field, uint8_t value) override;
    void set_title_colour(uint64_t clip, TitleColourRow row, const document::TitleSpec::Color& colour) override;
    void set_title_flag(uint64_t clip, TitleFlag flag, bool on) override;
    void set_title_text(uint64_t clip, std::string text) override;
    void set_title_length(uint64_t clip, double seconds) override;
    void monitor_drag_move(float x, float y, float view_width, float view_height) override;

    // The calls since the last take, which are forgotten.
    std::vector<std::string> take();
};

}  // namespace tavel_app::editor::ops
