/*
 * Turns each operation called on it into one line of text and carries nothing out, so that a test
 * can compare what a view asked for. A line is the operation's name followed by its arguments in
 * parameter order, parted by spaces, and is appended to the shared list `calls`. Arguments that
 * are bulky or cannot be printed are cut down to a count, a text or a number. The list keeps the
 * order of the calls until take() hands it over and empties it. The line format is therefore what
 * tests depend on: a changed word, order or separator here changes what they must expect.
 */
#include "tavel_app/editor/ops/recording_ops.h"

#include <fmt/format.h>

namespace tavel_app::editor::ops {

// The plain pattern for one argument: switch_tab(2) appends "switch_tab 2". The index is not
// checked against any tabs, so whatever the caller passed is what the test sees.
void RecordingOps::switch_tab(size_t index) { calls.push_back(fmt::format("switch_tab {}", index)); }
void RecordingOps::close_tab_asking(size_t index) { calls.push_back(fmt::format("close_tab_asking {}", index)); }
void RecordingOps::close_active_tab() { calls.push_back("close_active_tab"); }
void RecordingOps::new_project() { calls.push_back("new_project"); }
void RecordingOps::show_start_screen() { calls.push_back("show_start_screen"); }
// fmt prints a uint8_t as a number and not as a character, so task 3 reads "start_task 3" without
// a cast. The other uint8_t arguments below rely on the same.
void RecordingOps::start_task(uint8_t task) { calls.push_back(fmt::format("start_task {}", task)); }
void RecordingOps::new_sized_project(size_t preset) { calls.push_back(fmt::format("new_sized_project {}", preset)); }
void RecordingOps::open_custom_size() { calls.push_back("open_custom_size"); }
void RecordingOps::forget_recent(const std::filesystem::path& path) { calls.push_back("forget_recent " + path.string()); }
void RecordingOps::open_paths(const std::vector<std::filesystem::path>& paths) {
    // Built by hand because the number of paths varies. Each path brings its own leading space, so
    // an empty list gives just "open_paths" with no trailing space, and two files give "open_paths
    // a.mov b.mov". Paths are not quoted.
    std::string line = "open_paths";
    for (const auto& p : paths) {
        line += ' ';
        line += p.string();
    }
    calls.push_back(line);
}
void RecordingOps::prompt_open() { calls.push_back("prompt_open"); }
void RecordingOps::prompt_import_media() { calls.push_back("prompt_import_media"); }
void RecordingOps::open_demo() { calls.push_back("open_demo"); }
// The flag chooses the recorded name instead of following it: save(true) reads "save_as" and
// save(false) reads "save". A test must not look for "save true".
void RecordingOps::save(bool save_as) { calls.push_back(save_as ? "save_as" : "save"); }
void RecordingOps::find_missing_files() { calls.push_back("find_missing_files"); }
void RecordingOps::play_pause() { calls.push_back("play_pause"); }
void RecordingOps::start_playback(double rate) { calls.push_back(fmt::format("start_playback {}", rate)); }
void RecordingOps::stop_playback() { calls.push_back("stop_playback"); }
void RecordingOps::set_playhead(Rational time) {
    // The time is written as its stored fraction and not as a decimal, so 1001/30000 stays exact
    // and can be compared as text. The fraction is not reduced here.
    calls.push_back(fmt::format("set_playhead {}/{}", time.numerator, time.denominator));
}
// The count is signed, and a step backwards keeps its sign: step_frames(-1) gives "step_frames
// -1".
void RecordingOps::step_frames(int64_t frames) { calls.push_back(fmt::format("step_frames {}", frames)); }
void RecordingOps::go_to_start() { calls.push_back("go_to_start"); }
void RecordingOps::go_to_end() { calls.push_back("go_to_end"); }
void RecordingOps::toggle_loop() { calls.push_back("toggle_loop"); }
void RecordingOps::toggle_captions() { calls.push_back("toggle_captions"); }
// fmt writes a bool as a word, so the source view reads "set_source_mode true" and the program
// "set_source_mode false". The other flags passed straight to the format come out the same way.
void RecordingOps::set_source_mode(bool source) { calls.push_back(fmt::format("set_source_mode {}", source)); }
void RecordingOps::set_view_size(float width) { calls.push_back(fmt::format("set_view_size {}", width)); }
void RecordingOps::undo() { calls.push_back("undo"); }
void RecordingOps::redo() { calls.push_back("redo"); }
void RecordingOps::split_at_playhead() { calls.push_back("split_at_playhead"); }
void RecordingOps::copy_selection() { calls.push_back("copy_selection"); }
void RecordingOps::paste() { calls.push_back("paste"); }
void RecordingOps::set_basic_colour(uint64_t clip, std::string_view setting, double value) {
    calls.push_back(fmt::format("set_basic_colour {} {} {}", clip, setting, value));
}
void RecordingOps::set_effect_setting(uint64_t clip, uint64_t effect, std::string_view setting, double value) {
    // Clip before effect, as in the parameters. Both are bare numbers, so only their place tells
    // them apart: clip 5, effect 9, setting "amount" at 0.5 gives "set_effect_setting 5 9 amount
    // 0.5".
    calls.push_back(fmt::format("set_effect_setting {} {} {} {}", clip, effect, setting, value));
}
void RecordingOps::add_imported_media(uint32_t session_id, std::vector<ImportOutcome> outcomes, bool place) {
    // Only the number of outcomes is kept, failed files included: session 4 with two items and one
    // failure, to be placed, gives "add_imported_media 4 3 true". The items and the reasons are
    // dropped when the call returns.
    calls.push_back(fmt::format("add_imported_media {} {} {}", session_id, outcomes.size(), place));
}
// A scoped enum has no fmt formatter of its own, hence the cast to int. The number is the
// enumerator's position, so Razor reads "set_tool 6", and inserting or moving an enumerator
// changes the recorded lines.
void RecordingOps::set_tool(EditTool tool) { calls.push_back(fmt::format("set_tool {}", static_cast<int>(tool))); }
void RecordingOps::set_workspace(Workspace workspace) {
    calls.push_back(fmt::format("set_workspace {}", static_cast<int>(workspace)));
}
void RecordingOps::toggle_help() { calls.push_back("toggle_help"); }
void RecordingOps::toggle_safe_areas() { calls.push_back("toggle_safe_areas"); }
void RecordingOps::view_media(uint64_t media) { calls.push_back(fmt::format("view_media {}", media)); }
void RecordingOps::export_active() { calls.push_back("export_active"); }
void RecordingOps::export_with_preset(std::string_view choice, bool in_to_out, bool burn_captions, bool notice) {
    // Three flags in a row are told apart only by their order: in to out, burn captions, notice.
    // For example, "true false true" is a marked range without burnt captions, added with a
    // notice.
    calls.push_back(fmt::format("export_with_preset {} {} {} {}", choice, in_to_out, burn_captions, notice));
}
// The reply parameter is left unnamed because it is neither stored nor called. Code that waits for
// the export's end gets no answer from this class, and the line does not show whether a reply was
// given.
void RecordingOps::queue_export(std::string_view choice, std::filesystem::path output, bool in_to_out,
                                bool burn_captions, bool notice, ExportReply) {
    calls.push_back(fmt::format("queue_export {} {} {} {} {}", choice, output.string(), in_to_out, burn_captions, notice));
}
void RecordingOps::cancel_export(uint64_t number) { calls.push_back(fmt::format("cancel_export {}", number)); }
void RecordingOps::show_queue() { calls.push_back("show_queue"); }

namespace {
std::string pointer_text(const TimelinePointer& p) {
    std::string mods;
    // The letters are added in the fixed order S, C, A, M, so one combination of keys has just one
    // spelling: control with shift is "SC", never "CS".
    if (p.shift) mods += "S";
    if (p.control) mods += "C";
    if (p.alt) mods += "A";
    if (p.meta) mods += "M";
    // A single click is the default and is left out. to_string is needed because appending the
    // uint8_t itself would add the character with that code and not its digit.
    if (p.clicks > 1) mods += std::to_string(p.clicks);
    // The separating space depends on the modifiers, so that a plain event does not end in a space
    // that an expected line would have to repeat.
    return fmt::format("{} {}{}{}", p.x, p.y, mods.empty() ? "" : " ", mods);
}
}  // namespace

void RecordingOps::set_timeline_bounds(tab::AreaBounds b) {
    // The last two numbers are width and height, not the right and bottom edges.
    calls.push_back(fmt::format("set_timeline_bounds {} {} {} {}", b.x, b.y, b.width, b.height));
}
void RecordingOps::timeline_mouse_down(const TimelinePointer& p) {
    calls.push_back("timeline_mouse_down " + pointer_text(p));
}
void RecordingOps::timeline_context_press(const TimelinePointer& p) {
    calls.push_back("timeline_context_press " + pointer_text(p));
}
void RecordingOps::timeline_wheel(const TimelinePointer& p, float dx, float dy) {
    // The deltas come after the pointer text, whose length varies: with control held the line is
    // "timeline_wheel 10.5 20.5 C 0.5 -30.5", and without it the "C" is gone. The deltas are
    // therefore the last two words in either case.
    calls.push_back(fmt::format("timeline_wheel {} {} {}", pointer_text(p), dx, dy));
}
void RecordingOps::timeline_drag_move(const TimelinePointer& p) {
    calls.push_back("timeline_drag_move " + pointer_text(p));
}
void RecordingOps::timeline_drag_end(const TimelinePointer& p) {
    calls.push_back("timeline_drag_end " + pointer_text(p));
}
void RecordingOps::timeline_drop(uint64_t media, const std::string& name, const TimelinePointer& p) {
    // The name stands between the media number and the position: "timeline_drop 7 beach.mov 10.5
    // 20.5". The hover line has no such word, because a hover is not given the name.
    calls.push_back(fmt::format("timeline_drop {} {} {}", media, name, pointer_text(p)));
}
void RecordingOps::timeline_drop_hover(uint64_t media, const TimelinePointer& p) {
    calls.push_back(fmt::format("timeline_drop_hover {} {}", media, pointer_text(p)));
}
void RecordingOps::timeline_drop_leave() { calls.push_back("timeline_drop_leave"); }
void RecordingOps::timeline_title_hover(const document::TitleSpec& title, const TimelinePointer& p) {
    // A title is represented by its text alone. Cards that differ only in font, colour or motion
    // give the same line, so a test of those needs another way to see them.
    calls.push_back(fmt::format("timeline_title_hover {} {}", title.text, pointer_text(p)));
}
void RecordingOps::timeline_title_drop(const document::TitleSpec& title, const TimelinePointer& p) {
    calls.push_back(fmt::format("timeline_title_drop {} {}", title.text, pointer_text(p)));
}
void RecordingOps::timeline_clip_drop_hover(const ClipDropItem& item, const TimelinePointer& p) {
    // Effect and look are joined without a space, and the item's kind is not written. An effect
    // "blur" with the look left at 0 reads "blur0", while look 3 with no effect id reads "3". The
    // drop line below is formed the same way.
    calls.push_back(fmt::format("timeline_clip_drop_hover {}{} {}", item.effect, item.look, pointer_text(p)));
}
void RecordingOps::timeline_clip_drop(const ClipDropItem& item, const TimelinePointer& p) {
    calls.push_back(fmt::format("timeline_clip_drop {}{} {}", item.effect, item.look, pointer_text(p)));
}
void RecordingOps::zoom_timeline(TimelineZoom zoom) {
    calls.push_back(fmt::format("zoom_timeline {}", static_cast<int>(zoom)));
}

void RecordingOps::set_target_track(uint64_t track, bool audio) {
    calls.push_back(fmt::format("set_target_track {} {}", track, audio));
}
void RecordingOps::toggle_track_flag(uint64_t track, uint8_t flag) {
    // The flag is recorded as its number without a range check: solo on track 4 is
    // "toggle_track_flag 4 1".
    calls.push_back(fmt::format("toggle_track_flag {} {}", track, flag));
}
void RecordingOps::delete_track(uint64_t track) { calls.push_back(fmt::format("delete_track {}", track)); }
void RecordingOps::cancel() { calls.push_back("cancel"); }
void RecordingOps::paste_settings() { calls.push_back("paste_settings"); }
void RecordingOps::duplicate_selection() { calls.push_back("duplicate_selection"); }
void RecordingOps::nest_selection() { calls.push_back("nest_selection"); }
// The position in ClipAction again: ClearInOut is 0, AddMarker is 2 and FreezeFrame is 8.
void RecordingOps::clip_action(ClipAction action) { calls.push_back(fmt::format("clip_action {}", static_cast<int>(action))); }
void RecordingOps::monitor_mouse_down(float x, float y) { calls.push_back(fmt::format("monitor_mouse_down {} {}", x, y)); }
// A tab outside the valid range is recorded like any other, although the interface has it ignored.
// A line such as "set_left_tab 9" shows that the view asked, not that a tab would change.
void RecordingOps::set_left_tab(uint8_t tab) { calls.push_back(fmt::format("set_left_tab {}", tab)); }
// The text follows as it stands, spaces included. Clearing the search still gives a line, which
// then ends in the space after the name.
void RecordingOps::set_search_text(std::string text) { calls.push_back("set_search_text " + text); }
void RecordingOps::set_media_kind_filter(size_t segment) {
    calls.push_back(fmt::format("set_media_kind_filter {}", segment));
}
void RecordingOps::clear_bin_filter() { calls.push_back("clear_bin_filter"); }
void RecordingOps::select_bin(uint64_t bin) { calls.push_back(fmt::format("select_bin {}", bin)); }
void RecordingOps::add_bin() { calls.push_back("add_bin"); }
void RecordingOps::go_to_history_step(size_t index) { calls.push_back(fmt::format("go_to_history_step {}", index)); }
void RecordingOps::set_inspector_tab(uint8_t tab) { calls.push_back(fmt::format("set_inspector_tab {}", tab)); }
void RecordingOps::select_marker(uint64_t marker) { calls.push_back(fmt::format("select_marker {}", marker)); }
void RecordingOps::delete_marker(uint64_t marker) { calls.push_back(fmt::format("delete_marker {}", marker)); }
void RecordingOps::apply_effect_to_selection(const std::string& effect) {
    calls.push_back("apply_effect_to_selection " + effect);
}
void RecordingOps::set_clip_position(uint64_t clip, uint8_t axis, double value, Rational time) {
    // Axis and value come before the time, which is the last word as a fraction: clip 5 moved
    // along axis 0 to 12.5 at half a second gives "set_clip_position 5 0 12.5 1/2".
    calls.push_back(fmt::format("set_clip_position {} {} {} {}/{}", clip, axis, value, time.numerator, time.denominator));
}
void RecordingOps::toggle_position_keyframe(uint64_t clip, Rational time) {
    calls.push_back(fmt::format("toggle_position_keyframe {} {}/{}", clip, time.numerator, time.denominator));
}
void RecordingOps::set_clip_setting_at(uint64_t clip, ClipSetting setting, double value, Rational time) {
    // The setting is written as its position in ClipSetting, so opacity 80.5 on clip 5 at half a
    // second reads "set_clip_setting_at 5 2 80.5 1/2".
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
void RecordingOps::copy_colour() { calls.push_back("copy_colour"); }
void RecordingOps::reset_colour() { calls.push_back("reset_colour"); }
void RecordingOps::load_lut() { calls.push_back("load_lut"); }
void RecordingOps::clear_lut(uint64_t clip) { calls.push_back(fmt::format("clear_lut {}", clip)); }
void RecordingOps::set_curve_point(uint64_t clip, size_t index, double x, double value) {
    // The point's index comes before its x and value: the middle point of clip 5 at 0.5, raised by
    // 12.5, gives "set_curve_point 5 1 0.5 12.5". The value is not divided by 100 here.
    calls.push_back(fmt::format("set_curve_point {} {} {} {}", clip, index, x, value));
}
void RecordingOps::set_effect_enabled(uint64_t clip, uint64_t effect, bool enabled) {
    calls.push_back(fmt::format("set_effect_enabled {} {} {}", clip, effect, enabled));
}
void RecordingOps::move_effect_up(uint64_t clip, uint64_t effect) {
    calls.push_back(fmt::format("move_effect_up {} {}", clip, effect));
}
void RecordingOps::remove_effect(uint64_t clip, uint64_t effect) {
    calls.push_back(fmt::format("remove_effect {} {}", clip, effect));
}
void RecordingOps::toggle_effect_keyframes(uint64_t clip, uint64_t effect, std::string_view setting) {
    calls.push_back(fmt::format("toggle_effect_keyframes {} {} {}", clip, effect, setting));
}
void RecordingOps::set_transition_kind(uint64_t transition, document::TransitionKind kind) {
    // A transition kind is not cast itself; its `code` member is. Only that code reaches the line,
    // here and in add_transition, so kinds with equal codes read alike.
    calls.push_back(fmt::format("set_transition_kind {} {}", transition, static_cast<int>(kind.code)));
}
void RecordingOps::set_transition_length(uint64_t transition, double seconds) {
    calls.push_back(fmt::format("set_transition_length {} {}", transition, seconds));
}
void RecordingOps::set_transition_direction(uint64_t transition, size_t direction) {
    calls.push_back(fmt::format("set_transition_direction {} {}", transition, direction));
}
void RecordingOps::delete_transition(uint64_t transition) {
    calls.push_back(fmt::format("delete_transition {}", transition));
}

// The name covers both commands and the flag tells which: true is overwrite, false is insert.
// lift_or_extract works alike, with true for the extract that closes the gap.
void RecordingOps::insert_or_overwrite(bool overwrite) { calls.push_back(fmt::format("insert_or_overwrite {}", overwrite)); }
void RecordingOps::lift_or_extract(bool close_gap) { calls.push_back(fmt::format("lift_or_extract {}", close_gap)); }
void RecordingOps::add_generated_clip(std::string_view kind) { calls.push_back(fmt::format("add_generated_clip {}", kind)); }
void RecordingOps::add_title(const document::TitleSpec& title) { calls.push_back("add_title " + title.text); }
void RecordingOps::apply_effect(std::string_view effect, const std::vector<uint64_t>& clip_ids) {
    // The clips are counted, not listed: an effect "blur" for three clips reads "apply_effect blur
    // on 3". An empty list is still recorded, as "on 0".
    calls.push_back(fmt::format("apply_effect {} on {}", effect, clip_ids.size()));
}
void RecordingOps::add_transition(document::TransitionKind kind) {
    calls.push_back(fmt::format("add_transition {}", static_cast<int>(kind.code)));
}
void RecordingOps::split(bool all_tracks) { calls.push_back(fmt::format("split {}", all_tracks)); }
void RecordingOps::delete_selection(bool ripple) { calls.push_back(fmt::format("delete_selection {}", ripple)); }
void RecordingOps::mark_in_out(bool out) { calls.push_back(fmt::format("mark_in_out {}", out)); }
void RecordingOps::add_new_track(bool audio) { calls.push_back(fmt::format("add_new_track {}", audio)); }
void RecordingOps::import_timeline(const std::filesystem::path& path) { calls.push_back("import_timeline " + path.string()); }
void RecordingOps::go_to_cut(bool forwards) { calls.push_back(fmt::format("go_to_cut {}", forwards)); }
void RecordingOps::go_to_mark(bool out) { calls.push_back(fmt::format("go_to_mark {}", out)); }
void RecordingOps::adjust_loudness(bool normalize) { calls.push_back(fmt::format("adjust_loudness {}", normalize)); }
void RecordingOps::export_timeline(std::string_view format) { calls.push_back(fmt::format("export_timeline {}", format)); }
void RecordingOps::set_track_volume(uint64_t track, double db) { calls.push_back(fmt::format("set_track_volume {} {}", track, db)); }
void RecordingOps::set_track_pan(uint64_t track, double pan) { calls.push_back(fmt::format("set_track_pan {} {}", track, pan)); }
void RecordingOps::set_track_ducking(uint64_t track, double db) {
    calls.push_back(fmt::format("set_track_ducking {} {}", track, db));
}
void RecordingOps::set_track_role(uint64_t track, uint8_t role) { calls.push_back(fmt::format("set_track_role {} {}", track, role)); }
void RecordingOps::toggle_track_sound_effect(uint64_t track, uint8_t button) {
    calls.push_back(fmt::format("toggle_track_sound_effect {} {}", track, button));
}
void RecordingOps::pick_tool(const std::vector<EditTool>& tools, size_t position) {
    // The position and the size of the list are written, and the list is never indexed. A position
    // past its end or an empty list is therefore harmless here, and the chosen tool does not show:
    // the third of four reads "pick_tool 2 of 4".
    calls.push_back(fmt::format("pick_tool {} of {}", position, tools.size()));
}
// A click is recorded as the click alone. It does not lead on to a switch_tab line, since no
// method here calls another operation.
void RecordingOps::click_tab(size_t index) { calls.push_back(fmt::format("click_tab {}", index)); }
void RecordingOps::close_tab_control(size_t index) { calls.push_back(fmt::format("close_tab_control {}", index)); }
void RecordingOps::pick_workspace(size_t index) { calls.push_back(fmt::format("pick_workspace {}", index)); }
void RecordingOps::pick_monitor_view(size_t index) { calls.push_back(fmt::format("pick_monitor_view {}", index)); }
void RecordingOps::scrub_source(double seconds) { calls.push_back(fmt::format("scrub_source {}", seconds)); }
void RecordingOps::end_monitor_drag() { calls.push_back("end_monitor_drag"); }
void RecordingOps::place_media_item(uint64_t media, bool append) {
    // True stands for appending after the last clips, false for overwriting at the playhead.
    calls.push_back(fmt::format("place_media_item {} {}", media, append));
}
void RecordingOps::reveal_media_file(uint64_t media) { calls.push_back(fmt::format("reveal_media_file {}", media)); }
void RecordingOps::remove_media_item(uint64_t media) { calls.push_back(fmt::format("remove_media_item {}", media)); }
void RecordingOps::set_blend_mode(uint64_t clip, uint8_t mode) {
    calls.push_back(fmt::format("set_blend_mode {} {}", clip, mode));
}
void RecordingOps::set_speech_language(uint8_t position) {
    calls.push_back(fmt::format("set_speech_language {}", position));
}
void RecordingOps::set_title_font(uint64_t clip, std::string_view family) {
    calls.push_back(fmt::format("set_title_font {} {}", clip, family));
}
void RecordingOps::show_sequence(uint64_t sequence) { calls.push_back(fmt::format("show_sequence {}", sequence)); }
void RecordingOps::open_sequence_sheet(uint8_t mode) {
    calls.push_back(fmt::format("open_sequence_sheet {}", mode));
}
void RecordingOps::close_clip_menu() { calls.push_back("close_clip_menu"); }
void RecordingOps::tour_step(std::string_view step) { calls.push_back(fmt::format("tour_step {}", step)); }
void RecordingOps::end_guide() { calls.push_back("end_guide"); }

// Hands over the lines gathered since the last take, oldest first. Calling it between two steps of
// a test keeps the second step's lines apart from the first's.
std::vector<std::string> RecordingOps::take() {
    std::vector<std::string> out;
    // Swapping with an empty list moves the lines out without copying the strings and leaves
    // `calls` empty in the same step. A second take with no operation between returns an empty
    // list.
    out.swap(calls);
    return out;
}

void RecordingOps::set_clip_crop_edge(uint64_t clip, uint8_t edge, double value) {
    calls.push_back(fmt::format("set_clip_crop_edge {} {} {}", clip, edge, value));
}
void RecordingOps::set_clip_fade(uint64_t clip, bool fade_out, double seconds) {
    // The flag is written as a word: a fade out of 0.5 seconds on clip 5 reads "set_clip_fade 5
    // out 0.5".
    calls.push_back(fmt::format("set_clip_fade {} {} {}", clip, fade_out ? "out" : "in", seconds));
}
void RecordingOps::set_clip_size(uint64_t clip, double scale) { calls.push_back(fmt::format("set_clip_size {} {}", clip, scale)); }
void RecordingOps::add_slow_zoom(uint64_t clip) { calls.push_back(fmt::format("add_slow_zoom {}", clip)); }
void RecordingOps::toggle_clip_flip(uint64_t clip, bool vertical) {
    // "v" stands for a vertical flip and "h" for a horizontal one, in place of true and false.
    calls.push_back(fmt::format("toggle_clip_flip {} {}", clip, vertical ? "v" : "h"));
}
void RecordingOps::set_clip_reverse(uint64_t clip, bool reverse) {
    calls.push_back(fmt::format("set_clip_reverse {} {}", clip, reverse));
}
void RecordingOps::set_clip_mute(uint64_t clip, bool mute) { calls.push_back(fmt::format("set_clip_mute {} {}", clip, mute)); }
void RecordingOps::set_speed_preset(uint64_t clip, size_t option) {
    calls.push_back(fmt::format("set_speed_preset {} {}", clip, option));
}
void RecordingOps::set_title_number(uint64_t clip, TitleNumber field, double value) {
    // The field is its position in TitleNumber, and the value stays in the slider's own unit: a
    // motion of 0.5 seconds on clip 5 reads "set_title_number 5 4 0.5".
    calls.push_back(fmt::format("set_title_number {} {} {}", clip, static_cast<int>(field), value));
}
void RecordingOps::set_title_choice(uint64_t clip, TitleChoice field, uint8_t value) {
    // Two numbers with different meanings: first the row, where Align is 0, Enter 1 and Exit 2,
    // then the choice made in it. Motion 3 on exit for clip 5 reads "set_title_choice 5 2 3".
    calls.push_back(fmt::format("set_title_choice {} {} {}", clip, static_cast<int>(field), value));
}
void RecordingOps::set_title_colour(uint64_t clip, TitleColourRow row, const document::TitleSpec::Color& colour) {
    // The row's number, then the colour's four components in stored order, each as a word of its
    // own. A box colour starts "set_title_colour 5 1" for clip 5.
    calls.push_back(fmt::format("set_title_colour {} {} {} {} {} {}", clip, static_cast<int>(row), colour[0], colour[1],
                                colour[2], colour[3]));
}
void RecordingOps::set_title_flag(uint64_t clip, TitleFlag flag, bool on) {
    // The switch's state is written for every flag, also for Bold and Italic, where the interface
    // flips the stored flag instead of taking the state.
    calls.push_back(fmt::format("set_title_flag {} {} {}", clip, static_cast<int>(flag), on));
}
void RecordingOps::set_title_text(uint64_t clip, std::string text) {
    // The text comes last, so spaces inside it do not shift the clip number, which stays the
    // second word.
    calls.push_back(fmt::format("set_title_text {} {}", clip, text));
}
void RecordingOps::set_title_length(uint64_t clip, double seconds) {
    calls.push_back(fmt::format("set_title_length {} {}", clip, seconds));
}
void RecordingOps::monitor_drag_move(float x, float y, float view_width, float view_height) {
    // The pointer's position comes first, then the view's size, all as passed: nothing is scaled
    // to the picture.
    calls.push_back(fmt::format("monitor_drag_move {} {} {} {}", x, y, view_width, view_height));
}

}  // namespace tavel_app::editor::ops
