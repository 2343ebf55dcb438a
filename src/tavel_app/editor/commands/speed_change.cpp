/*
 * Changes the speed of a clip together with the linked clips that start with it, and gives them
 * one common length. change_speed bounds the factor and runs change_speed_in on the active
 * sequence, which gathers the group, checks for locks and works out the length. Without ripple the
 * next clips limit that length; with ripple the later material on the unlocked tracks shifts by
 * the difference, before or after the speeds are set depending on its sign.
 */
#include "tavel_app/editor/commands/speed_change.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "document/time/frame_rate.h"
#include "tavel_app/editor/commands/edit_time.h"
#include "tavel_app/editor/commands/edited.h"
#include "tavel_app/editor/commands/lookup.h"
#include "tavel_app/editor/commands/move_copy_paste.h"
#include "tavel_app/editor/commands/track_edits.h"
#include "tavel_app/editor/commands/trim.h"

namespace tavel_app::editor::commands {
namespace {

using document::Clip;
using document::Document;
using document::Sequence;
using document::Track;
using document::time::FrameRate;
using document::time::Rational;

// The length the clip's source needs at the factor, on the frame grid, at least one frame.
Rational length_at(const Clip& clip, double factor, FrameRate rate) {
    // The length does not build on the clip's present speed: 4 s shown at double speed hold 8 s of
    // source, and factor 1 gives 8 s.
    const Rational source = clip.source_length();
    const Rational raw = microseconds(source.to_seconds() / factor);
    // At 25 frames a second, 1 s at factor 2 is 12.5 frames and snaps to 13.
    const Rational snapped = document::time::snap_to_frame(rate, raw);
    return document::time::max_time(snapped, one_frame(rate));
}

// Whether every member, lengthened to its new end, stays clear of the clip after it on its track:
// a ripple only moves the clips that start at or after the chosen clip's old end, so a shorter
// linked clip must not grow into one that starts before that.
bool members_fit_after_ripple(const Sequence& sequence, const std::vector<uint64_t>& members, Rational start,
                              Rational new_duration, Rational old_end) {
    for (uint64_t id : members) {
        auto room = room_before_next_clip(sequence.video_tracks, sequence.audio_tracks, start, id);
        if (!room || !(*room < new_duration))
            continue;
        // A clip at [0, 2) followed at 3 s has 3 s of room. If it must grow to 8 s and the old end
        // is 4, the follower stays put and the answer is no; followed at 4 s, it would move along.
        if (Rational::add_approx(start, *room) < old_end)
            return false;
    }
    return true;
}

EditError change_speed_in(Sequence& sequence, uint64_t clip_id, double factor, bool reverse, bool keep_pitch,
                          bool ripple) {
    const Clip* clip = find_clip(sequence, clip_id);
    if (!clip)
        return EditError::nothing_to_change;
    // Copied out now, because the edits below may replace the clip behind the pointer.
    const Rational start = clip->start;
    const Rational old_duration = clip->duration;

    const uint64_t chosen[] = {clip_id};
    std::vector<uint64_t> members;
    for (uint64_t id : linked_group(sequence.video_tracks, sequence.audio_tracks, chosen)) {
        const Clip* member = find_clip(sequence, id);
        // A linked clip that starts elsewhere keeps its speed and length, and its track may be
        // locked.
        if (member && member->start == start && std::ranges::find(members, id) == members.end())
            members.push_back(id);
    }
    if (EditError locked = check_clips_unlocked(sequence.video_tracks, sequence.audio_tracks, members);
        is_refusal(locked)) {
        return locked;
    }

    Rational new_duration = length_at(*clip, factor, sequence.video.rate);
    if (!ripple) {
        // The tightest track decides for the whole group: 8 s wanted with 4 s of room on one track
        // gives 4 s. This comes after snapping, so the result may be off the grid or below one
        // frame.
        for (uint64_t id : members) {
            if (auto room = room_before_next_clip(sequence.video_tracks, sequence.audio_tracks, start, id))
                new_duration = document::time::min_time(new_duration, *room);
        }
    }

    const Rational old_end = Rational::add_approx(start, old_duration);
    const Rational new_end = Rational::add_approx(start, new_duration);
    const Rational delta = Rational::sub_approx(new_end, old_end);
    auto set_speeds = [&] {
        return set_clip_speeds(sequence, members, factor, reverse, keep_pitch, new_duration);
    };
    auto shift_unlocked = [&] {
        edit_tracks(sequence, unlocked_track_ids(sequence.video_tracks, sequence.audio_tracks),
                    [&](Track& track) { shift_from(track, old_end, delta); });
    };

    if (!ripple || delta.is_zero())
        return set_speeds();
    // When lengthening, the later clips move away first, so that the group grows into free space.
    if (!delta.is_negative()) {
        if (!members_fit_after_ripple(sequence, members, start, new_duration, old_end))
            return EditError::no_room;
        shift_unlocked();
        return set_speeds();
    }
    // When shortening, the order turns round: the group must have its new end before
    // can_shift_back judges whether later clips fit behind it.
    if (EditError set = set_speeds(); is_refusal(set))
        return set;
    for (uint64_t id : unlocked_track_ids(sequence.video_tracks, sequence.audio_tracks)) {
        // With a shift of -2 s, a clip at 5 s would land at 3 s, on top of a neighbour at [3, 5),
        // and the change is refused.
        if (!can_shift_back(*find_track(sequence, id)->clips, old_end, delta))
            return EditError::no_room;
    }
    shift_unlocked();
    return EditError::ok;
}

}  // namespace

// The bound comes first in std::max on purpose: comparisons with NaN are false, so std::max
// returns its first argument.
std::expected<Document, EditError> change_speed(const Document& document, uint64_t clip_id, double factor,
                                                bool reverse, bool keep_pitch, bool ripple) {
    // NaN is taken as the slowest factor rather than carried into the lengths.
    const double clamped = std::min(std::max(kMinSpeedFactor, factor), kMaxSpeedFactor);
    return edit_active_sequence(document, [&](Sequence& sequence, IdCounter&) {
        return change_speed_in(sequence, clip_id, clamped, reverse, keep_pitch, ripple);
    });
}

}  // namespace tavel_app::editor::commands
