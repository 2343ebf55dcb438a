#pragma once

#include <string>
#include <vector>

#include "tavel_app/editor/ops/editor_ops.h"

namespace tavel_app::editor::ops {

// Stands in for the editor in view tests: every call is kept as one line ("switch_tab 1"), and the
// read view is whatever the test points it at.
class RecordingOps final : public EditorOps {
  public:
    std::vector<std::string> calls;
    EditorRead fields;

    EditorRead read() const override { return fields; }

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
    void set_tool(EditTool tool) override;
    void set_workspace(Workspace workspace) override;
    void toggle_help() override;
    void toggle_safe_areas() override;
    void view_media(uint64_t media) override;
    void export_active() override;
    void cancel_export(uint64_t number) override;
    void show_queue() override;
    void set_timeline_bounds(tab::AreaBounds bounds) override;
    void timeline_mouse_down(const TimelinePointer& pointer) override;
    void timeline_context_press(const TimelinePointer& pointer) override;
    void timeline_wheel(const TimelinePointer& pointer, float dx, float dy) override;
    void timeline_drag_move(const TimelinePointer& pointer) override;
    void timeline_drag_end(const TimelinePointer& pointer) override;
    void timeline_drop(uint64_t media, const std::string& name, const TimelinePointer& pointer) override;
    void zoom_timeline(TimelineZoom zoom) override;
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
    void set_clip_setting_at(uint64_t clip, ClipSetting setting, double value, Rational time) override;
    void toggle_setting_keyframe(uint64_t clip, ClipSetting setting, Rational time) override;
    void apply_look(uint64_t clip, uint8_t look) override;
    void set_look_amount(uint64_t clip, double amount) override;

    // The calls since the last take, which are forgotten.
    std::vector<std::string> take();
};

}  // namespace tavel_app::editor::ops
