/*
 * Moves the start or end edge of one or more clips, and also sets clip speeds and measures the
 * room after a clip. A trim first works out each new clip without writing anything. If the clips
 * got to different places, all are worked out again for the place of the one that moved least.
 * Only then are the results put into a copy of the document, with later material shifted first
 * under Ripple. A refusal at any stage returns an error, and the input document stays as it was.
 */
#include "tavel_app/editor/commands/trim.h"

#include <algorithm>
#include <span>
#include <utility>
#include <vector>

#include "tavel_app/editor/commands/edit_time.h"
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
using document::time::max_time;
using document::time::min_time;
using document::time::Rational;

// The slowest and fastest speeds a Stretch may set: a hundredth and a hundred times normal. Past
// them the speed stays at the limit and the length is worked out from it.
constexpr double kMinStretch = 0.01;
constexpr double kMaxStretch = 100.0;
const Rational kMicrosecond = Rational::make(1, kMicrosecondsPerSecond);

struct Stretch {
    double ratio = 1.0;
    bool clamped = false;
};

// The speed at which the duration plays the source length, kept within the stretch limits.
Stretch stretch_ratio(Rational source_length, Rational duration) {
    const double ratio =
        duration.numerator > 0 ? source_length.to_seconds() / duration.to_seconds() : kMaxStretch * 2;
    // Written as a negation so that a ratio that is not a number ends up here too. Without limits
    // in play, 10 s of source over 4 s gives 2.5.
    if (!(ratio >= kMinStretch))
        return {kMinStretch, true};
    if (ratio > kMaxStretch)
        return {kMaxStretch, true};
    return {ratio, false};
}

// The length that plays the source length at the speed, in whole microseconds and never needing
// more source than that.
Rational fitted_duration(Rational source_length, double ratio) {
    Rational duration = microseconds(source_length.to_seconds() / ratio);
    // Rounding can leave a duration that needs slightly more source than there is. With 160
    // microseconds at speed 100, 1.6 microseconds of play rounded to 2 would need 200, so one is
    // taken off. The loop stops at one microsecond and so cannot reach zero.
    while (kMicrosecond < duration && source_length < microseconds(duration.to_seconds() * ratio))
        duration = Rational::sub_approx(duration, kMicrosecond);
    return duration;
}

}  // namespace

