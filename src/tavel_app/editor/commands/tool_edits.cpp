/*
 * Carries out the roll, slip and slide on a copy of the document, leaving the input as it was. The
 * three share one course: spots_of finds the listed clips and refuses the whole edit if one is
 * missing or locked, a first pass narrows the limits of all clips to a common range, and a second
 * pass applies one clamped amount to them. Since the limits are complete before the first clip is
 * written, linked clips move by the same amount. The result reports what was reached and whether
 * it fell short of the request.
 */
#include "tavel_app/editor/commands/tool_edits.h"

#include <algorithm>
#include <vector>

#include "tavel_app/editor/commands/edit_time.h"
#include "tavel_app/editor/commands/lookup.h"
#include "tavel_app/editor/commands/track_edits.h"
#include "tavel_app/editor/commands/track_queries.h"

namespace tavel_app::editor::commands {
namespace {

using document::Clip;
using document::Document;
using document::Sequence;
using document::time::FrameRate;
using document::time::max_time;
using document::time::min_time;
using document::time::Rational;

// Where a listed clip sits in the copy being edited.
struct Spot {
    // The writing passes of roll and slide fetch the track again by this id; the pointer below
    // serves the measuring passes, which only read.
    uint64_t track_id = 0;
    size_t index = 0;
    const document::Track* track = nullptr;
};

// All or nothing: an empty list, or one id that is missing or on a locked track, refuses the edit.
// The spots keep the order of the ids, which slip_clips relies on to judge the first clip.
std::expected<std::vector<Spot>, EditError> spots_of(const Sequence& sequence, std::span<const uint64_t> ids) {
    if (ids.empty())
        return std::unexpected(EditError::nothing_to_change);
    std::vector<Spot> spots;
    for (uint64_t id : ids) {
        const auto place = find_clip_place(sequence.video_tracks, sequence.audio_tracks, id);
        if (!place)
            return std::unexpected(EditError::nothing_to_change);
        if (place->track->locked)
            return std::unexpected(EditError::track_locked);
        spots.push_back({place->track->id, place->clip_index, place->track});
    }
    return spots;
}

// Needs low <= high. roll_cuts returns before the call when its range is empty, and
// clamp_on_frames widens its range to hold 0.
Rational clamp_time(Rational t, Rational low, Rational high) { return t < low ? low : (high < t ? high : t); }

// The common range of every clip's limits, brought inwards onto the frame grid; 0 is always in it.
struct Range {
    Rational low;
    Rational high;
    // Intersects with another clip's limits: low can only rise and high can only fall.
    void narrow(Rational l, Rational h) {
        low = max_time(low, l);
        high = min_time(high, h);
    }
    // Rounds the ends inwards, so a limit is never overstepped: at 25 frames a second a low of
    // -0.5 s becomes -0.48 s, and a wanted -1 s gives -0.48 s. Taking in 0 turns a range with no
    // room into no movement rather than an error. A wanted value between the ends passes through
    // unrounded, so slip_clips snaps its amount beforehand.
    Rational clamp_on_frames(FrameRate rate, Rational wanted) const {
        const Rational l = min_time(frame_at_or_after(rate, low), Rational{});
        const Rational h = max_time(frame_at_or_before(rate, high), Rational{});
        return clamp_time(wanted, l, h);
    }
};

// A clip's source moved by a timeline delta at its speed, never before the media's start.
void advance_source(Clip& clip, Rational delta) {
    // A reversed clip keeps its source in, whatever the delta.
    if (clip.speed.reverse)
        return;
    // The delta is timeline time, so the speed scales it: 1 s at ratio 2 moves the source by 2 s.
    clip.source_in = at_least_zero(clip.source_in + microseconds(delta.to_seconds() * clip.speed.ratio));
}

}  // namespace

std::expected<Edited<ToolReach>, EditError> roll_cuts(const Document& document, std::span<const uint64_t> clip_ids,
                                                      Rational time) {
    Document copy = document;
    Sequence* sequence = active_sequence_for_edit(copy);
    if (!sequence)
        return std::unexpected(EditError::nothing_to_change);
    auto spots = spots_of(*sequence, clip_ids);
    if (!spots)
        return std::unexpected(spots.error());
    const FrameRate rate = sequence->video.rate;
    const Rational f = one_frame(rate);
    Rational earliest;
    Rational latest = Rational::max();
    for (const Spot& spot : *spots) {
        const auto& clips = *spot.track->clips;
        // There must be a cut to roll: the last clip of a track, or one followed by a gap, is
        // refused.
        if (spot.index + 1 >= clips.size() || clips[spot.index + 1]->start != clips[spot.index]->end())
            return std::unexpected(EditError::no_cut_near_playhead);
        const Clip& left = *clips[spot.index];
        const Clip& right = *clips[spot.index + 1];
        // The right clip keeps at least one frame, and the left one grows no longer than
        // max_duration, when that gives a limit.
        Rational late = right.end() - f;
        if (auto m = max_duration(left, copy.timeline.media, copy.timeline.sequences))
            late = min_time(late, left.start + *m);
        // The mirror case: the left clip keeps one frame, and the right one starts earlier only by
        // its head room. With the cut at 4 s and 0.51 s of head room, that is 3.49 s, which rounds
        // up to 3.52 s at 25 frames a second.
        Rational early = left.start + f;
        if (auto h = head_room(copy.timeline.media, right))
            early = max_time(early, right.start - *h);
        earliest = max_time(earliest, early);
        latest = min_time(latest, late);
    }
    // Rounding inwards can empty a range that held less than a frame, so the check for room has to
    // come after it.
    earliest = frame_at_or_after(rate, earliest);
    latest = frame_at_or_before(rate, latest);
    if (latest < earliest)
        return std::unexpected(EditError::no_room);
    const Rational cut = clamp_time(time, earliest, latest);
    for (const Spot& spot : *spots) {
        document::Track* editable = track_for_edit(*sequence, spot.track_id);
        auto& list = editable->clips.make_writable();
        Clip left = *list[spot.index];
        Clip right = *list[spot.index + 1];
        const Rational old_cut = left.end();
        const Rational delta = cut - old_cut;
        // Read before the start changes, because the new duration is worked out from it; the right
        // clip's end thus stays in place.
        const Rational right_end = right.end();
        left.duration = cut - left.start;
        right.start = cut;
        right.duration = right_end - cut;
        // Start and source in move together, so at forward speed the right clip still shows the
        // same source moment at a given timeline time.
        advance_source(right, delta);
        shift_all_keys(right, delta);
        list[spot.index] = document::Shared<Clip>(std::move(left));
        list[spot.index + 1] = document::Shared<Clip>(std::move(right));
        // Looks before writing: the transitions are made writable only when one sits on the old
        // cut, and otherwise stay shared.
        bool carried = false;
        for (const auto& transition : *editable->transitions)
            carried = carried || transition->at == old_cut;
        if (carried)
            for (auto& transition : editable->transitions.make_writable())
                if (transition->at == old_cut)
                    transition.make_writable().at = cut;
    }
    return Edited<ToolReach>{std::move(copy), {cut, cut != time}};
}

std::expected<Edited<ToolReach>, EditError> slip_clips(const Document& document, std::span<const uint64_t> clip_ids,
                                                       Rational amount) {
    Document copy = document;
    Sequence* sequence = active_sequence_for_edit(copy);
    if (!sequence)
        return std::unexpected(EditError::nothing_to_change);
    auto spots = spots_of(*sequence, clip_ids);
    if (!spots)
        return std::unexpected(spots.error());
    const FrameRate rate = sequence->video.rate;
    // Starts without limits; each clip that can slip narrows it.
    Range range{-Rational::max(), Rational::max()};
    std::vector<uint64_t> slipped;
    bool first = true;
    for (const Spot& spot : *spots) {
        const Clip& clip = *(*spot.track->clips)[spot.index];
        const auto* source = std::get_if<document::ClipSource::Media>(&clip.source.value);
        const document::MediaItem* media = source ? find_media(copy.timeline.media, source->media) : nullptr;
        // The first clip decides whether the slip is refused. A later one without media is passed
        // over.
        if (first && source == nullptr)
            return std::unexpected(EditError::no_video_clip_selected);
        if (first && media == nullptr)
            return std::unexpected(EditError::media_missing);
        first = false;
        // These clips neither move nor limit the others. The ratio must be positive because the
        // limits below divide by it.
        if (media == nullptr || media->kind == document::MediaKind::image || clip.speed.reverse ||
            !(clip.speed.ratio > 0))
            continue;
        // The source in may go from the media's start to where the clip's part ends with the media.
        const Rational room = at_least_zero(media->duration - clip.source_length());
        // Source distances become timeline distances by dividing by the speed: with a source in of
        // 6 s, room of 20 s and ratio 2, the slip may go from -3 s to 7 s.
        range.narrow(microseconds(-clip.source_in.to_seconds() / clip.speed.ratio),
                     microseconds((room - clip.source_in).to_seconds() / clip.speed.ratio));
        slipped.push_back(clip.id);
    }
    // Whole frames of the timeline, so that a source on frames stays on them.
    const Rational size = amount.is_negative() ? -amount : amount;
    const Rational frames = rate.numerator == 0 ? size : document::time::snap_to_frame(rate, size);
    const Rational wanted = amount.is_negative() ? -frames : frames;
    // When no clip can slip, the amount is 0, and the result below does not count that as held.
    const Rational delta = slipped.empty() ? Rational{} : range.clamp_on_frames(rate, wanted);
    for (uint64_t id : slipped)
        advance_source(*clip_for_edit(*sequence, id), delta);
    return Edited<ToolReach>{std::move(copy), {delta, delta != wanted && !slipped.empty()}};
}

std::expected<Edited<ToolReach>, EditError> slide_clips(const Document& document, std::span<const uint64_t> clip_ids,
                                                        Rational amount) {
    Document copy = document;
    Sequence* sequence = active_sequence_for_edit(copy);
    if (!sequence)
        return std::unexpected(EditError::nothing_to_change);
    auto spots = spots_of(*sequence, clip_ids);
    if (!spots)
        return std::unexpected(spots.error());
    const FrameRate rate = sequence->video.rate;
    const Rational f = one_frame(rate);
    Range range{-Rational::max(), Rational::max()};
    for (const Spot& spot : *spots) {
        const auto& clips = *spot.track->clips;
        const Clip& c = *clips[spot.index];
        // The neighbours before and after, null at either end of the track.
        const Clip* b = spot.index > 0 ? &*clips[spot.index - 1] : nullptr;
        const Clip* a = spot.index + 1 < clips.size() ? &*clips[spot.index + 1] : nullptr;
        const bool b_adjacent = b && b->end() == c.start;
        const bool a_adjacent = a && c.end() == a->start;
        // To the left, a touching neighbour can shrink to one frame, a gap can be used up, and
        // without a neighbour the clip can go back to time 0. With a touching clip from 0 to 4 s
        // at 25 frames a second, the limit is -3.96 s.
        Rational low = b_adjacent ? b->start + f - c.start : b ? b->end() - c.start : -c.start;
        // Sliding left makes a touching clip after start earlier, which takes source from before
        // its present start.
        if (a_adjacent)
            if (auto h = head_room(copy.timeline.media, *a))
                low = max_time(low, -*h);
        Rational high = a_adjacent ? a->end() - f - c.end() : a ? a->start - c.end() : Rational::max() - c.end();
        // Sliding right lengthens a touching clip before, which cannot outgrow its max_duration.
        if (b_adjacent)
            if (auto m = max_duration(*b, copy.timeline.media, copy.timeline.sequences))
                high = min_time(high, b->start + *m - b->end());
        range.narrow(low, high);
    }
    const Rational delta = range.clamp_on_frames(rate, amount);
    if (!delta.is_zero()) {
        for (const Spot& spot : *spots) {
            document::Track* editable = track_for_edit(*sequence, spot.track_id);
            const auto& clips = *editable->clips;
            const size_t index = spot.index;
            // Read from the positions before the move; a neighbour across a gap is left unchanged.
            const bool b_adjacent = index > 0 && clips[index - 1]->end() == clips[index]->start;
            const bool a_adjacent = index + 1 < clips.size() && clips[index]->end() == clips[index + 1]->start;
            std::vector<Clip> changed;
            for (size_t i = 0; i < clips.size(); ++i) {
                Clip clip = *clips[i];
                if (b_adjacent && i + 1 == index)
                    clip.duration = clip.duration + delta;
                if (i == index)
                    clip.start = clip.start + delta;
                if (a_adjacent && i == index + 1) {
                    // Start and duration change by opposite amounts, so this neighbour's end stays
                    // put and clips further on do not move.
                    clip.start = clip.start + delta;
                    clip.duration = clip.duration - delta;
                    advance_source(clip, delta);
                    shift_all_keys(clip, delta);
                }
                changed.push_back(std::move(clip));
            }
            // The new list is built in full first, since clips refers to the one replaced here.
            // Transitions are checked afterwards, against the new positions.
            set_clips(*editable, std::move(changed));
            drop_stray_transitions(*editable);
        }
    }
    return Edited<ToolReach>{std::move(copy), {delta, delta != amount}};
}

}  // namespace tavel_app::editor::commands
