/*
 * Takes clips or a time range out of a sequence and, in the ripple forms, pulls later material
 * back over the hole. Removal by id checks the list first, rebuilds the clip lists of the tracks
 * concerned and then drops transitions that lost their clip edge; the ripple form notes the clips'
 * ranges beforehand and closes the joined gaps from the last to the first. Removal by range runs
 * one clearing edit per unlocked track, with new ids drawn from the caller's counter. The
 * functions that take a Document wrap these edits through edit_active_sequence and return either a
 * new document or the refusal.
 */
#include "tavel_app/editor/commands/remove.h"

#include <algorithm>
#include <unordered_set>
#include <vector>

#include "tavel_app/editor/commands/edited.h"
#include "tavel_app/editor/commands/lookup.h"
#include "tavel_app/editor/commands/move_copy_paste.h"
#include "tavel_app/editor/commands/track_edits.h"
#include "tavel_app/editor/commands/track_queries.h"

namespace tavel_app::editor::commands {
namespace {

using document::Clip;
using document::Document;
using document::Sequence;
using document::Shared;
using document::SharedList;
using document::Track;
using document::time::Rational;
using document::time::TimeRange;

// The second value is a length, not an end: the range runs from 10 s to 11 s.
const TimeRange kSelfTestRange{Rational::integer(10), Rational::integer(1)};

// Sorted by start (stably) and joined where a range starts at or before the end of the one before.
std::vector<TimeRange> merged(std::vector<TimeRange> ranges) {
    // The loop below compares a range with the last joined one alone, which is enough only when
    // the starts ascend.
    std::ranges::stable_sort(ranges,
                             [](const TimeRange& a, const TimeRange& b) { return a.start < b.start; });
    std::vector<TimeRange> joined;
    for (const TimeRange& range : ranges) {
        // Touching counts as joined: [5, 10) and [10, 12) give [5, 12), because 10 is not less
        // than 10.
        if (!joined.empty() && !(joined.back().end() < range.start)) {
            TimeRange& last = joined.back();
            // The later of the two ends is kept, since a range may lie wholly inside the one
            // before: [10, 20) followed by [14, 16) must stay [10, 20).
            last = TimeRange::between(last.start, document::time::max_time(last.end(), range.end()));
            continue;
        }
        joined.push_back(range);
    }
    return joined;
}

}  // namespace

EditError remove_clips(Sequence& sequence, std::span<const uint64_t> clip_ids) {
    if (clip_ids.empty())
        return EditError::nothing_to_change;
    // This has to come before the first edit, so that a list with one bad id leaves the sequence
    // as it was.
    if (EditError checked = check_clips_unlocked(sequence.video_tracks, sequence.audio_tracks, clip_ids);
        is_refusal(checked))
        return checked;

    const std::unordered_set<uint64_t> removed(clip_ids.begin(), clip_ids.end());
    // A few ids are compared directly, and found through the tracks' indexes: only the tracks that
    // hold one are walked. The tracks are asked before they are copied, so their indexes are kept.
    const bool few = clip_ids.size() <= 8;
    // Reads clip_ids or the set, whichever suits the size of the list; a repeated id makes no
    // difference to either.
    const auto is_removed = [&](const Shared<Clip>& c) {
        return few ? std::ranges::find(clip_ids, c->id) != clip_ids.end() : removed.contains(c->id);
    };
    std::vector<uint64_t> holding;
    for (const document::SharedList<Track>* tracks : {&sequence.video_tracks, &sequence.audio_tracks}) {
        for (const Shared<Track>& track : **tracks) {
            const bool holds = few ? std::ranges::any_of(clip_ids, [&](uint64_t id) { return track->find_clip(id).has_value(); })
                                   : std::ranges::any_of(*track->clips, is_removed);
            if (holds)
                holding.push_back(track->id);
        }
    }
    // Tracks without a listed clip are left out of this edit, so their clip lists are not rebuilt.
    // The order of the kept clips does not change.
    edit_tracks(sequence, holding, [&](Track& track) {
        std::vector<Shared<Clip>> kept;
        kept.reserve(track.clips->size());
        for (const Shared<Clip>& clip : *track.clips) {
            if (!is_removed(clip))
                kept.push_back(clip);
        }
        // Must run before the assignment below, while track.clips is still the list about to be
        // replaced.
        track.moved_run.replacing(track.clips);
        track.clips = SharedList<Clip>(std::move(kept));
    });
    // Comes after the removal because a transition is judged by the clip edges that remain: one at
    // 2 s between two removed clips goes, one at the start of a kept clip stays.
    edit_tracks(sequence, all_track_ids(sequence.video_tracks, sequence.audio_tracks), drop_stray_transitions);
    return EditError::ok;
}

// The list of open gaps is dropped here, so ok does not tell the caller that every gap was closed.
EditError ripple_remove_clips(Sequence& sequence, std::span<const uint64_t> clip_ids) {
    std::vector<TimeRange> gaps_left;
    return ripple_remove_clips_counted(sequence, clip_ids, gaps_left);
}

// On a refusal gaps_left keeps what the caller had in it; on success its old content is replaced,
// not added to.
EditError ripple_remove_clips_counted(Sequence& sequence, std::span<const uint64_t> clip_ids,
                                      std::vector<TimeRange>& gaps_left) {
    std::vector<TimeRange> ranges;
    // The ranges have to be read before the clips go, as the ids lead nowhere afterwards. An
    // unknown id is passed over here and left for remove_clips to refuse.
    for (uint64_t id : clip_ids) {
        if (const Clip* clip = clip_by_id(sequence.video_tracks, sequence.audio_tracks, id))
            ranges.push_back({clip->start, clip->duration});
    }
    if (EditError removed = remove_clips(sequence, clip_ids); is_refusal(removed))
        return removed;

    const std::vector<TimeRange> gaps = merged(std::move(ranges));
    const std::vector<uint64_t> unlocked = unlocked_track_ids(sequence.video_tracks, sequence.audio_tracks);
    std::vector<TimeRange> left;
    // Last gap first: closing a gap moves what lies from its end on, so the times of the earlier
    // gaps, still to be handled, remain valid.
    for (auto gap = gaps.rbegin(); gap != gaps.rend(); ++gap) {
        const Rational back = gap->duration.negated();
        const Rational end = gap->end();
        // Closing it on some tracks only would slide them against the others.
        const bool closes = std::ranges::all_of(unlocked, [&](uint64_t id) {
            // An unlocked track must have nothing inside the gap, and its clips from the gap's end
            // on must be able to move back by the gap's length. One track failing either test
            // keeps the gap open for all of them.
            const Track* track = find_track(sequence, id);
            return track == nullptr || (track->is_free(*gap) && can_shift_back(*track->clips, end, back));
        });
        if (!closes) {
            left.push_back(*gap);
            continue;
        }
        edit_tracks(sequence, unlocked, [&](Track& track) { shift_from(track, end, back); });
        // The open gaps after this one moved back with everything else there.
        for (TimeRange& later : left)
            later.start = later.start + back;
    }
    // The gaps were collected from last to first, and callers get them earliest first.
    std::ranges::reverse(left);
    gaps_left = std::move(left);
    return EditError::ok;
}

namespace {

// Runs the clearing edit over every unlocked track until one refuses.
template <class Clear>
EditError clear_unlocked(Sequence& sequence, TimeRange range, Clear&& clear) {
    if (range.duration.numerator <= 0)
        return EditError::in_out_not_set;
    EditError cleared = EditError::ok;
    // The visitor returns nothing, so a refusal does not end the walk; the test turns the
    // remaining calls into no-ops and keeps the first refusal.
    edit_tracks(sequence, unlocked_track_ids(sequence.video_tracks, sequence.audio_tracks), [&](Track& track) {
        if (!is_refusal(cleared))
            cleared = outcome_of(clear(track));
    });
    return cleared;
}

}  // namespace

EditError remove_range(Sequence& sequence, IdCounter& ids, TimeRange range) {
    return clear_unlocked(sequence, range, [&](Track& track) { return clear_range(track, range, ids); });
}

EditError ripple_remove_range(Sequence& sequence, IdCounter& ids, TimeRange range) {
    const EditError closed =
        clear_unlocked(sequence, range, [&](Track& track) { return clear_and_close(track, range, ids); });
    if (is_refusal(closed))
        return closed;
    // Reached only on success, so a refused extract keeps the In/Out range.
    sequence.in_out.reset();
    return EditError::ok;
}

std::expected<Document, EditError> ripple_trim_to_playhead(const Document& document, Rational playhead,
                                                           bool end_side) {
    return edit_active_sequence(document, [&](Sequence& sequence, IdCounter& ids) {
        const auto spanning = clips_under_time(sequence.video_tracks, sequence.audio_tracks, playhead, {});
        if (spanning.empty())
            return EditError::no_clip_at_playhead;
        // The first clip found sets the range for every track. For a clip at [4, 10) and a
        // playhead at 6, Trim End takes out [6, 10) and Trim Start [4, 6).
        const SpanningClip& clip = spanning.front();
        const TimeRange range =
            end_side ? TimeRange::between(playhead, clip.end) : TimeRange::between(clip.start, playhead);
        return ripple_remove_range(sequence, ids, range);
    });
}

std::expected<Document, EditError> lift_range(const Document& document) {
    // The range is the constant one; the sequence's own In/Out range is neither read nor changed.
    return edit_active_sequence(document, [](Sequence& sequence, IdCounter& ids) {
        return remove_range(sequence, ids, kSelfTestRange);
    });
}

std::expected<Document, EditError> extract_range(const Document& document) {
    // Unlike the lift, this also clears the sequence's In/Out range, through ripple_remove_range.
    return edit_active_sequence(document, [](Sequence& sequence, IdCounter& ids) {
        return ripple_remove_range(sequence, ids, kSelfTestRange);
    });
}

}  // namespace tavel_app::editor::commands
