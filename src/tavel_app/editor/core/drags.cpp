#include "tavel_app/editor/core/editor_core.h"

#include <algorithm>
#include <cmath>
#include <expected>

#include "l10n/catalogue.h"
#include "tavel_app/editor/commands/edited.h"
#include "tavel_app/editor/commands/lookup.h"
#include "tavel_app/editor/commands/split.h"
#include "tavel_app/editor/commands/titles.h"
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

constexpr float kHeaderWidth = 216.0f;
constexpr float kRulerHeight = 30.0f;

Rational micros(double seconds) { return Rational::from_seconds(seconds, 1'000'000); }

Rational one_frame(const document::Sequence& sequence) {
    const auto rate = sequence.video.rate;
    return rate.numerator == 0 ? Rational{} : Rational::make(rate.denominator, rate.numerator);
}

// The clip's track and index in a sequence being edited.
struct Placed {
    document::Track* track = nullptr;
    size_t index = 0;
};

Placed place_for_edit(document::Sequence& sequence, uint64_t clip_id) {
    auto place = commands::track_of_clip(sequence.video_tracks, sequence.audio_tracks, clip_id);
    if (!place) return {};
    return {commands::track_for_edit(sequence, place->track_id), place->index};
}

// The unlocked track of the active sequence that holds the clip, in a copy being edited.
struct Located {
    document::Sequence* sequence;
    const document::Track* track;
    size_t index;
};

std::expected<Located, EditError> locate_unlocked(document::Document& copy, uint64_t clip_id) {
    document::Sequence* sequence = commands::active_sequence_for_edit(copy);
    if (sequence == nullptr) return std::unexpected(EditError::nothing_to_change);
    auto place = commands::find_clip_place(sequence->video_tracks, sequence->audio_tracks, clip_id);
    if (!place) return std::unexpected(EditError::nothing_to_change);
    if (place->track->locked) return std::unexpected(EditError::track_locked);
    return Located{sequence, place->track, place->clip_index};
}

Rational clamp_time(Rational t, Rational low, Rational high) { return t < low ? low : (high < t ? high : t); }

// A clip's source moved by a timeline delta at its speed, never before the media's start.
void advance_source(document::Clip& clip, Rational delta) {
    if (clip.speed.reverse) return;
    Rational in = clip.source_in + micros(delta.to_seconds() * clip.speed.ratio);
    clip.source_in = in.is_negative() ? Rational{} : in;
}

}  // namespace