namespace {

// One clip with its edge moved, not yet in the sequence.
struct TrimmedClip {
    Clip trimmed;
    // Lets apply_trims find the track again in its own copy of the document.
    uint64_t track_id = 0;
    // The edges before the trim. Ripple shifts material from the old end, and the group trim
    // measures movement from the old edge.
    Rational old_start;
    Rational old_end;
    // Where the moved edge went; for a Ripple start trim, where the start would have gone.
    Rational reached;
};

// Works out one clip with its edge moved as far towards the requested time as the mode allows. It
// reads the document and writes nothing, so it can be run again with another time. The active
// sequence must not be null; trim_clip_edges checks that.
std::expected<TrimmedClip, EditError> trimmed_clip(const Document& document, const Sequence* active,
                                                   uint64_t clip_id, bool end_edge, Rational requested,
                                                   TrimMode mode) {
    const auto place = find_clip_place(active->video_tracks, active->audio_tracks, clip_id);
    if (!place)
        return std::unexpected(EditError::nothing_to_change);
    const Track& track = *place->track;
    if (track.locked)
        return std::unexpected(EditError::track_locked);

    const auto& clips = *track.clips;
    const size_t index = place->clip_index;
    const Clip& old = *place->clip;
    // The neighbours are taken by position, which relies on the clips being in time order. Without
    // a neighbour the bounds are time 0 and the largest time.
    const Rational previous_end = index > 0 ? clips[index - 1]->end() : Rational{};
    const Rational next_start = index + 1 < clips.size() ? clips[index + 1]->start : Rational::max();
    const Rational frame = one_frame(active->video.rate);
    // Without a head room value the start is held back only by time 0 and, outside Ripple, by the
    // clip before. Without a longest value the source sets no bound on the end.
    const auto head = head_room(document.timeline.media, old);
    const auto longest = max_duration(old, document.timeline.media, document.timeline.sequences);

    const Rational old_start = old.start;
    const Rational old_end = old.end();
    const Rational old_length = old.source_length();
    const double ratio = old.speed.ratio;
    Clip trimmed = old;

    if (end_edge) {
        Rational new_end;
        if (mode == TrimMode::Stretch) {
            new_end = min_time(requested, next_start);
            // Comes after the neighbour's bound, so the one-frame minimum wins if the two
            // conflict. The check at the end of this method then refuses an overlap.
            new_end = max_time(new_end, Rational::add_approx(old_start, frame));
            Rational duration = Rational::sub_approx(new_end, old_start);
            // The same source is spread over the new length: a clip using 4 s of source, pulled
            // out to 8 s, plays at 0.5.
            const Stretch stretch = stretch_ratio(old_length, duration);
            if (stretch.clamped) {
                // At a speed limit the length comes from the source and no longer from the
                // requested time. With 1 s of source the slowest speed fills 100 s, however much
                // further the edge was pulled. The neighbour and the one-frame minimum still
                // apply.
                duration = min_time(fitted_duration(old_length, stretch.ratio),
                                    Rational::sub_approx(next_start, old_start));
                duration = max_time(duration, frame);
            }
            trimmed.duration = duration;
            trimmed.speed.ratio = stretch.ratio;
        } else {
            Rational upper = longest ? Rational::add_approx(old_start, *longest) : Rational::max();
            // Ripple moves the following clips along, so only the source limits how far the end
            // may go.
            if (mode != TrimMode::Ripple)
                upper = min_time(upper, next_start);
            new_end = min_time(requested, upper);
            new_end = max_time(new_end, Rational::add_approx(old_start, frame));
            trimmed.duration = Rational::sub_approx(new_end, old_start);
            // A reversed clip reaches the early part of its source at its end, so moving the end
            // moves source in the opposite way. At speed 2, an end 1 s later takes a source in of
            // 5 down to 3. A forward clip keeps its source in here.
            if (old.speed.reverse) {
                const Rational moved =
                    microseconds(Rational::sub_approx(new_end, old_end).to_seconds() * ratio);
                trimmed.source_in = at_least_zero(Rational::sub_approx(old.source_in, moved));
            }
        }
    } else {
        Rational new_start;
        if (mode == TrimMode::Stretch) {
            new_start = max_time(requested, previous_end);
            new_start = min_time(new_start, Rational::sub_approx(old_end, frame));
            Rational duration = Rational::sub_approx(old_end, new_start);
            const Stretch stretch = stretch_ratio(old_length, duration);
            if (stretch.clamped) {
                duration = min_time(fitted_duration(old_length, stretch.ratio),
                                    Rational::sub_approx(old_end, previous_end));
                duration = max_time(duration, frame);
                // The length has changed, and in a start trim the end is the fixed edge, so the
                // start is counted back from it.
                new_start = Rational::sub_approx(old_end, duration);
            }
            trimmed.start = new_start;
            trimmed.duration = duration;
            trimmed.speed.ratio = stretch.ratio;
        } else {
            // The start may go back only as far as there is source before it, and not below time
            // 0.
            Rational lower = head ? at_least_zero(Rational::sub_approx(old_start, *head)) : Rational{};
            if (mode != TrimMode::Ripple)
                lower = max_time(lower, previous_end);
            new_start = max_time(requested, lower);
            new_start = min_time(new_start, Rational::sub_approx(old_end, frame));
            const Rational delta = Rational::sub_approx(new_start, old_start);
            // A forward clip begins later in its source when its start moves later: 1 s at speed 2
            // adds 2 s. A reversed clip plays the late end of its source first, so losing its
            // start leaves source in alone.
            if (!old.speed.reverse) {
                trimmed.source_in = at_least_zero(
                    Rational::add_approx(old.source_in, microseconds(delta.to_seconds() * ratio)));
            }
            // Ripple keeps the clip's start and changes only its length. For a clip from 4 to 10
            // with the start pulled to 6, the result runs from 4 to 8; otherwise it runs from 6 to
            // 10.
            if (mode == TrimMode::Ripple) {
                trimmed.duration = Rational::sub_approx(old.duration, delta);
            } else {
                trimmed.start = new_start;
                trimmed.duration = Rational::sub_approx(old_end, new_start);
            }
        }
        // Uses the distance the edge moved, which is not zero under Ripple even though the clip's
        // own start stays put.
        shift_all_keys(trimmed, Rational::sub_approx(new_start, old_start));
    }
    // A clip already shorter than a frame cannot take the one-frame minimum and stay clear of a
    // neighbour it touches (or of time 0): that trim is refused rather than left overlapping. Ripple
    // keeps the start and moves the later clips along, so it cannot collide.
    if (!(Rational{} < trimmed.duration) ||
        (mode != TrimMode::Ripple && (trimmed.start < previous_end || next_start < trimmed.end())))
        return std::unexpected(EditError::no_room);
    // Under Ripple the start has not moved, so the place is recovered from the change in length: a
    // clip from 4 to 10 that now ends at 8 gives 4 + (10 - 8) = 6. This has to be read before the
    // clip is moved into the result.
    Rational reached = end_edge ? trimmed.end() : trimmed.start;
    if (!end_edge && mode == TrimMode::Ripple)
        reached = Rational::add_approx(old_start, Rational::sub_approx(old_end, trimmed.end()));
    return TrimmedClip{std::move(trimmed), track.id, old_start, old_end, reached};
}

// Puts the trimmed clips into a copy of the document; a Ripple moves the later material of every
// unlocked track along by the first clip's change, and a track holding a trimmed clip from that
// clip's old end by its own change.
std::expected<Edited<Rational>, EditError> apply_trims(const Document& document, const std::vector<TrimmedClip>& all,
                                                       bool end_edge, TrimMode mode) {
    Document copy = document;
    Sequence* sequence = active_sequence_for_edit(copy);
    if (!sequence)
        return std::unexpected(EditError::nothing_to_change);
    // The list must not be empty. The first clip sets the shift for tracks without a trimmed clip,
    // and also the edge that is reported.
    const TrimmedClip& first = all.front();
    const Rational change = Rational::sub_approx(first.trimmed.end(), first.old_end);
    if (mode == TrimMode::Ripple && !change.is_zero()) {
        const std::vector<uint64_t> unlocked =
            unlocked_track_ids(sequence->video_tracks, sequence->audio_tracks);
        // The first trimmed clip on the track, or null when the track holds none.
        auto own = [&](uint64_t track_id) -> const TrimmedClip* {
            for (const TrimmedClip& t : all)
                if (t.track_id == track_id)
                    return &t;
            return nullptr;
        };
        // Tracks without a trimmed clip are all tested before any track is shifted. They follow
        // the first clip's change: if its end goes from 10 to 8, their material from 10 on needs 2
        // s of room in front of it.
        for (uint64_t id : unlocked) {
            if (own(id))
                continue;
            if (!can_shift_back(*find_track(*sequence, id)->clips, first.old_end, change))
                return std::unexpected(EditError::no_room);
        }
        // On a trimmed clip's own track the clips after it start at or after its old end.
        edit_tracks(*sequence, unlocked, [&](Track& t) {
            if (const TrimmedClip* mine = own(t.id))
                shift_from(t, mine->old_end, Rational::sub_approx(mine->trimmed.end(), mine->old_end));
            else
                shift_from(t, first.old_end, change);
        });
    }

    // Done after the shift, which still works from the old ends. Clips are looked up by id, and
    // stray transitions are dropped only when the track has its new clip in place.
    for (const TrimmedClip& one : all) {
        bool replaced = false;
        edit_track_by_id(*sequence, one.track_id, [&](Track& t) {
            for (size_t i = 0; i < t.clips->size(); ++i) {
                if ((*t.clips)[i]->id == one.trimmed.id) {
                    t.clips.make_writable()[i] = Shared<Clip>(one.trimmed);
                    replaced = true;
                    break;
                }
            }
            drop_stray_transitions(t);
        });
        if (!replaced)
            return std::unexpected(EditError::nothing_to_change);
    }

    // After a Ripple start trim the visible edge is still the old start, since the clip was
    // shortened behind it.
    const Rational edge = end_edge ? first.trimmed.end()
                                   : (mode == TrimMode::Ripple ? first.old_start : first.trimmed.start);
    return Edited<Rational>{std::move(copy), edge};
}

}  // namespace

