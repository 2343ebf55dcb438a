#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "document/time/rational.h"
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
    std::string name;
    ExportState state = ExportState::Waiting;
    float progress = 0.0f;
    std::string detail;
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

class FileOps {
  public:
    virtual ~FileOps() = default;
    virtual void open_paths(const std::vector<std::filesystem::path>& paths) = 0;
    virtual void prompt_open() = 0;
    virtual void prompt_import_media() = 0;
    virtual void open_demo() = 0;
    virtual void save(bool save_as) = 0;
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
    virtual void set_basic_colour(uint64_t clip, std::string_view setting, double value) = 0;
    virtual void set_effect_setting(uint64_t clip, size_t effect, std::string_view setting, double value) = 0;
    virtual void add_imported_media(uint32_t session_id, std::vector<document::MediaItem> items, size_t paths,
                                    bool append) = 0;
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

class ExportOps {
  public:
    virtual ~ExportOps() = default;
    virtual void export_active() = 0;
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
};

enum class TimelineZoom : uint8_t { In, Out, Fit };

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
    virtual void zoom_timeline(TimelineZoom zoom) = 0;
    // The track that inserting, overwriting and pasting use for its kind; no undo step.
    virtual void set_target_track(uint64_t track, bool audio) = 0;
    // Flips hidden or muted (0), solo (1) or locked (2) as one undo step.
    virtual void toggle_track_flag(uint64_t track, uint8_t flag) = 0;
    // Refused for the last track of its kind.
    virtual void delete_track(uint64_t track) = 0;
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
    virtual void find_missing_files() = 0;
    virtual void add_title(const std::string& template_key) = 0;
    virtual void add_generated_clip(const std::string& key) = 0;
    virtual void add_transition(const document::TransitionKind& kind) = 0;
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
};

class EditorOps : public TabOps,
                  public FileOps,
                  public PlaybackOps,
                  public EditOps,
                  public ViewOps,
                  public ExportOps,
                  public TimelineOps,
                  public PanelOps,
                  public InspectorOps {
  public:
    virtual EditorRead read() const = 0;
};

// An operation that another part of the program fills in: it says so in the log and does nothing.
void not_in_this_build(std::string_view name);

}  // namespace tavel_app::editor::ops
