/*
 * Turns pointer positions over the timeline into times, lanes and clips, and from those into a
 * selection, a drag state, a drop preview or a committed edit. A press passes through a fixed
 * chain of cases, and the first that fits handles it and returns, so the order of the cases
 * decides what wins where they overlap. Hover and drop of a panel item work out their target with
 * the same helper, so an item lands where its preview showed it for the same pointer and state.
 * The results live in `editor_` and `view`, and notify() follows a change to them.
 */
#include <algorithm>
#include <cmath>

#include "l10n/catalogue.h"
#include "tavel_app/editor/commands/lookup.h"
#include "tavel_app/editor/commands/move_copy_paste.h"
#include "tavel_app/editor/commands/placing.h"
#include "tavel_app/editor/commands/track_queries.h"
#include "tavel_app/editor/core/editor_core.h"
#include "tavel_app/editor/core/guide_progress.h"
#include "tavel_app/editor/timeline/lanes.h"
#include "tavel_app/editor/timeline/snap.h"

// The timeline's pointer listeners: the left press that starts every pointer edit, the right press,
// the wheel, the drop of a panel item, and Escape. The drags they begin are carried on by
// timeline_drag_move and timeline_drag_end.
namespace tavel_app::editor::core {
namespace {

using l10n::EditorText;

Selection only_clips(std::vector<uint64_t> ids) {
    Selection s;
    s.clips = std::move(ids);
    return s;
}

bool contains(const std::vector<uint64_t>& ids, uint64_t id) { return std::ranges::find(ids, id) != ids.end(); }

// Whether the clip ends exactly where the next clip of its track starts: a cut a roll can move.
bool cut_after(const document::Sequence& sequence, uint64_t clip_id) {
    const auto place = commands::track_of_clip(sequence.video_tracks, sequence.audio_tracks, clip_id);
    const document::Track* track = place ? commands::find_track(sequence, place->track_id) : nullptr;
    if (track == nullptr) return false;
    const auto& clips = *track->clips;
    // Exact equality of rational times, so the smallest gap is no cut. With clips at 0 to 4 and 4
    // to 6 the first has a cut after it; if the second starts at 5 it has none, and the last clip
    // of a track never has.
    return place->index + 1 < clips.size() && clips[place->index + 1]->start == clips[place->index]->end();
}

}  // namespace

// Finds the clip on the left of the cut at this clip's start, since a roll is named by its left
// clip. With A from 0 to 4 and B from 4 to 9, asking for B gives A. The result is empty for the
// first clip of a track, after a gap, and for an unknown id.
std::optional<uint64_t> roll_partner(const document::Sequence& sequence, uint64_t clip_id) {
    for (const auto* list : {&sequence.video_tracks, &sequence.audio_tracks})
        for (const auto& track : **list) {
            const auto& clips = *track->clips;
            for (size_t i = 0; i < clips.size(); ++i) {
                if (clips[i]->id != clip_id) continue;
                // The test for index 0 comes first because `i - 1` would wrap around on an
                // unsigned index.
                if (i == 0 || clips[i - 1]->end() != clips[i]->start) return std::nullopt;
                return clips[i - 1]->id;
            }
        }
    return std::nullopt;
}

void EditorCore::timeline_mouse_down(const ops::TimelinePointer& pointer) {
    // Focus has already moved to the area; the menu closes on every press.
    const bool menu_was_open = view.clip_menu_at.has_value();
    // Closed ahead of every early return. The flag taken before it lets those returns notify only
    // when a menu really vanished.
    view.clip_menu_at.reset();
    if (!editor_.timeline_bounds) {
        if (menu_was_open) notify();
        return;
    }
    const tab::AreaBounds bounds = *editor_.timeline_bounds;
    const float area_x = pointer.x - bounds.x;
    // Two horizontal origins are in use: `area_x` counts from the area's left edge, `x` from the
    // end of the lane headers. `y` counts from below the ruler, so a negative `x` means a header
    // and a negative `y` the ruler.
    const float x = area_x - timeline::kHeaderWidth;
    const float y = pointer.y - bounds.y - timeline::kRulerHeight;
    if (x < 0) {
        if (menu_was_open) notify();
        return;
    }
    monitor_.stop_playback();
    tab::DocumentTab* tab = editor_.active_tab();
    if (tab == nullptr) {
        notify();
        return;
    }
    const Rational t = timeline::pointer_time(editor_, area_x);
    // Read once, so the whole press works with one set of settings; without a settings service the
    // defaults apply.
    const EditorSettings settings = services_.settings ? services_.settings() : EditorSettings{};
    const bool captions = view.workspace == ops::Workspace::Captions;

    if (y < 0) {
        if (tab->source_mode) {
            tab->source_mode = false;
            // The picture key is reset here and in the double click below, the two places in this
            // method that switch between source and sequence picture.
            monitor_.picture_key.reset();
        }
        editor_.set_playhead(t);
        // The playhead is already set when the scrub begins, so a click without any movement moves
        // it too.
        editor_.drag = tab::DragState{tab::DragState::Scrub{}};
        notify();
        return;
    }
    const std::optional<timeline::LaneRow> lane = timeline::lane_at(editor_, captions, y);
    // A press in the captions lane only moves the playhead: it starts no drag and leaves the
    // selection alone, whichever tool is active.
    if (lane && lane->kind == timeline::LaneKind::Captions) {
        editor_.set_playhead(t);
        notify();
        return;
    }
    const document::Sequence* sequence = commands::find_active_sequence(tab->current_project());
    const std::optional<timeline::ClipHit> hit = timeline::clip_at(editor_, captions, x, y);

    // Tested ahead of the tools, so a double click on a clip opens it under any of them, the razor
    // included. The selection becomes that one clip, without its linked clips.
    if (pointer.clicks >= 2 && hit && sequence) {
        editor_.set_selection(only_clips({hit->clip_id}));
        const document::Clip* clip = commands::find_clip(*sequence, hit->clip_id);
        if (clip != nullptr) {
            if (const auto* media = std::get_if<document::ClipSource::Media>(&clip->source.value)) {
                monitor_.stop_playback();
                // The source monitor takes the clip's own `source_in`, so it starts from the part
                // of the media that the clip uses.
                tab->source = tab::SourceMonitor{media->media, {}, {}, clip->source_in};
                tab->source_mode = true;
                monitor_.picture_key.reset();
            } else if (const auto* nested = std::get_if<document::ClipSource::Sequence>(&clip->source.value)) {
                show_sequence(nested->sequence);
            } else if (std::holds_alternative<document::ClipSource::Title>(clip->source.value)) {
                view.workspace = ops::Workspace::Edit;
                view.inspector_tab = 1;
            }
        }
        notify();
        return;
    }

    // The first of two switches on the tool. The tools named here work without a clip under the
    // pointer, or check for one themselves; the rest fall through to the tests for transitions,
    // empty space and clip parts.
    switch (view.tool) {
        case ops::EditTool::Forward: {
            std::vector<uint64_t> ids;
            if (sequence) {
                // Without Shift, a press over a track lane takes that track's clips only. With
                // Shift, or away from a track lane, the empty track id asks for all tracks.
                const bool one_track = lane && lane->kind == timeline::LaneKind::Track && !pointer.shift;
                ids = commands::clips_from_time(sequence->video_tracks, sequence->audio_tracks,
                                                one_track ? std::optional(lane->track_id) : std::nullopt, t);
                ids = timeline::with_linked(editor_, ids, settings.linked);
            }
            editor_.set_selection(only_clips(ids));
            // Linked clips are added before this, so they move along. The test also guards
            // front(), which must not be called on an empty list.
            if (!ids.empty()) begin_move_drag(ids.front(), ids, x);
            notify();
            return;
        }
        case ops::EditTool::Razor:
            if (hit) {
                const Rational at = timeline::snap_time(editor_, t, {}, settings.snap);
                // The razor needs the snapped time just once. No drag follows that would clear the
                // indicator, so it is cleared here.
                editor_.snap_indicator.reset();
                // Alt cuts the one clip even when linked selection is on. The guide moves on only
                // if the cut was made.
                if (razor_click(hit->clip_id, at, settings.linked && !pointer.alt)) tour_step("split");
            }
            notify();
            return;
        case ops::EditTool::Hand:
            // Keeps the view's start and the pointer's `x` as they were at the press, the two
            // values needed to work out a scroll from the distance moved.
            editor_.drag = tab::DragState{tab::DragState::Hand{tab->view.start, x}};
            notify();
            return;
        case ops::EditTool::Text:
            // The length of 4 matches what title_length gives a title that does not roll.
            text_tool_click(t, Rational::make(4, 1));
            view.inspector_tab = 1;
            // Back to Select after one title, so the next press does not add another.
            view.tool = ops::EditTool::Select;
            notify();
            return;
        default: break;
    }

    // Tested before the clip under the pointer, so a transition lying over the clips wins. The
    // fresh selection holds the transition and no clips.
    if (const std::optional<uint64_t> transition = transition_at(x, y)) {
        Selection s;
        s.transition = transition;
        editor_.set_selection(std::move(s));
        view.inspector_tab = 2;
        notify();
        return;
    }
    if (!hit) {
        // Shift keeps the clips chosen so far, so that a marquee can start without losing them.
        if (!pointer.shift) editor_.set_selection({});
        // Both corners start at the press, an empty rectangle. Its coordinates count from the
        // area's corner, hence the ruler height added back: with a ruler of 20, a press 50 below
        // the top has a `y` of 30 and is stored as 50.
        editor_.drag = tab::DragState{tab::DragState::Marquee{area_x, y + timeline::kRulerHeight, area_x,
                                                              y + timeline::kRulerHeight}};
        notify();
        return;
    }

    const uint64_t c = hit->clip_id;
    // The grabbed clip's linked clips whose same edit point sits at the same time, on unlocked
    // tracks: a tool's drag edits them with it. Alt, or linked selection off, edits the one.
    auto partners_of = [&](uint64_t grabbed_id, auto&& same_point) {
        // The list never holds the grabbed clip itself. It stays empty if that clip is not found,
        // and callers then edit the grabbed id alone.
        std::vector<uint64_t> partners;
        const document::Clip* grabbed = sequence ? commands::find_clip(*sequence, grabbed_id) : nullptr;
        if (grabbed == nullptr || !settings.linked || pointer.alt) return partners;
        const uint64_t one[] = {grabbed_id};
        for (uint64_t id : timeline::with_linked(editor_, one, true)) {
            // The grabbed clip comes back from with_linked as well; a null pointer in its place
            // makes the next line skip it.
            const document::Clip* other = id == grabbed_id ? nullptr : commands::find_clip(*sequence, id);
            if (other == nullptr || !same_point(*grabbed, *other)) continue;
            // A partner on a locked track stays as it is; the grabbed clip still moves.
            const auto place = commands::track_of_clip(sequence->video_tracks, sequence->audio_tracks, id);
            const document::Track* track = place ? commands::find_track(*sequence, place->track_id) : nullptr;
            if (track != nullptr && !track->locked) partners.push_back(id);
        }
        return partners;
    };
    auto select_with = [&](uint64_t grabbed_id, const std::vector<uint64_t>& partners) {
        std::vector<uint64_t> chosen{grabbed_id};
        chosen.insert(chosen.end(), partners.begin(), partners.end());
        editor_.set_selection(only_clips(std::move(chosen)));
    };
    auto same_start = [](const document::Clip& a, const document::Clip& b) { return a.start == b.start; };
    auto same_cut = [&](const document::Clip& a, const document::Clip& b) {
        // A partner must end at the same time and also touch a next clip, or there is no cut to
        // roll. If picture and sound both end at 10 but the sound is followed by a gap, only the
        // picture's cut is rolled.
        return a.end() == b.end() && cut_after(*sequence, b.id);
    };
    auto edge_drag = [&](commands::TrimMode mode) {
        // Reached only for a part other than the body, so whatever is not the end edge counts as
        // the start edge. The same flag picks which times partners must share and is kept in the
        // drag.
        const bool end = hit->part == timeline::HitPart::EndEdge;
        std::vector<uint64_t> partners = partners_of(c, [end](const document::Clip& a, const document::Clip& b) {
            return end ? a.end() == b.end() : a.start == b.start;
        });
        select_with(c, partners);
        editor_.drag = tab::DragState{tab::DragState::Edge{c, mode, uint8_t{end}, std::move(partners)}};
    };
    // A roll grabbed at the clip's own end selects it; one at the next clip's start leaves the
    // selection.
    auto roll_drag = [&](uint64_t left, bool select) {
        // Partners are looked up for the clip left of the cut, which is not the clip under the
        // pointer when the roll was grabbed at a start edge.
        std::vector<uint64_t> partners = partners_of(left, same_cut);
        if (select) select_with(left, partners);
        editor_.drag = tab::DragState{tab::DragState::Roll{left, std::move(partners)}};
    };
    // How a press on a clip's body changes the selection. Shift adds or removes the clip with its
    // linked group and starts no drag; a plain press keeps a selection that already holds the
    // clip, or replaces it with the group, and then begins a move.
    auto selection_rule = [&] {
        const uint64_t one[] = {c};
        const std::vector<uint64_t> group = timeline::with_linked(editor_, one, settings.linked);
        Selection s = editor_.selection_snapshot();
        const bool selected = contains(s.clips, c);
        if (pointer.shift) {
            if (selected)
                remove_ids(s.clips, group);
            else
                for (uint64_t id : group)
                    if (!contains(s.clips, id)) s.clips.push_back(id);
            // Clips and a transition are not kept selected together here: the other paths get the
            // same result by setting a fresh selection.
            s.transition.reset();
            editor_.set_selection(std::move(s));
            return;
        }
        // With clips 5 and 8 selected, a plain press on 8 keeps both, and the drag gets the ids 8,
        // 5. With only 5 selected, a press on 8 selects and moves 8 and its linked clips, and 5
        // stays behind.
        std::vector<uint64_t> moved = selected ? s.clips : group;
        editor_.set_selection(only_clips(moved));
        // The grabbed clip goes first and is skipped in the loop, so it appears once and leads the
        // list.
        std::vector<uint64_t> ids{c};
        for (uint64_t id : moved)
            if (id != c) ids.push_back(id);
        begin_move_drag(c, std::move(ids), x);
    };
    const bool body = hit->part == timeline::HitPart::Body;
    switch (view.tool) {
        case ops::EditTool::Select:
        case ops::EditTool::Ripple:
        case ops::EditTool::Stretch:
            if (body) {
                selection_rule();
            } else {
                // The Select tool follows the `advanced` setting: a plain trim when it is on, a
                // ripple when it is off. Stretch and Ripple ignore the setting.
                const commands::TrimMode mode = view.tool == ops::EditTool::Stretch  ? commands::TrimMode::Stretch
                                                : view.tool == ops::EditTool::Ripple ? commands::TrimMode::Ripple
                                                : settings.advanced                  ? commands::TrimMode::Trim
                                                                                     : commands::TrimMode::Ripple;
                edge_drag(mode);
            }
            break;
        case ops::EditTool::Roll:
            if (body) {
                selection_rule();
            } else if (hit->part == timeline::HitPart::EndEdge) {
                // At an end edge the pressed clip is itself the left one of the cut.
                roll_drag(c, true);
            } else if (sequence) {
                // At a start edge the roll belongs to the clip before. If none touches this one,
                // no drag begins and the selection stays.
                if (const std::optional<uint64_t> partner = roll_partner(*sequence, c)) roll_drag(*partner, false);
            }
            break;
        case ops::EditTool::Slip: {
            // Slip and Slide have no edge to compare, so linked clips join in when they start at
            // the same time as the grabbed one. The pressed part of the clip makes no difference.
            std::vector<uint64_t> partners = partners_of(c, same_start);
            select_with(c, partners);
            editor_.drag = tab::DragState{tab::DragState::Slip{c, x, std::move(partners)}};
            break;
        }
        case ops::EditTool::Slide: {
            std::vector<uint64_t> partners = partners_of(c, same_start);
            select_with(c, partners);
            editor_.drag = tab::DragState{tab::DragState::Slide{c, x, std::move(partners)}};
            break;
        }
        default: break;
    }
    notify();
}

// A right press on a clip selects it with its linked clips (a selected clip keeps the selection)
// and opens the clip menu there; anywhere else nothing happens, an open menu stays open.
void EditorCore::timeline_context_press(const ops::TimelinePointer& pointer) {
    if (!editor_.timeline_bounds || !editor_.active_tab()) return;
    const auto& bounds = *editor_.timeline_bounds;
    const float x = pointer.x - bounds.x - timeline::kHeaderWidth;
    const float y = pointer.y - bounds.y - timeline::kRulerHeight;
    // Presses on the headers or the ruler leave everything as it was, with no redraw.
    if (x < 0 || y < 0) return;
    const auto hit = timeline::clip_at(editor_, view.workspace == ops::Workspace::Captions, x, y);
    if (!hit) return;
    if (!contains(editor_.active_tab()->selection.clips, hit->clip_id)) {
        const bool linked = services_.settings ? services_.settings().linked : true;
        const uint64_t ids[] = {hit->clip_id};
        editor_.set_selection(only_clips(timeline::with_linked(editor_, ids, linked)));
    }
    // The pointer's own coordinates, not the lane ones worked out above.
    view.clip_menu_at = std::pair{pointer.x, pointer.y};
    notify();
}

void EditorCore::timeline_wheel(const ops::TimelinePointer& pointer, float dx, float dy) {
    tab::DocumentTab* tab = editor_.active_tab();
    if (!tab || !editor_.timeline_bounds) return;
    // Scrolling and zooming change the active tab's view in place. Control, Alt and Meta all count
    // as the zoom modifier, and `area_x` still includes the header width.
    timeline::wheel(tab->view, {.dx = dx,
                                .dy = dy,
                                .zoom_modifier = pointer.control || pointer.alt || pointer.meta,
                                .shift = pointer.shift,
                                .area_x = pointer.x - editor_.timeline_bounds->x});
    notify();
}

namespace {

// Where a panel item of the given length lands under the pointer: the track lane aimed at, if any,
// and the start on the frame grid, snapped as a move's is (clip edges, markers, the playhead, 0), its
// end too when the start found nothing near. None outside the timeline.
struct DropSpot {
    // Empty over the ruler and over a lane that is not a track; `at` is set either way.
    std::optional<commands::AimedLane> aimed;
    Rational at;
};

bool inside_timeline(const tab::Editor& editor, const ops::TimelinePointer& pointer) {
    if (!editor.timeline_bounds) return false;
    const tab::AreaBounds b = *editor.timeline_bounds;
    // The left and top edges belong to the area, the right and bottom ones do not: with an `x` of
    // 100 and a width of 400, 100 is inside and 500 is outside.
    return b.x <= pointer.x && pointer.x < b.x + b.width && b.y <= pointer.y && pointer.y < b.y + b.height;
}

std::optional<DropSpot> drop_spot(tab::Editor& editor, const tab::DocumentTab& tab, const document::Sequence& sequence,
                                  bool captions, bool snap_on, const ops::TimelinePointer& pointer, Rational length) {
    if (!inside_timeline(editor, pointer)) return std::nullopt;
    const tab::AreaBounds b = *editor.timeline_bounds;
    DropSpot spot;
    const float y = pointer.y - b.y - timeline::kRulerHeight;
    if (y >= 0)
        if (const auto lane = timeline::lane_at(editor, captions, y); lane && lane->kind == timeline::LaneKind::Track)
            spot.aimed = commands::AimedLane{lane->track_id, lane->audio};
    // Over the headers the distance is held at 0, so an item let go there lands at the view's
    // start.
    const double lane_x = std::max(static_cast<double>(pointer.x - b.x - timeline::kHeaderWidth), 0.0);
    // Zoom is in pixels per second. At 300 pixels past the headers, with a zoom of 100 and a view
    // that starts at 2, the time is 300 / 100 + 2 = 5, then moved to the frame grid.
    const Rational t = editor.snap_to_frame(
        Rational::from_seconds(std::max(lane_x / tab.view.zoom + tab.view.start, 0.0), 1'000'000));
    spot.at = t;
    if (snap_on) {
        const std::vector<Rational> points = timeline::snap_points_in(editor, sequence, {});
        const Rational snapped = timeline::snap_to_points(editor, points, t, true);
        if (snapped != t) {
            spot.at = snapped;
        } else {
            // The end is tried only when the start did not move. With a length of 4 and a start at
            // 5.9 the end is 9.9; a point at 10 draws it there and the start becomes 6.
            const Rational end = t + length;
            const Rational end_snapped = timeline::snap_to_points(editor, points, end, true);
            // Held at 0 because a snapped end may lie closer to the beginning than the length: an
            // end drawn to 3.9 with a length of 4 would start at -0.1.
            if (end_snapped != end) spot.at = document::time::max_time(end_snapped - length, Rational{});
        }
    }
    return spot;
}

// A title lands on the video lane under the pointer where that lane is free over it, else on the
// first free video track above V1, else on a new one: it never covers what the user did not aim at.
commands::DropLanes title_lanes(const document::Sequence& sequence, const std::optional<commands::AimedLane>& aimed,
                                const document::time::TimeRange& span) {
    commands::DropLanes lanes;
    if (aimed && !aimed->audio) {
        const auto& tracks = *sequence.video_tracks;
        // The search for a free track begins at the aimed lane's own index, so getting that lane's
        // id back means it is free over the whole span. Another id, or none, means the title would
        // cover something there.
        for (size_t i = 0; i < tracks.size(); ++i)
            if (tracks[i]->id == aimed->track_id &&
                commands::first_free_track(sequence.video_tracks, span, i) == aimed->track_id) {
                lanes.video_track = aimed->track_id;
                return lanes;
            }
    }
    // Index 1 skips the lowest video track, V1. If no track above it is free, the id stays empty
    // and the flag asks for a new one.
    lanes.video_track = commands::first_free_track(sequence.video_tracks, span, 1);
    lanes.new_video_track = !lanes.video_track;
    return lanes;
}

Rational title_length(const document::TitleSpec& title) { return Rational::integer(title.roll ? 10 : 4); }

std::optional<tab::DropPreview> title_drop_target(tab::Editor& editor, bool captions, bool snap_on,
                                                  const document::TitleSpec& title,
                                                  const ops::TimelinePointer& pointer) {
    const tab::DocumentTab* tab = editor.active_tab();
    if (tab == nullptr) return std::nullopt;
    const document::Sequence* sequence = commands::find_active_sequence(tab->current_project());
    if (sequence == nullptr) return std::nullopt;
    tab::DropPreview preview;
    // Set before the spot is worked out, because snapping the end needs the length.
    preview.length = title_length(title);
    const std::optional<DropSpot> spot = drop_spot(editor, *tab, *sequence, captions, snap_on, pointer, preview.length);
    if (!spot) return std::nullopt;
    preview.at = spot->at;
    preview.lanes = title_lanes(*sequence, spot->aimed, {preview.at, preview.length});
    return preview;
}

// A media item of the panels lands where it is let go: the half of the lane under the pointer on that
// lane, the other half where it covers nothing (commands::drop_lanes).
std::optional<tab::DropPreview> media_drop_target(tab::Editor& editor, bool captions, bool snap_on, uint64_t media,
                                                  const ops::TimelinePointer& pointer) {
    const tab::DocumentTab* tab = editor.active_tab();
    if (tab == nullptr) return std::nullopt;
    const document::Document& doc = tab->current_project();
    const document::MediaItem* item = commands::find_media(doc.timeline.media, media);
    const document::Sequence* sequence = commands::find_active_sequence(doc);
    if (item == nullptr || sequence == nullptr) return std::nullopt;
    tab::DropPreview preview;
    // The whole media, measured at the sequence's frame rate, so the preview's length belongs to
    // this sequence.
    preview.length = commands::whole_media_length(*item, sequence->video.rate);
    const std::optional<DropSpot> spot = drop_spot(editor, *tab, *sequence, captions, snap_on, pointer, preview.length);
    if (!spot) return std::nullopt;
    preview.at = spot->at;
    preview.lanes = commands::drop_lanes(*sequence, *item, spot->aimed, {preview.at, preview.length});
    return preview;
}

// The clip an effect or a look let go under the pointer applies to, outlined where it lies: the clip
// of the video lane aimed at under the pointer's time. None over empty space, a sound lane or the ruler.
std::optional<tab::DropPreview> clip_drop_target(tab::Editor& editor, bool captions,
                                                 const ops::TimelinePointer& pointer) {
    const tab::DocumentTab* tab = editor.active_tab();
    if (tab == nullptr) return std::nullopt;
    const document::Sequence* sequence = commands::find_active_sequence(tab->current_project());
    if (sequence == nullptr) return std::nullopt;
    // Snapping is off and the length is zero, because the question is which clip lies under the
    // pointer. A snapped time could fall on the neighbour.
    const std::optional<DropSpot> spot = drop_spot(editor, *tab, *sequence, captions, false, pointer, Rational{});
    if (!spot || !spot->aimed || spot->aimed->audio) return std::nullopt;
    const document::Track* track = commands::find_track(*sequence, spot->aimed->track_id);
    const document::Shared<document::Clip>* clip = track ? track->clip_at(spot->at) : nullptr;
    if (clip == nullptr) return std::nullopt;
    tab::DropPreview preview;
    // The outline takes the clip's own start and length, not the pointer's time, so it stays still
    // while the pointer moves within one clip.
    preview.at = (*clip)->start;
    preview.length = (*clip)->duration;
    preview.lanes.video_track = track->id;
    // Set by this helper alone; the title and media previews leave it empty.
    preview.onto_clip = (*clip)->id;
    return preview;
}

}  // namespace

void EditorCore::timeline_title_hover(const document::TitleSpec& title, const ops::TimelinePointer& pointer) {
    std::optional<tab::DropPreview> preview =
        title_drop_target(editor_, view.workspace == ops::Workspace::Captions,
                          services_.settings ? services_.settings().snap : true, title, pointer);
    if (!preview) editor_.snap_indicator.reset();
    // Pointer moves come often, and many give the same target. Comparing first avoids a redraw for
    // each of them.
    if (preview == editor_.drop_preview) return;
    editor_.drop_preview = std::move(preview);
    notify();
}

void EditorCore::timeline_title_drop(const document::TitleSpec& title, const ops::TimelinePointer& pointer) {
    // Remembered because the preview is cleared next: when nothing is placed, the window must
    // still be told to take the outline away.
    const bool previewed = editor_.drop_preview.has_value();
    editor_.drop_preview.reset();
    editor_.snap_indicator.reset();
    // Worked out again from the release position, not taken from the last hover, so a drop without
    // a hover before it works too.
    const std::optional<tab::DropPreview> target =
        title_drop_target(editor_, view.workspace == ops::Workspace::Captions,
                          services_.settings ? services_.settings().snap : true, title, pointer);
    if (!target) {
        if (previewed) notify();
        return;
    }
    monitor_.stop_playback();
    // When no title was added, the inspector and the guide stay as they are.
    if (!add_title_for(title, target->at, target->length, target->lanes.video_track)) return;
    view.inspector_tab = 1;
    tour_step("title");
    notify();
}

// The item has no name because the target does not depend on which effect or look is carried.
void EditorCore::timeline_clip_drop_hover(const ops::ClipDropItem&, const ops::TimelinePointer& pointer) {
    std::optional<tab::DropPreview> preview =
        clip_drop_target(editor_, view.workspace == ops::Workspace::Captions, pointer);
    if (preview == editor_.drop_preview) return;
    editor_.drop_preview = std::move(preview);
    notify();
}

// Applied as a click in the panel applies it, to the clip under the pointer, which becomes the
// selection so that the inspector shows what it got.
void EditorCore::timeline_clip_drop(const ops::ClipDropItem& item, const ops::TimelinePointer& pointer) {
    const bool previewed = editor_.drop_preview.has_value();
    editor_.drop_preview.reset();
    editor_.snap_indicator.reset();
    // Letting go outside the timeline gives no message; inside it, but not on a video clip, the
    // toast below says where to drop.
    if (!inside_timeline(editor_, pointer)) {
        if (previewed) notify();
        return;
    }
    const std::optional<tab::DropPreview> target =
        clip_drop_target(editor_, view.workspace == ops::Workspace::Captions, pointer);
    if (!target) {
        toast(std::string(l10n::text(EditorText::DropOnVideoClip)));
        if (previewed) notify();
        return;
    }
    // clip_drop_target fills `onto_clip` in every preview it returns, which this dereference
    // relies on.
    const uint64_t clip = *target->onto_clip;
    // A clip that is already selected keeps the selection around it. The look or effect still goes
    // to the clip under the pointer alone, not to the others selected.
    if (const tab::DocumentTab* tab = editor_.active_tab(); tab && !contains(tab->selection.clips, clip)) {
        const bool linked = services_.settings ? services_.settings().linked : EditorSettings{}.linked;
        const uint64_t ids[] = {clip};
        editor_.set_selection(only_clips(timeline::with_linked(editor_, ids, linked)));
    }
    if (item.kind == ops::ClipDropItem::Kind::Look)
        apply_look(clip, item.look);
    else
        apply_effect_to(item.effect, {clip});
    notify();
}

void EditorCore::timeline_drop_hover(uint64_t media, const ops::TimelinePointer& pointer) {
    std::optional<tab::DropPreview> preview =
        media_drop_target(editor_, view.workspace == ops::Workspace::Captions,
                          services_.settings ? services_.settings().snap : true, media, pointer);
    if (!preview) editor_.snap_indicator.reset();
    if (preview == editor_.drop_preview) return;
    editor_.drop_preview = std::move(preview);
    notify();
}

void EditorCore::timeline_drop_leave() {
    // With neither a preview nor an indicator shown there is nothing to take away, so no redraw is
    // asked for.
    if (!editor_.drop_preview && !editor_.snap_indicator) return;
    editor_.drop_preview.reset();
    editor_.snap_indicator.reset();
    notify();
}

void EditorCore::timeline_drop(uint64_t media, const std::string&, const ops::TimelinePointer& pointer) {
    const bool previewed = editor_.drop_preview.has_value();
    editor_.drop_preview.reset();
    tab::DocumentTab* tab = editor_.active_tab();
    if (tab == nullptr) return;
    if (!inside_timeline(editor_, pointer)) {
        if (previewed) notify();
        return;
    }
    const document::Document& doc = tab->current_project();
    // Checked ahead of the target, which would also come back empty for missing media: this way
    // the user gets a reason instead of a drop that does nothing.
    if (commands::find_media(doc.timeline.media, media) == nullptr) {
        report_refusal(l10n::text(EditorText::ClipMediaMissing));
        return;
    }
    const std::optional<tab::DropPreview> target =
        media_drop_target(editor_, view.workspace == ops::Workspace::Captions,
                          services_.settings ? services_.settings().snap : true, media, pointer);
    editor_.snap_indicator.reset();
    if (!target) {
        if (previewed) notify();
        return;
    }
    // Playback stops only once there is a place for the item; a drop that misses lets it go on.
    monitor_.stop_playback();
    // Builds a changed document beside the current one. A refusal returns with the project
    // untouched; otherwise commit_command puts the new document in place, with the placed clips as
    // the selection.
    auto placed = commands::place_dropped(doc, media, target->at, target->lanes);
    if (!placed) {
        report_refusal(commands::edit_error_text(placed.error()));
        return;
    }
    if (commit_command(l10n::text(EditorText::AddClip), std::move(placed->document), only_clips(placed->value)))
        tour_step("place");
}

// Each call undoes one layer, the topmost first: an open menu, then a running drag, then the
// guide, and last the selection. With a menu open over selected clips, the first Escape closes the
// menu and the next clears the selection, if no drag or guide is active.
void EditorCore::cancel() {
    if (view.clip_menu_at) {
        view.clip_menu_at.reset();
        notify();
    } else if (editor_.drag) {
        // What the drag already recorded stays as its one step.
        editor_.drag.reset();
        editor_.snap_indicator.reset();
        if (tab::DocumentTab* tab = editor_.active_tab()) tab->history.clear_last_edit();
        notify();
    } else if (GuideProgress::instance().guide()) {
        end_guide();
        notify();
    } else {
        editor_.set_selection({});
        notify();
    }
}

}  // namespace tavel_app::editor::core
