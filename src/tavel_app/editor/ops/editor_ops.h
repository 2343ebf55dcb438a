#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "document/time/rational.h"
#include "document/title_spec.h"
#include "document/track.h"
#include "tavel_app/editor/monitor/monitor.h"
#include "tavel_app/editor/tab/editor.h"

// Every operation the editor's views, handlers and listeners call, as small interfaces by area.
// The window sees the editor only through these and the read view, so that a view can be tested
// against a recording fake and the operations without a window.
namespace tavel_app::editor::ops {

using document::time::Rational;

// The timeline tools; the palette shows them in another order.
enum class EditTool : uint8_t { Select, Forward, Ripple, Roll, Slip, Slide, Razor, Stretch, Hand, Text };
inline constexpr uint8_t kToolCount = 10;

// The main window's workspaces: which panels sit around the monitor.
enum class Workspace : uint8_t { Edit, Colour, Sound, Captions };

// The view bytes of one main window, beside its tabs.
struct ViewState {
    EditTool tool = EditTool::Select;
    Workspace workspace = Workspace::Edit;
    uint8_t panel = 0;
    // The learn panel is shown in place of the guide's side panel.
    bool help_shown = false;
    bool safe_areas = false;
    // Where the clip menu is open, in window pixels; none while it is closed.
    std::optional<std::pair<float, float>> clip_menu_at;
    // The left panel's tab: 0 Media, 1 Titles, 2 Effects, 3 Transitions, 4 History.
    uint8_t left_tab = 0;
    // The right-hand inspector's tab in the Edit workspace: 0 Clip, 1 Text, 2 Effects, 3 Markers.
    uint8_t inspector_tab = 0;
    // The media kind the bin shows (document::MediaKind), 255 for every kind.
    uint8_t media_kind_filter = 255;
    // The search text that the media bin and the effect browser share.
    std::string search_text;
};

// One queued export as the views show it.
enum class ExportState : uint8_t { Waiting, Running, Finished, Failed, Cancelled };
struct ExportEntry {
    uint64_t number = 0;
    std::string name{};
    ExportState state = ExportState::Waiting;
    float progress = 0.0f;
    std::string detail{};
};

// What the views read; valid until the next operation.
struct EditorRead {
    const tab::Editor* editor = nullptr;
    const monitor::Monitor* monitor = nullptr;
    const ViewState* view = nullptr;
    const std::vector<ExportEntry>* exports = nullptr;
    // Tabs whose save is running: they cannot be saved again until it ends.
    const std::vector<uint32_t>* saving = nullptr;
};

class TabOps {
  public:
    virtual ~TabOps() = default;
    virtual void switch_tab(size_t index) = 0;
    // Asks about unsaved changes first; closes once they are saved or declined.
    virtual void close_tab_asking(size_t index) = 0;
    // The active tab, as Ctrl+W and File ▸ Close ask.
    virtual void close_active_tab() = 0;
    virtual void new_project() = 0;
    virtual void show_start_screen() = 0;
};

// One file of an import: the item made of it, or why none could be.
struct ImportOutcome {
    std::filesystem::path path;
    // A failure carries the reader's text for the log.
    std::expected<document::MediaItem, std::string> item;
    // A failure's reason as the user is told it, in the interface language.
    std::string reason = {};
};

// What the start screen asks of the editor.
class StartOps {
  public:
    virtual ~StartOps() = default;
    // The guided task of that number, 0 to 6: its new project and its guide.
    virtual void start_task(uint8_t task) = 0;
    // A new project in the built-in sequence size at that position.
    virtual void new_sized_project(size_t preset) = 0;
    // The choice of a frame size and rate of one's own.
    virtual void open_custom_size() = 0;
    // Every entry of the recent list equal to the path goes, and the list is stored.
    virtual void forget_recent(const std::filesystem::path& path) = 0;
};

class FileOps {
  public:
    virtual ~FileOps() = default;
    virtual void open_paths(const std::vector<std::filesystem::path>& paths) = 0;
    virtual void prompt_open() = 0;
    virtual void prompt_import_media() = 0;
    virtual void open_demo() = 0;
    virtual void save(bool save_as) = 0;
    // Asks for a folder and looks there for the active project's missing media.
    virtual void find_missing_files() = 0;
};

class PlaybackOps {
  public:
    virtual ~PlaybackOps() = default;
    virtual void play_pause() = 0;
    virtual void start_playback(double rate) = 0;
    virtual void stop_playback() = 0;
    virtual void set_playhead(Rational time) = 0;
    // Moves by whole frames of the active sequence, stopping playback first.
    virtual void step_frames(int64_t frames) = 0;
    virtual void go_to_start() = 0;
    virtual void go_to_end() = 0;
    virtual void toggle_loop() = 0;
    virtual void toggle_captions() = 0;
    // The source view (true) or the program (false) in the one monitor.
    virtual void set_source_mode(bool source) = 0;
    // The monitor view's width in pixels, recorded when it is painted.
    virtual void set_view_size(float width) = 0;
};

class EditOps {
  public:
    virtual ~EditOps() = default;
    virtual void undo() = 0;
    virtual void redo() = 0;
    virtual void split_at_playhead() = 0;
    // The selected clips of the sequence in view into the editor's clipboard, replacing it.
    virtual void copy_selection() = 0;
    // The clipboard's clips at the playhead of the active tab, as one undo step.
    virtual void paste() = 0;
    virtual void set_basic_colour(uint64_t clip, std::string_view setting, double value) = 0;
    // The effect's setting as the slider gives it, a keyframe at the playhead when it is animated.
    virtual void set_effect_setting(uint64_t clip, uint64_t effect, std::string_view setting, double value) = 0;
    // The import job's answer, one outcome per file handed to it; `place` also puts the media on
    // the timeline.
    virtual void add_imported_media(uint32_t session_id, std::vector<ImportOutcome> outcomes, bool place) = 0;
};

class ViewOps {
  public:
    virtual ~ViewOps() = default;
    virtual void set_tool(EditTool tool) = 0;
    virtual void set_workspace(Workspace workspace) = 0;
    virtual void toggle_help() = 0;
    virtual void toggle_safe_areas() = 0;
    virtual void view_media(uint64_t media) = 0;
};

// The answer to whoever asked for an export and waits for its end (an assistant's tool call):
// "Exported {name}." or why not.
using ExportReply = std::function<void(std::expected<std::string, std::string>)>;

class ExportOps {
  public:
    virtual ~ExportOps() = default;
    // The export with the choice used last, after asking where to save.
    virtual void export_active() = 0;
    // The export sheet's "Export…" (notice false) and "Add to queue" (notice true): remembers the
    // choice, asks where to save and queues the export there. Nothing for an unknown choice id.
    virtual void export_with_preset(std::string_view choice, bool in_to_out, bool burn_captions, bool notice) = 0;
    // The whole sequence queued at once to the given path; the reply comes at the job's end.
    virtual void queue_export(std::string_view choice, std::filesystem::path output, bool in_to_out,
                              bool burn_captions, bool notice, ExportReply reply) = 0;
    virtual void cancel_export(uint64_t number) = 0;
    virtual void show_queue() = 0;
};

// A pointer event on the timeline, at its position in window coordinates.
struct TimelinePointer {
    float x = 0;
    float y = 0;
    bool shift = false;
    bool control = false;
    bool alt = false;
    bool meta = false;
    // 2 for the second press of a double click.
    uint8_t clicks = 1;
};

enum class TimelineZoom : uint8_t { In, Out, Fit };

// The marking, linking and trimming actions of the Clip and Mark menus.
enum class ClipAction : uint8_t {
    ClearInOut,
    MarkClip,
    AddMarker,
    ToggleLink,
    ToggleEnabled,
    ExtendEdit,
    RippleStart,
    RippleEnd,
    FreezeFrame,
};

// An effect (its catalogue id) or a look (its number) dragged from the panels onto a clip.
struct ClipDropItem {
    enum class Kind : uint8_t { Effect, Look };
    Kind kind = Kind::Effect;
    std::string effect{};
    uint8_t look = 0;
};

// The timeline area's listeners. Moves and the release follow a drag outside the area.
class TimelineOps {
  public:
    virtual ~TimelineOps() = default;
    // The area's rectangle in window coordinates, recorded before it paints.
    virtual void set_timeline_bounds(tab::AreaBounds bounds) = 0;
    virtual void timeline_mouse_down(const TimelinePointer& pointer) = 0;
    virtual void timeline_context_press(const TimelinePointer& pointer) = 0;
    // Deltas in pixels, lines already counted 30 pixels each.
    virtual void timeline_wheel(const TimelinePointer& pointer, float dx, float dy) = 0;
    virtual void timeline_drag_move(const TimelinePointer& pointer) = 0;
    virtual void timeline_drag_end(const TimelinePointer& pointer) = 0;
    // A media item dragged from the panels.
    virtual void timeline_drop(uint64_t media, const std::string& name, const TimelinePointer& pointer) = 0;
    // The same item moving over the timeline, and leaving it without a drop.
    virtual void timeline_drop_hover(uint64_t media, const TimelinePointer& pointer) = 0;
    virtual void timeline_drop_leave() = 0;
    // A title card dragged from the panels: while it moves over the timeline, and let go there.
    virtual void timeline_title_hover(const document::TitleSpec& title, const TimelinePointer& pointer) = 0;
    virtual void timeline_title_drop(const document::TitleSpec& title, const TimelinePointer& pointer) = 0;
    // An effect or a look dragged from the panels: over a clip, and let go on it.
    virtual void timeline_clip_drop_hover(const ClipDropItem& item, const TimelinePointer& pointer) = 0;
    virtual void timeline_clip_drop(const ClipDropItem& item, const TimelinePointer& pointer) = 0;
    virtual void zoom_timeline(TimelineZoom zoom) = 0;
    // The track that inserting, overwriting and pasting use for its kind; no undo step.
    virtual void set_target_track(uint64_t track, bool audio) = 0;
    // Flips hidden or muted (0), solo (1) or locked (2) as one undo step.
    virtual void toggle_track_flag(uint64_t track, uint8_t flag) = 0;
    // Refused for the last track of its kind.
    virtual void delete_track(uint64_t track) = 0;
    // Escape: closes the clip menu, else ends a drag keeping what it did, else closes the guide,
    // else clears the selection.
    virtual void cancel() = 0;
    // A left press on the monitor picture, in window coordinates: starts moving the first selected
    // clip's picture when it is one that has a picture of its own.
    virtual void monitor_mouse_down(float x, float y) = 0;
    // The first copied clip's look, effects (with fresh ids) and sound onto each selected clip.
    virtual void paste_settings() = 0;
    // Copies of the selected clips right after the latest of them, on the same tracks.
    virtual void duplicate_selection() = 0;
    // The selected clips and their linked partners into a new sequence, shown in their place by one clip.
    virtual void nest_selection() = 0;
    // Each change one undo step; see ClipAction.
    virtual void clip_action(ClipAction action) = 0;
};

// The editing commands, navigation, the track mix and the window's small steps. Each command that
// changes the document is one undo step of its own (the mix sliders merge while they are dragged).
class CommandOps {
  public:
    virtual ~CommandOps() = default;
    virtual void insert_or_overwrite(bool overwrite) = 0;
    virtual void lift_or_extract(bool close_gap) = 0;
    // "adjustment" gives an effect clip, any other kind a colour clip.
    virtual void add_generated_clip(std::string_view kind) = 0;
    virtual void add_title(const document::TitleSpec& title) = 0;
    // The catalogue's effect at its default settings on each clip, as one step.
    virtual void apply_effect(std::string_view effect, const std::vector<uint64_t>& clip_ids) = 0;
    virtual void add_transition(document::TransitionKind kind) = 0;
    virtual void split(bool all_tracks) = 0;
    virtual void delete_selection(bool ripple) = 0;
    virtual void mark_in_out(bool out) = 0;
    virtual void add_new_track(bool audio) = 0;
    virtual void import_timeline(const std::filesystem::path& path) = 0;
    virtual void go_to_cut(bool forwards) = 0;
    virtual void go_to_mark(bool out) = 0;
    // Measures the selected sound clips in the background, then evens them out as one step.
    virtual void adjust_loudness(bool normalize) = 0;
    // "fcpxml" or "xml": the extension the save dialog suggests.
    virtual void export_timeline(std::string_view format) = 0;
    virtual void set_track_volume(uint64_t track, double db) = 0;
    virtual void set_track_pan(uint64_t track, double pan) = 0;
    virtual void set_track_ducking(uint64_t track, double db) = 0;
    virtual void set_track_role(uint64_t track, uint8_t role) = 0;
    // 0 clear voice, 1 even volume, 2 softer S sounds, 3 remove hum, 4 room sound.
    virtual void toggle_track_sound_effect(uint64_t track, uint8_t button) = 0;
    virtual void pick_tool(const std::vector<EditTool>& tools, size_t position) = 0;
    virtual void click_tab(size_t index) = 0;
    virtual void close_tab_control(size_t index) = 0;
    virtual void pick_workspace(size_t index) = 0;
    virtual void pick_monitor_view(size_t index) = 0;
    virtual void scrub_source(double seconds) = 0;
    virtual void end_monitor_drag() = 0;
};

// What the context menus of the panels, the toolbar and the track headers do.
class MenuOps {
  public:
    virtual ~MenuOps() = default;
    // After the last clips (append) or over the playhead (overwrite), one undo step "Add clip".
    virtual void place_media_item(uint64_t media, bool append) = 0;
    // Shows the item's file in the file manager; "missing" when the media cache knows no file.
    virtual void reveal_media_file(uint64_t media) = 0;
    // Refused while a clip of any sequence uses the item.
    virtual void remove_media_item(uint64_t media) = 0;
    virtual void set_blend_mode(uint64_t clip, uint8_t mode) = 0;
    // The position in the speech-language menu, stored in the preferences (0 finds out by itself).
    virtual void set_speech_language(uint8_t position) = 0;
    virtual void set_title_font(uint64_t clip, std::string_view family) = 0;
    virtual void show_sequence(uint64_t sequence) = 0;
    // 0 a new project, 1 a new sequence, 2 the active sequence's settings.
    virtual void open_sequence_sheet(uint8_t mode) = 0;
    virtual void close_clip_menu() = 0;
};

// The guided tour of a document made from a guided template.
class GuideOps {
  public:
    virtual ~GuideOps() = default;
    // A step the user carried out ("import", "place", "split", "play"…).
    virtual void tour_step(std::string_view step) = 0;
    virtual void end_guide() = 0;
};

// The side panels' choices and one-click additions.
class PanelOps {
  public:
    virtual ~PanelOps() = default;
    // A tab outside 0..4 is ignored; none of these choices is an undo step.
    virtual void set_left_tab(uint8_t tab) = 0;
    virtual void set_search_text(std::string text) = 0;
    // The kind control's segment: All, Videos, Sound, Pictures; any other shows every kind.
    virtual void set_media_kind_filter(size_t segment) = 0;
    virtual void clear_bin_filter() = 0;
    virtual void select_bin(uint64_t bin) = 0;
    // Appends "Folder {n}" as one undo step.
    virtual void add_bin() = 0;
    // Undoes or redoes one step at a time until the step at that position is current.
    virtual void go_to_history_step(size_t index) = 0;
    // A tab outside 0..3 is ignored.
    virtual void set_inspector_tab(uint8_t tab) = 0;
    // Moves the playhead to the marker and selects it.
    virtual void select_marker(uint64_t marker) = 0;
    virtual void delete_marker(uint64_t marker) = 0;
    // Appends the catalogue's effect to every selected clip on a video track, as one undo step.
    virtual void apply_effect_to_selection(const std::string& effect) = 0;
};

// The settings of a clip that the inspector's keyframed rows edit.
enum class ClipSetting : uint8_t { Zoom, Rotation, Opacity, Volume, Pan };
// The clip's setting of that name.
document::Param& clip_setting(document::Clip& clip, ClipSetting setting);
const document::Param& clip_setting(const document::Clip& clip, ClipSetting setting);

// The inspectors' edits of the selected clip; times are the playhead's offset into the clip.
class InspectorOps {
  public:
    virtual ~InspectorOps() = default;
    // Axis 0 left and right, 1 up and down; a keyframe when the position is animated.
    virtual void set_clip_position(uint64_t clip, uint8_t axis, double value, Rational time) = 0;
    virtual void toggle_position_keyframe(uint64_t clip, Rational time) = 0;
    virtual void set_clip_setting_at(uint64_t clip, ClipSetting setting, double value, Rational time) = 0;
    virtual void toggle_setting_keyframe(uint64_t clip, ClipSetting setting, Rational time) = 0;
    // Look 0 takes the clip's look away.
    virtual void apply_look(uint64_t clip, uint8_t look) = 0;
    virtual void set_look_amount(uint64_t clip, double amount) = 0;

