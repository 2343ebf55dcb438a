/*
 * Turns the active tab's sequence and view into pixel positions and back, and changes the view on
 * zoom and scroll. `view.start` is the time in seconds at the left edge of the lanes and
 * `view.zoom` is pixels per second; the conversions rest on these two. lane_layout stacks the
 * rows, lane_at searches them, and clip_at starts from the lane it finds. The zoom functions go
 * through fit or zoom_around, so the zoom stays within its limits and the start never falls below
 * 0.
 */
#include "tavel_app/editor/timeline/lanes.h"

#include <algorithm>
#include <cmath>

#include "tavel_app/editor/commands/edited.h"

namespace tavel_app::editor::timeline {

using document::Sequence;
using document::SharedList;
using document::Track;

bool captions_row_shown(const Sequence& sequence, bool captions_workspace) {
    return captions_workspace || !sequence.captions->empty();
}

// Rows touch without gaps, each starting where the one before ends. Two video and two audio tracks
// without captions start at 0, 60, 120 and 172.
std::vector<LaneRow> lane_layout(const SharedList<Track>& video_tracks, const SharedList<Track>& audio_tracks,
                                 bool captions_row) {
    std::vector<LaneRow> lanes;
    lanes.reserve(video_tracks->size() + audio_tracks->size() + 1);
    float top = 0.0f;
    if (captions_row) {
        lanes.push_back(LaneRow{LaneKind::Captions, false, 0, 0, 0.0f, kCaptionsRowHeight});
        top = kCaptionsRowHeight;
    }
    // Tests before it decrements, so the unsigned index reaches 0 without wrapping and an empty
    // list is skipped. `index` stays the position in the track list, not the row number.
    for (size_t i = video_tracks->size(); i-- > 0;) {
        lanes.push_back(LaneRow{LaneKind::Track, false, i, (*video_tracks)[i]->id, top, kVideoLaneHeight});
        top += kVideoLaneHeight;
    }
    for (size_t i = 0; i < audio_tracks->size(); ++i) {
        lanes.push_back(LaneRow{LaneKind::Track, true, i, (*audio_tracks)[i]->id, top, kAudioLaneHeight});
        top += kAudioLaneHeight;
    }
    return lanes;
}

std::vector<LaneRow> lane_layout(const Sequence& sequence, bool captions_workspace) {
    return lane_layout(sequence.video_tracks, sequence.audio_tracks,
                       captions_row_shown(sequence, captions_workspace));
}

float content_height(const std::vector<LaneRow>& lanes) {
    float total = 0.0f;
    for (const LaneRow& lane : lanes)
        total += lane.height;
    return total;
}

const Sequence* active_sequence(const tab::Editor& editor) {
    const document::Document* project = editor.current_project();
    return project ? commands::find_active_sequence(*project) : nullptr;
}

tab::TimelineView active_view(const tab::Editor& editor) {
    const tab::DocumentTab* tab = editor.active_tab();
    return tab ? tab->view : tab::TimelineView{};
}

std::optional<LaneRow> lane_at(const tab::Editor& editor, bool captions_workspace, float y) {
    const Sequence* sequence = active_sequence(editor);
    if (!sequence)
        return std::nullopt;
    const float content_y = y + editor.active_tab()->view.vertical_scroll;
    // The upper border belongs to a lane and the lower one does not: with no captions row, y 60 is
    // in the second lane, not the first.
    for (const LaneRow& lane : lane_layout(*sequence, captions_workspace))
        if (lane.top <= content_y && content_y < lane.top + lane.height)
            return lane;
    return std::nullopt;
}

std::optional<ClipHit> clip_at(const tab::Editor& editor, bool captions_workspace, float x, float y) {
    const std::optional<LaneRow> lane = lane_at(editor, captions_workspace, y);
    if (!lane || lane->kind == LaneKind::Captions)
        return std::nullopt;
    const Sequence& sequence = *active_sequence(editor);
    const Track* track = nullptr;
    // The lane gives only an id, so both lists are searched for it; the first match is kept.
    for (const SharedList<Track>* list : {&sequence.video_tracks, &sequence.audio_tracks})
        for (const auto& t : **list)
            if (!track && t->id == lane->track_id)
                track = &*t;
    if (!track)
        return std::nullopt;
    const tab::TimelineView& view = editor.active_tab()->view;
    // The first clip in list order wins, so where the 1 px margins of two touching clips overlap,
    // the earlier one in the list is hit.
    for (const auto& clip : *track->clips) {
        // No header width here, since x already counts from the left edge of the lanes.
        const float sx = static_cast<float>((clip->start.to_seconds() - view.start) * view.zoom);
        const float ex = static_cast<float>((clip->end().to_seconds() - view.start) * view.zoom);
        if (x < sx - 1.0f || x > ex + 1.0f)
            continue;
        // An edge takes a third of the clip, at most 7 px, so a narrow clip keeps a body to grab:
        // 100 px gives zones of 7, 12 px gives zones of 4.
        const float zone = std::min((ex - sx) / 3.0f, 7.0f);
        HitPart part = HitPart::Body;
        if (x - sx <= zone)
            part = HitPart::StartEdge;
        else if (ex - x <= zone)
            part = HitPart::EndEdge;
        return ClipHit{clip->id, part, track->id};
    }
    return std::nullopt;
}

Rational pointer_time(const tab::Editor& editor, float x) {
    const tab::TimelineView view = active_view(editor);
    // Positions over the header give negative times and are raised to 0 before the conversion.
    const double seconds = std::max((static_cast<double>(x) - kHeaderWidth) / view.zoom + view.start, 0.0);
    return editor.snap_to_frame(Rational::from_seconds(seconds, 1'000'000));
}

// Times before `view.start` land left of 216, under the track headers.
float seconds_to_x(const tab::TimelineView& view, double seconds) {
    return static_cast<float>((seconds - view.start) * view.zoom + kHeaderWidth);
}

float time_to_x(const tab::TimelineView& view, Rational time) {
    return seconds_to_x(view, time.to_seconds());
}

namespace {

double clamp_zoom(double zoom) {
    // std::clamp would hand a NaN back unchanged, because every comparison with it is false.
    if (std::isnan(zoom))
        return kMinZoom;
    return std::clamp(zoom, kMinZoom, kMaxZoom);
}

// Leaves 5% of room after the end. `seconds` must be above 0; the callers pass at least 10.
void fit(tab::TimelineView& view, double seconds) {
    view.zoom = clamp_zoom(std::max(static_cast<double>(view.width), 100.0) / (seconds * 1.05));
    view.start = 0.0;
}

// Keeps the time at `anchor` pixels into the lanes where it is.
void zoom_around(tab::TimelineView& view, double new_zoom, double anchor) {
    const double old_zoom = view.zoom;
    view.zoom = clamp_zoom(new_zoom);
    // Uses the clamped zoom, so the anchor also holds at the limits. With zoom 100, start 5 and
    // anchor 100 the time there is 6 s; at zoom 200 the start becomes 6 - 0.5 = 5.5. Only the stop
    // at 0 lets the anchor move.
    view.start = std::max(anchor / old_zoom + view.start - anchor / view.zoom, 0.0);
}

}  // namespace

void first_show_fit(tab::TimelineView& view, Rational length) {
    view.fitted = true;
    fit(view, std::max(length.to_seconds(), 30.0));
}

float clamp_vertical_scroll(float stored, float content, float area_height) {
    // Content of 300 in an area of 250 has 220 px below the ruler, so it scrolls by up to 300 -
    // 220 + 20 = 100. Content that fits gives 0.
    const float largest = std::max(content - (area_height - kRulerHeight) + 20.0f, 0.0f);
    return std::min(largest, std::max(stored, 0.0f));
}

float viewport_width(float area_width) {
    return std::max(area_width - kHeaderWidth, kMinViewportWidth);
}

void zoom_by(tab::TimelineView& view, double factor, Rational playhead) {
    const double anchor =
        std::min(std::max((playhead.to_seconds() - view.start) * view.zoom, 0.0), static_cast<double>(view.width));
    zoom_around(view, view.zoom * factor, anchor);
}

void zoom_in(tab::TimelineView& view, Rational playhead) {
    zoom_by(view, 1.5, playhead);
}

void zoom_out(tab::TimelineView& view, Rational playhead) {
    // The inverse of zooming in, so one step each way returns to the same zoom unless a limit was
    // met.
    zoom_by(view, 2.0 / 3.0, playhead);
}

void zoom_fit(tab::TimelineView& view, std::optional<Rational> length) {
    if (!length) {
        // 31.5 is 30 s with the 5% of room that fit adds.
        view.zoom = clamp_zoom(std::max(static_cast<double>(view.width), 100.0) / 31.5);
        view.start = 0.0;
        return;
    }
    fit(view, std::max(length->to_seconds(), 10.0));
}

void wheel(tab::TimelineView& view, const WheelInput& input) {
    if (input.zoom_modifier) {
        const double anchor = std::max(input.area_x - kHeaderWidth, 0.0);
        // Exponential, so equal turns up and down cancel out; a dy of about 139 doubles the zoom.
        zoom_around(view, view.zoom * std::exp(input.dy / 200.0), anchor);
    } else if (input.shift || std::abs(input.dx) > std::abs(input.dy)) {
        // The larger movement decides, so shift with a plain vertical wheel scrolls time by dy. A
        // positive delta moves towards the start.
        const double delta = std::abs(input.dx) > std::abs(input.dy) ? input.dx : input.dy;
        view.start = std::max(view.start - delta / view.zoom, 0.0);
    } else {
        view.vertical_scroll = static_cast<float>(std::max(static_cast<double>(view.vertical_scroll) - input.dy, 0.0));
    }
}

}  // namespace tavel_app::editor::timeline
