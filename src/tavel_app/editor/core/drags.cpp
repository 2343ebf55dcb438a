/*
 * Turns pointer movement over the timeline into scrubbing, scrolling, marquee selection and clip
 * edits, and holds the click actions of the razor and text tools. A drag lives in editor_.drag,
 * and timeline_drag_move chooses the work by its kind. Clip edits start from press_project, the
 * document as it stood when the drag first asked for it, so every move applies the whole distance
 * to the same base instead of adding to the last result. They are committed while the pointer
 * moves; timeline_drag_end only clears the drag state and closes the gesture.
 */
#include "tavel_app/editor/core/editor_core.h"

#include <algorithm>
#include <cmath>
#include <expected>

#include "l10n/catalogue.h"
#include "tavel_app/editor/commands/edited.h"
#include "tavel_app/editor/commands/lookup.h"
#include "tavel_app/editor/commands/split.h"
#include "tavel_app/editor/commands/titles.h"
#include "tavel_app/editor/commands/tool_edits.h"
#include "tavel_app/editor/commands/track_edits.h"
#include "tavel_app/editor/commands/track_queries.h"
#include "tavel_app/editor/commands/trim.h"
#include "tavel_app/editor/tab/recording.h"
#include "tavel_app/editor/timeline/lanes.h"
#include "tavel_app/editor/timeline/snap.h"

