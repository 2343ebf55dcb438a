#include "tavel_app/editor/ops/recording_ops.h"

#include <fmt/format.h>

namespace tavel_app::editor::ops {

void RecordingOps::switch_tab(size_t index) { calls.push_back(fmt::format("switch_tab {}", index)); }
void RecordingOps::close_tab_asking(size_t index) { calls.push_back(fmt::format("close_tab_asking {}", index)); }
void RecordingOps::close_active_tab() { calls.push_back("close_active_tab"); }
void RecordingOps::new_project() { calls.push_back("new_project"); }
void RecordingOps::show_start_screen() { calls.push_back("show_start_screen"); }
void RecordingOps::open_paths(const std::vector<std::filesystem::path>& paths) {
    std::string line = "open_paths";
    for (const auto& p : paths) line += " " + p.string();
    calls.push_back(line);
}
void RecordingOps::prompt_open() { calls.push_back("prompt_open"); }
void RecordingOps::prompt_import_media() { calls.push_back("prompt_import_media"); }
void RecordingOps::open_demo() { calls.push_back("open_demo"); }
void RecordingOps::save(bool save_as) { calls.push_back(save_as ? "save_as" : "save"); }
void RecordingOps::play_pause() { calls.push_back("play_pause"); }
void RecordingOps::start_playback(double rate) { calls.push_back(fmt::format("start_playback {}", rate)); }
void RecordingOps::stop_playback() { calls.push_back("stop_playback"); }
void RecordingOps::set_playhead(Rational time) {
    calls.push_back(fmt::format("set_playhead {}/{}", time.numerator, time.denominator));
}
void RecordingOps::step_frames(int64_t frames) { calls.push_back(fmt::format("step_frames {}", frames)); }
void RecordingOps::go_to_start() { calls.push_back("go_to_start"); }
void RecordingOps::go_to_end() { calls.push_back("go_to_end"); }
void RecordingOps::toggle_loop() { calls.push_back("toggle_loop"); }
void RecordingOps::toggle_captions() { calls.push_back("toggle_captions"); }
void RecordingOps::set_source_mode(bool source) { calls.push_back(fmt::format("set_source_mode {}", source)); }
void RecordingOps::set_view_size(float width) { calls.push_back(fmt::format("set_view_size {}", width)); }
void RecordingOps::undo() { calls.push_back("undo"); }
void RecordingOps::redo() { calls.push_back("redo"); }
void RecordingOps::split_at_playhead() { calls.push_back("split_at_playhead"); }
void RecordingOps::set_basic_colour(uint64_t clip, std::string_view setting, double value) {
    calls.push_back(fmt::format("set_basic_colour {} {} {}", clip, setting, value));
}
void RecordingOps::set_effect_setting(uint64_t clip, size_t effect, std::string_view setting, double value) {
    calls.push_back(fmt::format("set_effect_setting {} {} {} {}", clip, effect, setting, value));
}
void RecordingOps::add_imported_media(uint32_t session_id, std::vector<document::MediaItem> items, size_t paths,
                                      bool append) {
    calls.push_back(fmt::format("add_imported_media {} {} {} {}", session_id, items.size(), paths, append));
}
void RecordingOps::set_tool(EditTool tool) { calls.push_back(fmt::format("set_tool {}", static_cast<int>(tool))); }
void RecordingOps::set_workspace(Workspace workspace) {
    calls.push_back(fmt::format("set_workspace {}", static_cast<int>(workspace)));
}
void RecordingOps::toggle_help() { calls.push_back("toggle_help"); }
void RecordingOps::toggle_safe_areas() { calls.push_back("toggle_safe_areas"); }
void RecordingOps::view_media(uint64_t media) { calls.push_back(fmt::format("view_media {}", media)); }
void RecordingOps::export_active() { calls.push_back("export_active"); }
void RecordingOps::cancel_export(uint64_t number) { calls.push_back(fmt::format("cancel_export {}", number)); }
void RecordingOps::show_queue() { calls.push_back("show_queue"); }

namespace {
std::string pointer_text(const TimelinePointer& p) {
    std::string mods;
    if (p.shift) mods += "S";
    if (p.control) mods += "C";
    if (p.alt) mods += "A";
    if (p.meta) mods += "M";
    return fmt::format("{} {}{}{}", p.x, p.y, mods.empty() ? "" : " ", mods);
}
}  // namespace

void RecordingOps::set_timeline_bounds(tab::AreaBounds b) {
    calls.push_back(fmt::format("set_timeline_bounds {} {} {} {}", b.x, b.y, b.width, b.height));
}
void RecordingOps::timeline_mouse_down(const TimelinePointer& p) {
    calls.push_back("timeline_mouse_down " + pointer_text(p));
}
void RecordingOps::timeline_context_press(const TimelinePointer& p) {
    calls.push_back("timeline_context_press " + pointer_text(p));
}
void RecordingOps::timeline_wheel(const TimelinePointer& p, float dx, float dy) {
    calls.push_back(fmt::format("timeline_wheel {} {} {}", pointer_text(p), dx, dy));
}
void RecordingOps::timeline_drag_move(const TimelinePointer& p) {
    calls.push_back("timeline_drag_move " + pointer_text(p));
}
void RecordingOps::timeline_drag_end(const TimelinePointer& p) {
    calls.push_back("timeline_drag_end " + pointer_text(p));
}
void RecordingOps::timeline_drop(uint64_t media, const std::string& name, const TimelinePointer& p) {
    calls.push_back(fmt::format("timeline_drop {} {} {}", media, name, pointer_text(p)));
}
void RecordingOps::zoom_timeline(TimelineZoom zoom) {
    calls.push_back(fmt::format("zoom_timeline {}", static_cast<int>(zoom)));
}

void RecordingOps::set_target_track(uint64_t track, bool audio) {
    calls.push_back(fmt::format("set_target_track {} {}", track, audio));
}
void RecordingOps::toggle_track_flag(uint64_t track, uint8_t flag) {
    calls.push_back(fmt::format("toggle_track_flag {} {}", track, flag));
}
void RecordingOps::delete_track(uint64_t track) { calls.push_back(fmt::format("delete_track {}", track)); }
void RecordingOps::set_left_tab(uint8_t tab) { calls.push_back(fmt::format("set_left_tab {}", tab)); }
void RecordingOps::set_search_text(std::string text) { calls.push_back("set_search_text " + text); }
void RecordingOps::set_media_kind_filter(size_t segment) {
    calls.push_back(fmt::format("set_media_kind_filter {}", segment));
}
void RecordingOps::clear_bin_filter() { calls.push_back("clear_bin_filter"); }
void RecordingOps::select_bin(uint64_t bin) { calls.push_back(fmt::format("select_bin {}", bin)); }
void RecordingOps::add_bin() { calls.push_back("add_bin"); }
void RecordingOps::find_missing_files() { calls.push_back("find_missing_files"); }
void RecordingOps::add_title(const std::string& template_key) { calls.push_back("add_title " + template_key); }
void RecordingOps::add_generated_clip(const std::string& key) { calls.push_back("add_generated_clip " + key); }
void RecordingOps::add_transition(const document::TransitionKind& kind) {
    calls.push_back(fmt::format("add_transition {}{}", static_cast<int>(kind.code), kind.other_name));
}
void RecordingOps::go_to_history_step(size_t index) { calls.push_back(fmt::format("go_to_history_step {}", index)); }
void RecordingOps::set_inspector_tab(uint8_t tab) { calls.push_back(fmt::format("set_inspector_tab {}", tab)); }
void RecordingOps::select_marker(uint64_t marker) { calls.push_back(fmt::format("select_marker {}", marker)); }
void RecordingOps::delete_marker(uint64_t marker) { calls.push_back(fmt::format("delete_marker {}", marker)); }
void RecordingOps::apply_effect_to_selection(const std::string& effect) {
    calls.push_back("apply_effect_to_selection " + effect);
}
void RecordingOps::set_clip_position(uint64_t clip, uint8_t axis, double value, Rational time) {
    calls.push_back(fmt::format("set_clip_position {} {} {} {}/{}", clip, axis, value, time.numerator, time.denominator));
}
void RecordingOps::toggle_position_keyframe(uint64_t clip, Rational time) {
    calls.push_back(fmt::format("toggle_position_keyframe {} {}/{}", clip, time.numerator, time.denominator));
}
void RecordingOps::set_clip_setting_at(uint64_t clip, ClipSetting setting, double value, Rational time) {
    calls.push_back(fmt::format("set_clip_setting_at {} {} {} {}/{}", clip, static_cast<int>(setting), value,
                                time.numerator, time.denominator));
}
void RecordingOps::toggle_setting_keyframe(uint64_t clip, ClipSetting setting, Rational time) {
    calls.push_back(fmt::format("toggle_setting_keyframe {} {} {}/{}", clip, static_cast<int>(setting),
                                time.numerator, time.denominator));
}
void RecordingOps::apply_look(uint64_t clip, uint8_t look) { calls.push_back(fmt::format("apply_look {} {}", clip, look)); }
void RecordingOps::set_look_amount(uint64_t clip, double amount) {
    calls.push_back(fmt::format("set_look_amount {} {}", clip, amount));
}

std::vector<std::string> RecordingOps::take() {
    std::vector<std::string> out;
    out.swap(calls);
    return out;
}

}  // namespace tavel_app::editor::ops