std::expected<Edited<Rational>, EditError> trim_clip_edge(const Document& document, uint64_t clip_id,
                                                          bool end_edge, Rational requested, TrimMode mode) {
    const uint64_t one[] = {clip_id};
    return trim_clip_edges(document, one, end_edge, requested, mode);
}

std::expected<Edited<Rational>, EditError> trim_clip_edges(const Document& document,
                                                           std::span<const uint64_t> clip_ids, bool end_edge,
                                                           Rational requested, TrimMode mode) {
    const Sequence* active = find_active_sequence(document);
    // An empty list has to stop here, because the code below reads the first clip.
    if (!active || clip_ids.empty())
        return std::unexpected(EditError::nothing_to_change);
    // Every clip tries the time; where one cannot get as far (its media, its neighbours), all go
    // only as far as the one that moved least, so that their edges stay together.
    auto trim_all = [&](Rational time) -> std::expected<std::vector<TrimmedClip>, EditError> {
        std::vector<TrimmedClip> all;
        for (uint64_t id : clip_ids) {
            auto one = trimmed_clip(document, active, id, end_edge, time, mode);
            if (!one)
                return std::unexpected(one.error());
            all.push_back(std::move(*one));
        }
        return all;
    };
    auto all = trim_all(requested);
    if (!all)
        return std::unexpected(all.error());
    // Movement is measured from the first clip's old edge for the whole group, so the clips are
    // expected to share that edge.
    const Rational old_edge = end_edge ? all->front().old_end : all->front().old_start;
    auto moved = [&](const TrimmedClip& t) {
        const Rational d = Rational::sub_approx(t.reached, old_edge);
        return d.is_negative() ? -d : d;
    };
    const TrimmedClip* least = &all->front();
    for (const TrimmedClip& t : *all)
        if (moved(t) < moved(*least))
            least = &t;
    // Two clips ending at 10 are asked to go to 15 and one has media only up to 12: both are then
    // trimmed again to 12. When all got equally far, the first results stand.
    if (std::ranges::any_of(*all, [&](const TrimmedClip& t) { return t.reached != least->reached; })) {
        auto again = trim_all(least->reached);
        if (!again)
            return std::unexpected(again.error());
        // least points into the old list and must not be used after this; its time was already
        // read for the second pass.
        all = std::move(again);
    }
    return apply_trims(document, *all, end_edge, mode);
}