namespace tavel_app::editor::core {
namespace {

using commands::EditError;
using document::time::Rational;
using l10n::EditorText;

// Pointer positions count from the timeline's corner, lane positions from below the ruler and
// right of the headers; these two sizes convert between them, both for marquees and for the other
// drags.
constexpr float kHeaderWidth = 216.0f;
constexpr float kRulerHeight = 30.0f;

Rational micros(double seconds) { return Rational::from_seconds(seconds, 1'000'000); }

Rational one_frame(const document::Sequence& sequence) {
    const auto rate = sequence.video.rate;
    // The frame length is the inverted rate: 30000/1001 frames a second gives 1001/30000 s. A zero
    // numerator would become a zero denominator, hence the separate case.
    return rate.numerator == 0 ? Rational{} : Rational::make(rate.denominator, rate.numerator);
}

}  // namespace

// Answers the document that a drag's edits are computed from. The first call in a drag copies the
// current project and notes the revision, and later calls give the same copy. Without a drag or a
// tab it is simply the current project. The pointer leads into editor_.drag during a drag, so it
// must not be used after the drag is reset.
const document::Document* EditorCore::press_project() {
    const tab::DocumentTab* tab = editor_.active_tab();
    if (!editor_.drag || tab == nullptr) return editor_.current_project();
    tab::DragState& drag = *editor_.drag;
    // A revision other than the noted one ends the drag, because its base no longer belongs to the
    // tab's document. Commits made by the drag itself therefore need drag.revision to keep up with
    // the tab's.
    if (drag.revision && *drag.revision != tab->revision) {
        editor_.drag.reset();
        return nullptr;
    }
    if (!drag.press_project) {
        drag.press_project = tab->current_project();
        drag.revision = tab->revision;
    }
    return &*drag.press_project;
}

// The offsets count from the press, not from the previous move: 2 s and then 3 s leaves the clips
// 3 s away, not 5. Returns false when there is no base, the move is refused or the commit fails.
bool EditorCore::apply_move_drag(const std::vector<uint64_t>& clip_ids, Rational offset, int32_t video_offset,
                                 int32_t audio_offset) {
    const document::Document* base = press_project();
    if (base == nullptr) return false;
    document::Document copy = *base;
    // With no offset at all the untouched copy is still committed, which puts clips back when the
    // pointer returns to where it began.
    if (!offset.is_zero() || video_offset != 0 || audio_offset != 0) {
        document::Sequence* sequence = commands::active_sequence_for_edit(copy);
        if (sequence == nullptr) {
            toast(std::string(commands::edit_error_text(EditError::nothing_to_change)));
            return false;
        }
        commands::IdCounter ids{copy.timeline.next_id};
        const EditError moved = commands::move_clips_to(*sequence, ids, clip_ids, offset, video_offset, audio_offset);
        if (commands::is_refusal(moved)) {
            toast(std::string(commands::edit_error_text(moved)));
            return false;
        }
        // Ids handed out during the move are recorded in the copy, so later edits do not give them
        // out again.
        copy.timeline.next_id = ids.last;
    }
    return commit_merging(l10n::text(EditorText::MoveClips), std::move(copy));
}

void EditorCore::apply_edge_drag(uint64_t clip_id, uint8_t edge, Rational time, commands::TrimMode mode,
                                 std::span<const uint64_t> linked) {
    const document::Document* base = press_project();
    if (base == nullptr) return;
    std::vector<uint64_t> ids{clip_id};
    ids.insert(ids.end(), linked.begin(), linked.end());
    // A nonzero edge means the clip's end, and time is the edge's new position rather than a
    // distance. The partners are trimmed in the same call, so a refusal leaves all of them as they
    // were.
    auto trimmed = commands::trim_clip_edges(*base, ids, edge != 0, time, mode);
    if (!trimmed) {
        toast(std::string(commands::edit_error_text(trimmed.error())));
        return;
    }
    commit_merging(l10n::text(EditorText::Trim), std::move(trimmed->document));
}

namespace {

// The dragged clip comes first and its partners follow in their given order; duplicates are not
// removed.
std::vector<uint64_t> with_partners(uint64_t clip_id, std::span<const uint64_t> linked) {
    std::vector<uint64_t> ids{clip_id};
    ids.insert(ids.end(), linked.begin(), linked.end());
    return ids;
}

}  // namespace

// A tool edit of the drag: a refusal shows its message and changes nothing; an edit held back by
// the limits is committed as far as it went, and says so once a drag.
std::optional<Rational> EditorCore::commit_tool_edit(std::expected<commands::Edited<commands::ToolReach>, EditError> edited,
                                                     EditorText label) {
    if (!edited) {
        toast(std::string(commands::edit_error_text(edited.error())));
        return std::nullopt;
    }
    // The reach is copied out first, since the document is moved away on the next line.
    const commands::ToolReach reach = edited->value;
    commit_merging(l10n::text(label), std::move(edited->document));
    // held_told lives in the drag, so a new drag can show the message again. Without a drag there
    // is nowhere to note it and the message is shown each time.
    if (reach.held && !(editor_.drag && editor_.drag->held_told)) {
        if (editor_.drag) editor_.drag->held_told = true;
        toast(std::string(commands::edit_error_text(EditError::no_room)));
    }
    return reach.reached;
}

void EditorCore::apply_slip_drag(uint64_t clip_id, Rational amount, std::span<const uint64_t> linked) {
    const document::Document* base = press_project();
    if (base == nullptr) return;
    commit_tool_edit(commands::slip_clips(*base, with_partners(clip_id, linked), amount), EditorText::ChangeShownPart);
}

void EditorCore::apply_slide_drag(uint64_t clip_id, Rational amount, std::span<const uint64_t> linked) {
    const document::Document* base = press_project();
    if (base == nullptr) return;
    commit_tool_edit(commands::slide_clips(*base, with_partners(clip_id, linked), amount), EditorText::SlideClip);
}

// Answers where the cut really ended up, which may fall short of the asked time, or none when
// there is no base or the edit was refused.
std::optional<Rational> EditorCore::apply_roll_drag(uint64_t clip_id, Rational time, std::span<const uint64_t> linked) {
    const document::Document* base = press_project();
    if (base == nullptr) return std::nullopt;
    return commit_tool_edit(commands::roll_cuts(*base, with_partners(clip_id, linked), time), EditorText::MoveCut);
}

bool EditorCore::razor_click(uint64_t clip_id, Rational time, bool linked) {
    tab::DocumentTab* tab = editor_.active_tab();
    if (tab == nullptr) return false;
    // A click is a single edit, so it starts from the current project instead of the press copy
    // and goes through commit_command rather than commit_merging.
    auto split = commands::edit_active_sequence(tab->current_project(), [&](document::Sequence& s, commands::IdCounter& ids) {
        return commands::split_one_clip(s, ids, clip_id, time, linked);
    });
    if (!split) {
        report_refusal(commands::edit_error_text(split.error()));
        return false;
    }
    return commit_command(l10n::text(EditorText::Split), std::move(split->document), tab->selection);
}

void EditorCore::text_tool_click(Rational at, Rational duration) {
    if (editor_.active_tab() == nullptr) return;
    add_title_for(commands::title_spec_with_text(std::string(l10n::text(EditorText::YourTitle))), at, duration);
    // The tool goes back to Select after one click, whatever came of adding the title.
    view.tool = ops::EditTool::Select;
    notify();
}

void EditorCore::begin_move_drag(uint64_t grabbed, std::vector<uint64_t> clip_ids, float x) {
    const tab::DocumentTab* tab = editor_.active_tab();
    const document::Sequence* sequence = tab ? commands::find_active_sequence(tab->current_project()) : nullptr;
    if (sequence == nullptr) return;
    // Finding the clip's track here is what allows the track and clip lookups below to be
    // dereferenced without a check.
    auto place = commands::track_of_clip(sequence->video_tracks, sequence->audio_tracks, grabbed);
    if (!place) return;
    const bool audio = commands::find_track(*sequence, place->track_id)->kind == document::TrackKind::audio;
    const auto& tracks = *(audio ? sequence->audio_tracks : sequence->video_tracks);
    // The index counts within the video or the audio tracks alone, to be compared later with a
    // lane's index of the same kind.
    uint64_t index = 0;
    while (index < tracks.size() && tracks[index]->id != place->track_id) ++index;
    const double start = commands::find_clip(*sequence, grabbed)->start.to_seconds();
    // How far into the clip it was grabbed. At 100 pixels a second with the view starting at 2 s,
    // x = 300 is 5 s; a clip starting at 4 s gives 1 s, which later moves subtract so that the
    // clip does not jump to the pointer.
    const double offset = static_cast<double>(x) / tab->view.zoom + tab->view.start - start;
    editor_.drag = tab::DragState{tab::DragState::Move{std::move(clip_ids), audio, index, offset, false}};
}

std::optional<uint64_t> EditorCore::transition_at(float x, float y) {
    const tab::DocumentTab* tab = editor_.active_tab();
    if (tab == nullptr) return std::nullopt;
    auto lane = timeline::lane_at(editor_, view.workspace == ops::Workspace::Captions, y);
    if (!lane || lane->kind != timeline::LaneKind::Track) return std::nullopt;
    const document::Sequence* sequence = commands::find_active_sequence(tab->current_project());
    const document::Track* track = sequence ? commands::find_track(*sequence, lane->track_id) : nullptr;
    if (track == nullptr || track->transitions->empty()) return std::nullopt;
    // A marker is hit within 11 pixels of its middle both ways. Lane tops do not include the
    // vertical scroll, so it is taken off before comparing with y.
    if (std::abs(y - (lane->top + lane->height * 0.5f - tab->view.vertical_scroll)) > 11.0f) return std::nullopt;
    for (const auto& transition : *track->transitions) {
        // At 50 pixels a second with the view starting at 10 s, a transition at 12 s sits at x =
        // 100 and is hit from 89 to 111. The first match in the track's order wins.
        const auto marker = static_cast<float>((transition->at.to_seconds() - tab->view.start) * tab->view.zoom);
        if (std::abs(marker - x) <= 11.0f) return transition->id;
    }
    return std::nullopt;
}

void EditorCore::playhead_to_edit(uint64_t clip_id, bool end_edge) {
    tab::DocumentTab* tab = editor_.active_tab();
    if (tab == nullptr) return;
    const document::Sequence* sequence = commands::find_active_sequence(tab->current_project());
    const document::Clip* clip = sequence ? commands::find_clip(*sequence, clip_id) : nullptr;
    if (clip == nullptr) return;
    // For the end edge the playhead goes one frame before the end, so that it still lies on the
    // clip: at 25 frames a second a clip from 2 s to 5 s gives 4.96 s. A clip shorter than a frame
    // would put that before its start, hence the maximum.
    tab->playhead = end_edge ? document::time::max_time(clip->start, clip->end() - one_frame(*sequence)) : clip->start;
    tab->source_mode = false;
    notify();
}

// Runs on every move of a marquee drag, so the selection follows the rectangle while it is being
// drawn.
void EditorCore::finish_marquee(const tab::DragState::Marquee& marquee, bool shift) {
    tab::DocumentTab* tab = editor_.active_tab();
    if (tab == nullptr) return;
    const document::Sequence* sequence = commands::find_active_sequence(tab->current_project());
    if (sequence == nullptr) return;
    // fmin and fmax take the other operand when one is not a number.
    const float left = std::fmin(marquee.origin_x, marquee.current_x) - kHeaderWidth;
    const float right = std::fmax(marquee.origin_x, marquee.current_x) - kHeaderWidth;
    // Vertically the rectangle is brought into unscrolled lane positions, while horizontally the
    // clips are brought into view pixels below.
    const float top = std::fmin(marquee.origin_y, marquee.current_y) - kRulerHeight + tab->view.vertical_scroll;
    const float bottom = std::fmax(marquee.origin_y, marquee.current_y) - kRulerHeight + tab->view.vertical_scroll;
    const double scroll = tab->view.start;
    const double zoom = tab->view.zoom;
    // Without shift the selection starts empty, so clips the rectangle has left drop out; with
    // shift it adds to what the tab has selected.
    Selection selection = shift ? tab->selection : Selection{};
    for (const timeline::LaneRow& lane : timeline::lane_layout(*sequence, view.workspace == ops::Workspace::Captions)) {
        if (lane.kind != timeline::LaneKind::Track) continue;
        if (!(lane.top <= bottom && top <= lane.top + lane.height)) continue;
        const document::Track* track = commands::find_track(*sequence, lane.track_id);
        if (track == nullptr) continue;
        for (const auto& clip : *track->clips) {
            const double x0 = (clip->start.to_seconds() - scroll) * zoom;
            const double x1 = (clip->end().to_seconds() - scroll) * zoom;
            // Touching is enough, edges included, and a clip already selected is not added twice.
            // With the view at 2 s and 100 pixels a second, a clip from 3 s to 5 s spans 100 to
            // 300.
            if (x0 <= right && left <= x1 && std::ranges::find(selection.clips, clip->id) == selection.clips.end())
                selection.clips.push_back(clip->id);
        }
    }
    editor_.set_selection(std::move(selection));
    notify();
}

void EditorCore::timeline_drag_move(const ops::TimelinePointer& pointer) {
    tab::DocumentTab* tab = editor_.active_tab();
    if (!editor_.drag || !editor_.timeline_bounds) return;
    const tab::TimelineView view_now = timeline::active_view(editor_);
    const float x = pointer.x - editor_.timeline_bounds->x - kHeaderWidth;
    const float y = pointer.y - editor_.timeline_bounds->y - kRulerHeight;
    // A pointer over the headers counts as the left edge of the lanes. At 100 pixels a second with
    // the view starting at 4 s, x = 250 is 6.5 s.
    const double seconds = std::max(std::max(static_cast<double>(x), 0.0) / view_now.zoom + view_now.start, 0.0);
    const Rational t = editor_.snap_to_frame(micros(seconds));
    const EditorSettings settings = services_.settings ? services_.settings() : EditorSettings{};
    const bool captions = view.workspace == ops::Workspace::Captions;
    auto& kind = editor_.drag->kind;

    if (std::holds_alternative<tab::DragState::Scrub>(kind)) {
        set_playhead(t);
        return;
    }
    if (auto* hand = std::get_if<tab::DragState::Hand>(&kind)) {
        if (tab == nullptr) return;
        // Measured from the scroll at the press, so rounding does not add up: 200 pixels to the
        // right at 100 pixels a second shows a start 2 s earlier, but never before 0.
        tab->view.start = std::max(hand->press_scroll - static_cast<double>(x - hand->press_x) / view_now.zoom, 0.0);
        notify();
        return;
    }
    if (auto* marquee = std::get_if<tab::DragState::Marquee>(&kind)) {
        // The header and ruler sizes are added back because finish_marquee subtracts them from
        // both corners.
        marquee->current_x = x + kHeaderWidth;
        marquee->current_y = y + kRulerHeight;
        finish_marquee(*marquee, pointer.shift);
        return;
    }
    if (std::holds_alternative<tab::DragState::MonitorDrag>(kind)) return;

    // The remaining kinds edit clips. When this answers null the drag may just have been reset, so
    // kind must not be touched again. Clip positions below come from the press copy, not from the
    // edited document.
    const document::Document* press = press_project();
    const document::Sequence* sequence = press ? commands::find_active_sequence(*press) : nullptr;
    if (sequence == nullptr) return;
    auto snap = [&](Rational time, std::span<const uint64_t> excluded) {
        auto& points = editor_.drag->press_snap_points;
        // Points are gathered once a drag and then reused, so the excluded clips of the first call
        // hold for the whole drag. Leaving the dragged clips out keeps them from snapping to their
        // own old positions.
        if (!points && settings.snap) points = timeline::snap_points_in(editor_, *sequence, excluded);
        return timeline::snap_to_points(editor_, points ? *points : std::vector<Rational>{}, time, settings.snap);
    };

    if (auto* move = std::get_if<tab::DragState::Move>(&kind)) {
        std::optional<Rational> earliest;
        for (uint64_t id : move->clip_ids)
            if (const document::Clip* c = commands::find_clip(*sequence, id))
                earliest = earliest ? document::time::min_time(*earliest, c->start) : c->start;
        if (!earliest || move->clip_ids.empty()) return;
        // The first id is the anchor whose start is set against the pointer. grab_offset was
        // measured on the grabbed clip, so that clip has to come first in the list to stay under
        // the pointer.
        const document::Clip* anchor = commands::find_clip(*sequence, move->clip_ids.front());
        const Rational a = anchor ? anchor->start : *earliest;
        Rational p = editor_.snap_to_frame(
            micros(std::max(static_cast<double>(x) / view_now.zoom + view_now.start - move->grab_offset, 0.0)));
        // The start has the first claim to snap, and the end is tried only when the start stays
        // put. If a 2 s clip would end at 5.04 s and that end snaps to 5 s, it starts at 3 s.
        const Rational snapped = snap(p, move->clip_ids);
        if (snapped != p) {
            p = snapped;
        } else if (anchor) {
            const Rational end = p + anchor->duration;
            const Rational end_snapped = snap(end, move->clip_ids);
            if (end_snapped != end) p = end_snapped - anchor->duration;
        }
        // No clip may go before 0, so the earliest one limits the whole group: with clips at 2 s
        // and 5 s, pulling the second to 1 s asks for -4 s but gets -2 s, leaving them at 0 and 3
        // s.
        const Rational delta = document::time::max_time(p - a, -*earliest);
        int32_t offset = 0;
        // Only a track lane of the grabbed clip's own kind changes tracks; elsewhere the offset
        // stays 0. The indexes are made signed first, so going from track 2 to track 0 gives -2.
        if (auto lane = timeline::lane_at(editor_, captions, y))
            if (lane->kind == timeline::LaneKind::Track && lane->audio == move->grabbed_on_audio)
                offset = static_cast<int32_t>(static_cast<int64_t>(lane->index) - static_cast<int64_t>(move->track_index));
        // Copied because the edit below can reset the drag that move points into; the drag is
        // looked up afresh afterwards for the same reason.
        const std::vector<uint64_t> ids = move->clip_ids;
        const bool audio = move->grabbed_on_audio;
        if (apply_move_drag(ids, delta, audio ? 0 : offset, audio ? offset : 0)) {
            if (auto* still = editor_.drag ? std::get_if<tab::DragState::Move>(&editor_.drag->kind) : nullptr)
                still->moved = true;
            tour_step("arrange");
        }
        return;
    }
    if (auto* edge = std::get_if<tab::DragState::Edge>(&kind)) {
        // A copy, since applying the edit may reset the drag that holds the original. The roll,
        // slip and slide branches do likewise.
        const tab::DragState::Edge e = *edge;
        std::vector<uint64_t> excluded{e.clip_id};
        excluded.insert(excluded.end(), e.linked.begin(), e.linked.end());
        const Rational snapped = snap(t, excluded);
        apply_edge_drag(e.clip_id, e.edge, snapped, e.mode, e.linked);
        // Looked up in the current document after the trim, so the playhead shows where the edge
        // really is, even if the trim was refused.
        playhead_to_edit(e.clip_id, e.edge != 0);
        return;
    }
    if (auto* roll = std::get_if<tab::DragState::Roll>(&kind)) {
        const tab::DragState::Roll r = *roll;
        const Rational snapped = snap(t, {});
        const std::optional<Rational> cut = apply_roll_drag(r.clip_id, snapped, r.linked);
        // The playhead follows the cut as far as it got; with no result it goes to the pointer's
        // snapped time.
        if (tab::DocumentTab* now = editor_.active_tab()) now->playhead = cut.value_or(snapped);
        notify();
        return;
    }
    if (auto* slip = std::get_if<tab::DragState::Slip>(&kind)) {
        const tab::DragState::Slip s = *slip;
        // Dragging left gives a positive amount: 50 pixels at 100 pixels a second is 0.5 s. It is
        // not rounded to a frame here, unlike the slide below.
        apply_slip_drag(s.clip_id, micros((s.press_x - x) / view_now.zoom), s.linked);
        playhead_to_edit(s.clip_id, false);
        return;
    }
    if (auto* slide = std::get_if<tab::DragState::Slide>(&kind)) {
        const tab::DragState::Slide s = *slide;
        const double moved = static_cast<double>(x) - s.press_x;
        // The distance is rounded without its sign, which is put back afterwards, so equal drags
        // left and right give equal amounts.
        Rational d = editor_.snap_to_frame(micros(std::abs(moved) / view_now.zoom));
        if (moved < 0) d = -d;
        apply_slide_drag(s.clip_id, d, s.linked);
        return;
    }
}

void EditorCore::timeline_drag_end(const ops::TimelinePointer&) {
    if (!editor_.drag) return;
    // Moved out before the reset, because the kind still decides what follows.
    const tab::DragState ended = std::move(*editor_.drag);
    editor_.drag.reset();
    editor_.snap_indicator.reset();
    const bool edit = std::holds_alternative<tab::DragState::Move>(ended.kind) ||
                      std::holds_alternative<tab::DragState::Edge>(ended.kind) ||
                      std::holds_alternative<tab::DragState::Roll>(ended.kind) ||
                      std::holds_alternative<tab::DragState::Slip>(ended.kind) ||
                      std::holds_alternative<tab::DragState::Slide>(ended.kind);
    // Scrubbing, scrolling and marquees made no edit here, so they leave the history's last edit
    // alone.
    if (edit || std::holds_alternative<tab::DragState::MonitorDrag>(ended.kind))
        if (tab::DocumentTab* tab = editor_.active_tab()) tab->history.clear_last_edit();
    if (edit) tour_step("trim");
    notify();
}

}  // namespace tavel_app::editor::core
