#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "document/sequence.h"
#include "document/time/rational.h"
#include "tavel_app/editor/tab/document_tab.h"
#include "tavel_app/editor/tab/editor.h"

// The timeline's coordinates: where the lanes stand, how pointer positions become times, lanes and
// clips, and the view state's zoom and scroll changes. No drawing here.
namespace tavel_app::editor::timeline {

using document::time::Rational;

inline constexpr float kHeaderWidth = 216.0f;
inline constexpr float kRulerHeight = 30.0f;
inline constexpr float kCaptionsRowHeight = 40.0f;
inline constexpr float kVideoLaneHeight = 60.0f;
inline constexpr float kAudioLaneHeight = 52.0f;
inline constexpr float kMinViewportWidth = 50.0f;
// Used until the area has been measured once.
inline constexpr float kAssumedWidth = 1200.0f;
inline constexpr float kAssumedHeight = 300.0f;
inline constexpr double kMinZoom = 0.5;
inline constexpr double kMaxZoom = 2000.0;

enum class LaneKind : uint8_t { Captions, Track };

struct LaneRow {
    LaneKind kind = LaneKind::Track;
    bool audio = false;
    // The track's position within its kind's list; meaningless on the captions row.
    uint64_t index = 0;
    uint64_t track_id = 0;
    // From the top of the lane content, before vertical scroll.
    float top = 0.0f;
    float height = 0.0f;
    bool operator==(const LaneRow&) const = default;
};

enum class HitPart : uint8_t { Body, StartEdge, EndEdge };

struct ClipHit {
    uint64_t clip_id = 0;
    HitPart part = HitPart::Body;
    uint64_t track_id = 0;
    bool operator==(const ClipHit&) const = default;
};

// Always in the Captions workspace, else only when the sequence has captions.
bool captions_row_shown(const document::Sequence& sequence, bool captions_workspace);

// Captions row first when wanted, then the video tracks from the last to the first (the highest
// track on top), then the audio tracks in order.
std::vector<LaneRow> lane_layout(const document::SharedList<document::Track>& video_tracks,
                                 const document::SharedList<document::Track>& audio_tracks, bool captions_row);
std::vector<LaneRow> lane_layout(const document::Sequence& sequence, bool captions_workspace);
float content_height(const std::vector<LaneRow>& lanes);

// The active tab's sequence in view; none without a tab or such a sequence.
const document::Sequence* active_sequence(const tab::Editor& editor);
// The view of the active tab, or a fresh one (zoom 40, scroll 0) without a tab.
tab::TimelineView active_view(const tab::Editor& editor);

// y from the top of the lanes (area y - 30); the vertical scroll is added here.
std::optional<LaneRow> lane_at(const tab::Editor& editor, bool captions_workspace, float y);
// x and y from the top-left corner of the lanes (area x - 216, area y - 30).
std::optional<ClipHit> clip_at(const tab::Editor& editor, bool captions_workspace, float x, float y);

// The time under an area x, never below 0, in whole microseconds and then on the frame grid.
Rational pointer_time(const tab::Editor& editor, float x);
// The area x of a time.
float time_to_x(const tab::TimelineView& view, Rational time);
float seconds_to_x(const tab::TimelineView& view, double seconds);

// The zoom that shows the whole sequence at the first showing (at most once per tab).
void first_show_fit(tab::TimelineView& view, Rational length);
// The largest scroll leaves 20 pixels of room below the last lane.
float clamp_vertical_scroll(float stored, float content_height, float area_height);
// The lanes' visible width for an area width.
float viewport_width(float area_width);

// Zoom in (x1.5) and out (x2/3) keep the time under the playhead's place (clamped into view).
void zoom_by(tab::TimelineView& view, double factor, Rational playhead);
void zoom_in(tab::TimelineView& view, Rational playhead);
void zoom_out(tab::TimelineView& view, Rational playhead);
// Fits the length (none without a sequence) into the view width and scrolls to 0.
void zoom_fit(tab::TimelineView& view, std::optional<Rational> length);

struct WheelInput {
    // Pixels; lines already turned into 30 pixels each.
    double dx = 0.0;
    double dy = 0.0;
    bool zoom_modifier = false;  // Ctrl, Alt or the platform key
    bool shift = false;
    // The pointer's x from the area's left edge.
    double area_x = 0.0;
};
// Zooms around the pointer, scrolls time, or scrolls the lanes (the area clamps the far end).
void wheel(tab::TimelineView& view, const WheelInput& input);

}  // namespace tavel_app::editor::timeline