    // Colour and effects. Keyframes go at the playhead's offset into the clip.
    // The first selected clip's colour effects onto the other selected clips.
    virtual void copy_colour() = 0;
    // Every colour effect off the selected clips.
    virtual void reset_colour() = 0;
    // Asks for a colour file and puts it on the first selected clip.
    virtual void load_lut() = 0;
    virtual void clear_lut(uint64_t clip) = 0;
    // One of the three tone points (0 dark, 1 middle, 2 bright) at x, raised by value / 100.
    virtual void set_curve_point(uint64_t clip, size_t index, double x, double value) = 0;
    virtual void set_effect_enabled(uint64_t clip, uint64_t effect, bool enabled) = 0;
    // Before the nearest earlier effect that the inspector shows.
    virtual void move_effect_up(uint64_t clip, uint64_t effect) = 0;
    virtual void remove_effect(uint64_t clip, uint64_t effect) = 0;
    virtual void toggle_effect_keyframes(uint64_t clip, uint64_t effect, std::string_view setting) = 0;
    virtual void set_transition_kind(uint64_t transition, document::TransitionKind kind) = 0;
    virtual void set_transition_length(uint64_t transition, double seconds) = 0;
    // 0 left, 1 right, 2 up, 3 down.
    virtual void set_transition_direction(uint64_t transition, size_t direction) = 0;
    virtual void delete_transition(uint64_t transition) = 0;
};

// Which number of a title a titles-panel slider sets, in the slider's own units: size in pixels,
// box opacity and the position in percent, the animation length in seconds.
enum class TitleNumber : uint8_t { Size, BoxOpacity, X, Y, MotionSeconds, Tracking, Outline };
// The titles panel's choices: alignment 0 left, 1 centre, 2 right; motions 0..5 none to typing.
enum class TitleChoice : uint8_t { Align, Enter, Exit };
// The swatch rows; the box row keeps the box's opacity.
enum class TitleColourRow : uint8_t { Text, Box, Outline };
// Bold and Italic flip the stored flag; Shadow and Boxed take the switch's state.
enum class TitleFlag : uint8_t { Bold, Italic, Shadow, Boxed };

// The scale a choice of the clip inspector's fit control stands for: 0 Fit is 100, 1 Fill frame
// the fill zoom when there is one; otherwise none.
std::optional<double> fit_choice_scale(size_t choice, std::optional<double> fill_zoom);

// The clip inspector's and the titles panel's further edits, and the drag on the program monitor.
class ClipInspectorOps {
  public:
    virtual ~ClipInspectorOps() = default;
    // Edge 0 left, 1 top, 2 right, 3 bottom, in percent; merged while dragged.
    virtual void set_clip_crop_edge(uint64_t clip, uint8_t edge, double value) = 0;
    virtual void set_clip_fade(uint64_t clip, bool fade_out, double seconds) = 0;
    // Fit and Fill frame: the zoom fixed at the scale, the picture centred.
    virtual void set_clip_size(uint64_t clip, double scale) = 0;
    virtual void add_slow_zoom(uint64_t clip) = 0;
    virtual void toggle_clip_flip(uint64_t clip, bool vertical) = 0;
    virtual void set_clip_reverse(uint64_t clip, bool reverse) = 0;
    virtual void set_clip_mute(uint64_t clip, bool mute) = 0;
    // Options 0, 1, 2 are half, normal and double speed; 3 opens the speed sheet.
    virtual void set_speed_preset(uint64_t clip, size_t option) = 0;
    virtual void set_title_number(uint64_t clip, TitleNumber field, double value) = 0;
    virtual void set_title_choice(uint64_t clip, TitleChoice field, uint8_t value) = 0;
    virtual void set_title_colour(uint64_t clip, TitleColourRow row, const document::TitleSpec::Color& colour) = 0;
    virtual void set_title_flag(uint64_t clip, TitleFlag flag, bool on) = 0;
    virtual void set_title_text(uint64_t clip, std::string text) = 0;
    // "On screen for": the clip's end moves to its start plus the seconds.
    virtual void set_title_length(uint64_t clip, double seconds) = 0;
    // A pointer move of the drag on the program monitor, with the monitor view's size in pixels.
    virtual void monitor_drag_move(float x, float y, float view_width, float view_height) = 0;
};

// The commands that wait for a dialog or for work in the background before they end.
class TaskOps {
  public:
    virtual ~TaskOps() = default;
    // Asks for a timeline file of another editor and imports it.
    virtual void start_timeline_import() = 0;
    // Asks where to save the picture at the playhead as a PNG file.
    virtual void export_frame() = 0;
    // Cuts the selected video clip at its scene changes, found in the background.
    virtual void detect_scenes() = 0;
    // One caption of two seconds at the playhead, shown in the Captions workspace.
    virtual void add_caption() = 0;
    virtual void clear_captions() = 0;
    // Asks for an SRT or WebVTT file and adds its captions to the sequence in view.
    virtual void start_caption_import() = 0;
    // Asks where to write the sequence's captions; the extension picks the format.
    virtual void start_caption_export() = 0;
};

class EditorOps : public TabOps,
                  public StartOps,
                  public FileOps,
                  public PlaybackOps,
                  public EditOps,
                  public ViewOps,
                  public ExportOps,
                  public TimelineOps,
                  public CommandOps,
                  public MenuOps,
                  public GuideOps,
                  public PanelOps,
                  public InspectorOps,
                  public TaskOps,
                  public ClipInspectorOps {
  public:
    virtual EditorRead read() const = 0;
};

// An operation that another part of the program fills in, asked for where none was given (a view
// built on its own, as in a test): it says so in the log and does nothing.
void unanswered(std::string_view name);

}  // namespace tavel_app::editor::ops