// Writes straight into the given sequence. The duration is set as given, without a test against
// the source or the next clip, so the caller has to work it out beforehand. An id that is not
// found ends the run with the clips before it already changed.
EditError set_clip_speeds(Sequence& sequence, std::span<const uint64_t> clip_ids, double ratio, bool reverse,
                          bool keep_pitch, Rational duration) {
    for (uint64_t id : clip_ids) {
        const auto place = track_of_clip(sequence.video_tracks, sequence.audio_tracks, id);
        if (!place)
            return EditError::nothing_to_change;
        edit_track_by_id(sequence, place->track_id, [&](Track& t) {
            Clip& clip = t.clips.make_writable()[place->index].make_writable();
            clip.speed.ratio = ratio;
            clip.speed.reverse = reverse;
            clip.speed.keep_pitch = keep_pitch;
            clip.duration = duration;
            // The clip now has one constant speed. A remap left in place would also make
            // max_duration report no limit for it.
            clip.time_remap.reset();
            drop_stray_transitions(t);
        });
    }
    return EditError::ok;
}

std::optional<Rational> room_before_next_clip(const SharedList<Track>& video_tracks,
                                              const SharedList<Track>& audio_tracks, Rational t,
                                              uint64_t clip_id) {
    const auto place = find_clip_place(video_tracks, audio_tracks, clip_id);
    // An unknown clip and the last clip of a track both give no value, meaning that no next clip
    // sets a bound.
    if (!place || place->clip_index + 1 >= place->track->clips->size())
        return std::nullopt;
    // Measured from t, not from the clip's end: with t at 4 and the next clip at 10 the room is 6.
    // It turns negative when t lies past that start.
    return Rational::sub_approx((*place->track->clips)[place->clip_index + 1]->start, t);
}

}  // namespace tavel_app::editor::commands