const document::Document* EditorCore::press_project() {
    const tab::DocumentTab* tab = editor_.active_tab();
    if (!editor_.drag || tab == nullptr) return editor_.current_project();
    tab::DragState& drag = *editor_.drag;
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

bool EditorCore::apply_move_drag(const std::vector<uint64_t>& clip_ids, Rational offset, int32_t video_offset,
                                 int32_t audio_offset) {
    const document::Document* base = press_project();
    if (base == nullptr) return false;
    document::Document copy = *base;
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
    auto trimmed = commands::trim_clip_edges(*base, ids, edge != 0, time, mode);
    if (!trimmed) {
        toast(std::string(commands::edit_error_text(trimmed.error())));
        return;
    }
    commit_merging(l10n::text(EditorText::Trim), std::move(trimmed->document));
}

void EditorCore::apply_slip_drag(uint64_t clip_id, Rational amount) {
    const document::Document* base = press_project();
    if (base == nullptr) return;
    document::Document copy = *base;
    auto refuse = [this](EditError e) { toast(std::string(commands::edit_error_text(e))); };
    document::Sequence* sequence = commands::active_sequence_for_edit(copy);
    const document::Clip* clip = sequence ? commands::find_clip(*sequence, clip_id) : nullptr;
    if (clip == nullptr) return refuse(EditError::nothing_to_change);
    const auto* media_source = std::get_if<document::ClipSource::Media>(&clip->source.value);
    if (media_source == nullptr) return refuse(EditError::no_video_clip_selected);
    const document::MediaItem* media = commands::find_media(copy.timeline.media, media_source->media);
    if (media == nullptr) return refuse(EditError::media_missing);
    if (media->kind != document::MediaKind::image) {
        const Rational d = micros(amount.to_seconds() * clip->speed.ratio);
        Rational room = media->duration - clip->source_length();
        if (room.is_negative()) room = Rational{};
        Rational in = clip->source_in + d;
        in = in.is_negative() ? Rational{} : document::time::min_time(in, room);
        Placed placed = place_for_edit(*sequence, clip_id);
        if (placed.track == nullptr) return refuse(EditError::nothing_to_change);
        if (placed.track->locked) return refuse(EditError::track_locked);
        commands::clip_for_edit(*sequence, clip_id)->source_in = in;
    }
    commit_merging(l10n::text(EditorText::ChangeShownPart), std::move(copy));
}

void EditorCore::apply_slide_drag(uint64_t clip_id, Rational amount) {
    const document::Document* base = press_project();
    if (base == nullptr) return;
    document::Document copy = *base;
    auto refuse = [this](EditError e) { toast(std::string(commands::edit_error_text(e))); };
    auto located = locate_unlocked(copy, clip_id);
    if (!located) return refuse(located.error());
    const auto [sequence, track, index] = *located;
    const auto& clips = *track->clips;
    const document::Clip c = *clips[index];
    const document::Clip* b = index > 0 ? &*clips[index - 1] : nullptr;
    const document::Clip* a = index + 1 < clips.size() ? &*clips[index + 1] : nullptr;
    const bool b_adjacent = b && b->end() == c.start;
    const bool a_adjacent = a && c.end() == a->start;
    const Rational f = one_frame(*sequence);
    Rational low = b_adjacent ? b->start + f - c.start : b ? b->end() - c.start : -c.start;
    if (a_adjacent)
        if (auto h = commands::head_room(copy.timeline.media, *a)) low = document::time::max_time(low, -*h);
    Rational high = a_adjacent ? a->end() - f - c.end() : a ? a->start - c.end() : Rational::max() - c.end();
    if (b_adjacent)
        if (auto m = commands::max_duration(*b, copy.timeline.media, copy.timeline.sequences))
            high = document::time::min_time(high, b->start + *m - b->end());
    low = document::time::min_time(low, Rational{});
    high = document::time::max_time(high, Rational{});
    const Rational delta = clamp_time(amount, low, high);
    if (!delta.is_zero()) {
        std::vector<document::Clip> changed;
        for (size_t i = 0; i < clips.size(); ++i) {
            document::Clip clip = *clips[i];
            if (b_adjacent && i + 1 == index) clip.duration = clip.duration + delta;
            if (i == index) clip.start = clip.start + delta;
            if (a_adjacent && i == index + 1) {
                clip.start = clip.start + delta;
                clip.duration = clip.duration - delta;
                advance_source(clip, delta);
                commands::shift_all_keys(clip, delta);
            }
            changed.push_back(std::move(clip));
        }
        document::Track* editable = commands::track_for_edit(*sequence, track->id);
        commands::set_clips(*editable, std::move(changed));
        commands::drop_stray_transitions(*editable);
    }
    commit_merging(l10n::text(EditorText::SlideClip), std::move(copy));
}

void EditorCore::apply_roll_drag(uint64_t clip_id, Rational time) {
    const document::Document* base = press_project();
    if (base == nullptr) return;
    document::Document copy = *base;
    auto refuse = [this](EditError e) { toast(std::string(commands::edit_error_text(e))); };
    auto located = locate_unlocked(copy, clip_id);
    if (!located) return refuse(located.error());
    const auto [sequence, track, index] = *located;
    const auto& clips = *track->clips;
    if (index + 1 >= clips.size() || clips[index + 1]->start != clips[index]->end())
        return refuse(EditError::no_cut_near_playhead);
    document::Clip left = *clips[index];
    document::Clip right = *clips[index + 1];
    const Rational f = one_frame(*sequence);
    Rational latest = right.end() - f;
    if (auto m = commands::max_duration(left, copy.timeline.media, copy.timeline.sequences))
        latest = document::time::min_time(latest, left.start + *m);
    Rational earliest = left.start + f;
    if (auto h = commands::head_room(copy.timeline.media, right))
        earliest = document::time::max_time(earliest, right.start - *h);
    if (latest < earliest) return refuse(EditError::no_room);
    const Rational old_cut = left.end();
    const Rational cut = clamp_time(time, earliest, latest);
    const Rational delta = cut - old_cut;
    const Rational right_end = right.end();
    left.duration = cut - left.start;
    right.start = cut;
    right.duration = right_end - cut;
    advance_source(right, delta);
    commands::shift_all_keys(right, delta);
    document::Track* editable = commands::track_for_edit(*sequence, track->id);
    auto& list = editable->clips.make_writable();
    list[index] = document::Shared<document::Clip>(std::move(left));
    list[index + 1] = document::Shared<document::Clip>(std::move(right));
    bool carried = false;
    for (const auto& transition : *editable->transitions) carried = carried || transition->at == old_cut;
    if (carried)
        for (auto& transition : editable->transitions.make_writable())
            if (transition->at == old_cut) transition.make_writable().at = cut;
    commit_merging(l10n::text(EditorText::MoveCut), std::move(copy));
}

bool EditorCore::razor_click(uint64_t clip_id, Rational time, bool linked) {
    tab::DocumentTab* tab = editor_.active_tab();
    if (tab == nullptr) return false;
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
    view.tool = ops::EditTool::Select;
    notify();
}

void EditorCore::begin_move_drag(uint64_t grabbed, std::vector<uint64_t> clip_ids, float x) {
    const tab::DocumentTab* tab = editor_.active_tab();
    const document::Sequence* sequence = tab ? commands::find_active_sequence(tab->current_project()) : nullptr;
    if (sequence == nullptr) return;
    auto place = commands::track_of_clip(sequence->video_tracks, sequence->audio_tracks, grabbed);
    if (!place) return;
    const bool audio = commands::find_track(*sequence, place->track_id)->kind == document::TrackKind::audio;
    const auto& tracks = *(audio ? sequence->audio_tracks : sequence->video_tracks);
    uint64_t index = 0;
    while (index < tracks.size() && tracks[index]->id != place->track_id) ++index;
    const double start = commands::find_clip(*sequence, grabbed)->start.to_seconds();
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
    if (std::abs(y - (lane->top + lane->height * 0.5f - tab->view.vertical_scroll)) > 11.0f) return std::nullopt;
    for (const auto& transition : *track->transitions) {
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
    tab->playhead = end_edge ? document::time::max_time(clip->start, clip->end() - one_frame(*sequence)) : clip->start;
    tab->source_mode = false;
    notify();
}

void EditorCore::finish_marquee(const tab::DragState::Marquee& marquee, bool shift) {
    tab::DocumentTab* tab = editor_.active_tab();
    if (tab == nullptr) return;
    const document::Sequence* sequence = commands::find_active_sequence(tab->current_project());
    if (sequence == nullptr) return;
    // fmin and fmax take the other operand when one is not a number.
    const float left = std::fmin(marquee.origin_x, marquee.current_x) - kHeaderWidth;
    const float right = std::fmax(marquee.origin_x, marquee.current_x) - kHeaderWidth;
    const float top = std::fmin(marquee.origin_y, marquee.current_y) - kRulerHeight + tab->view.vertical_scroll;
    const float bottom = std::fmax(marquee.origin_y, marquee.current_y) - kRulerHeight + tab->view.vertical_scroll;
    const double scroll = tab->view.start;
    const double zoom = tab->view.zoom;
    Selection selection = shift ? tab->selection : Selection{};
    for (const timeline::LaneRow& lane : timeline::lane_layout(*sequence, view.workspace == ops::Workspace::Captions)) {
        if (lane.kind != timeline::LaneKind::Track) continue;
        if (!(lane.top <= bottom && top <= lane.top + lane.height)) continue;
        const document::Track* track = commands::find_track(*sequence, lane.track_id);
        if (track == nullptr) continue;
        for (const auto& clip : *track->clips) {
            const double x0 = (clip->start.to_seconds() - scroll) * zoom;
            const double x1 = (clip->end().to_seconds() - scroll) * zoom;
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
        tab->view.start = std::max(hand->press_scroll - static_cast<double>(x - hand->press_x) / view_now.zoom, 0.0);
        notify();
        return;
    }
    if (auto* marquee = std::get_if<tab::DragState::Marquee>(&kind)) {
        marquee->current_x = x + kHeaderWidth;
        marquee->current_y = y + kRulerHeight;
        finish_marquee(*marquee, pointer.shift);
        return;
    }
    if (std::holds_alternative<tab::DragState::MonitorDrag>(kind)) return;

    const document::Document* press = press_project();
    const document::Sequence* sequence = press ? commands::find_active_sequence(*press) : nullptr;
    if (sequence == nullptr) return;
    auto snap = [&](Rational time, std::span<const uint64_t> excluded) {
        auto& points = editor_.drag->press_snap_points;
        if (!points && settings.snap) points = timeline::snap_points_in(editor_, *sequence, excluded);
        return timeline::snap_to_points(editor_, points ? *points : std::vector<Rational>{}, time, settings.snap);
    };

    if (auto* move = std::get_if<tab::DragState::Move>(&kind)) {
        std::optional<Rational> earliest;
        for (uint64_t id : move->clip_ids)
            if (const document::Clip* c = commands::find_clip(*sequence, id))
                earliest = earliest ? document::time::min_time(*earliest, c->start) : c->start;
        if (!earliest || move->clip_ids.empty()) return;
        const document::Clip* anchor = commands::find_clip(*sequence, move->clip_ids.front());
        const Rational a = anchor ? anchor->start : *earliest;
        Rational p = editor_.snap_to_frame(
            micros(std::max(static_cast<double>(x) / view_now.zoom + view_now.start - move->grab_offset, 0.0)));
        const Rational snapped = snap(p, move->clip_ids);
        if (snapped != p) {
            p = snapped;
        } else if (anchor) {
            const Rational end = p + anchor->duration;
            const Rational end_snapped = snap(end, move->clip_ids);
            if (end_snapped != end) p = end_snapped - anchor->duration;
        }
        const Rational delta = document::time::max_time(p - a, -*earliest);
        int32_t offset = 0;
        if (auto lane = timeline::lane_at(editor_, captions, y))
            if (lane->kind == timeline::LaneKind::Track && lane->audio == move->grabbed_on_audio)
                offset = static_cast<int32_t>(static_cast<int64_t>(lane->index) - static_cast<int64_t>(move->track_index));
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
        const tab::DragState::Edge e = *edge;
        std::vector<uint64_t> excluded{e.clip_id};
        excluded.insert(excluded.end(), e.linked.begin(), e.linked.end());
        const Rational snapped = snap(t, excluded);
        apply_edge_drag(e.clip_id, e.edge, snapped, e.mode, e.linked);
        playhead_to_edit(e.clip_id, e.edge != 0);
        return;
    }
    if (auto* roll = std::get_if<tab::DragState::Roll>(&kind)) {
        const uint64_t clip = roll->clip_id;
        const Rational snapped = snap(t, {});
        apply_roll_drag(clip, snapped);
        if (tab::DocumentTab* now = editor_.active_tab()) now->playhead = snapped;
        notify();
        return;
    }
    if (auto* slip = std::get_if<tab::DragState::Slip>(&kind)) {
        const uint64_t clip = slip->clip_id;
        apply_slip_drag(clip, micros((slip->press_x - x) / view_now.zoom));
        playhead_to_edit(clip, false);
        return;
    }
    if (auto* slide = std::get_if<tab::DragState::Slide>(&kind)) {
        const uint64_t clip = slide->clip_id;
        const double moved = static_cast<double>(x) - slide->press_x;
        Rational d = editor_.snap_to_frame(micros(std::abs(moved) / view_now.zoom));
        if (moved < 0) d = -d;
        apply_slide_drag(clip, d);
        return;
    }
}

void EditorCore::timeline_drag_end(const ops::TimelinePointer&) {
    if (!editor_.drag) return;
    const tab::DragState ended = std::move(*editor_.drag);
    editor_.drag.reset();
    editor_.snap_indicator.reset();
    const bool edit = std::holds_alternative<tab::DragState::Move>(ended.kind) ||
                      std::holds_alternative<tab::DragState::Edge>(ended.kind) ||
                      std::holds_alternative<tab::DragState::Roll>(ended.kind) ||
                      std::holds_alternative<tab::DragState::Slip>(ended.kind) ||
                      std::holds_alternative<tab::DragState::Slide>(ended.kind);
    if (edit || std::holds_alternative<tab::DragState::MonitorDrag>(ended.kind))
        if (tab::DocumentTab* tab = editor_.active_tab()) tab->history.clear_last_edit();
    if (edit) tour_step("trim");
    notify();
}

}  // namespace tavel_app::editor::core
