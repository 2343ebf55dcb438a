#include "tavel_app/editor/commands/track_edits.h"

#include <algorithm>
#include <initializer_list>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "document/kept_bytes.h"
#include "document/time/storable_time.h"
#include "tavel_app/editor/commands/edit_time.h"
#include "tavel_app/editor/commands/lookup.h"

namespace tavel_app::editor::commands {
namespace {

using document::Clip;
using document::ClipAudio;
using document::Effect;
using document::MediaItem;
using document::MediaKind;
using document::Param;
using document::Sequence;
using document::Shared;
using document::SharedList;
using document::Track;
using document::Transform;
using document::Transition;
using document::time::Rational;
using document::time::TimeRange;

TimeRange range_of(const Clip& clip) {
    return TimeRange{clip.start, clip.duration};
}

void shift_param(Param& param, Rational offset) {
    for (document::Keyframe& key : param.keys)
        key.time = Rational::sub_approx(key.time, offset);
}

bool any_keys(std::initializer_list<const Param*> params) {
    return std::ranges::any_of(params, [](const Param* p) { return !p->keys.empty(); });
}

bool has_keys(const Effect& effect) {
    return std::ranges::any_of(effect.params, [](const auto& entry) { return !entry.second.keys.empty(); });
}

// Sorts the clips stably by start. Most lists are in order already; checking costs one pass,
// sorting more.
void keep_start_order(std::vector<Shared<Clip>>& clips) {
    const auto by_start = [](const Shared<Clip>& a, const Shared<Clip>& b) { return a->start < b->start; };
    if (!std::ranges::is_sorted(clips, by_start))
        std::ranges::stable_sort(clips, by_start);
}

// Puts the list in place of the track's clips, stably sorted by start; records that did not change
// stay shared with earlier document values.
void put_clips(Track& track, std::vector<Shared<Clip>> clips) {
    keep_start_order(clips);
    track.moved_run.replacing(track.clips);
    track.clips = SharedList<Clip>(std::move(clips));
}

}  // namespace

EditError check_clips_unlocked(const SharedList<Track>& video_tracks, const SharedList<Track>& audio_tracks,
                               std::span<const uint64_t> clip_ids) {
    if (clip_ids.empty())
        return EditError::ok;
    // A few ids are looked up through the tracks' indexes.
    if (clip_ids.size() <= 8) {
        for (uint64_t id : clip_ids) {
            auto place = find_clip_place(video_tracks, audio_tracks, id);
            if (!place)
                return EditError::nothing_to_change;
            if (place->track->locked)
                return EditError::track_locked;
        }
        return EditError::ok;
    }
    // One walk over the clips notes, for each listed id, whether its first clip lies on a locked
    // track; the ids are then answered in their order.
    std::unordered_map<uint64_t, std::optional<bool>> locked;
    locked.reserve(clip_ids.size());
    for (uint64_t id : clip_ids)
        locked.try_emplace(id);
    size_t unplaced = locked.size();
    for (const SharedList<Track>* tracks : {&video_tracks, &audio_tracks}) {
        for (const Shared<Track>& track : **tracks) {
            for (const Shared<Clip>& clip : *track->clips) {
                if (unplaced == 0)
                    break;
                auto found = locked.find(clip->id);
                if (found != locked.end() && !found->second) {
                    found->second = track->locked;
                    --unplaced;
                }
            }
        }
    }
    for (uint64_t id : clip_ids) {
        const std::optional<bool>& on_locked = locked.at(id);
        if (!on_locked)
            return EditError::nothing_to_change;
        if (*on_locked)
            return EditError::track_locked;
    }
    return EditError::ok;
}

std::vector<uint64_t> unlocked_track_ids(const SharedList<Track>& video_tracks,
                                         const SharedList<Track>& audio_tracks) {
    std::vector<uint64_t> ids;
    for (const SharedList<Track>* tracks : {&video_tracks, &audio_tracks}) {
        for (const Shared<Track>& track : **tracks) {
            if (!track->locked)
                ids.push_back(track->id);
        }
    }
    return ids;
}

std::optional<ClipPieces> cut_at(const Clip& clip, Rational t, uint64_t new_id) {
    const Rational end = clip.end();
    if (!(clip.start < t && t < end))
        return std::nullopt;

    ClipPieces pieces{clip, clip};
    Clip& left = pieces.left;
    Clip& right = pieces.right;

    left.duration = Rational::sub_approx(t, clip.start);
    // Pieces of a clip without fades keep sharing its sound settings.
    if (!left.audio->fade_out.is_zero())
        left.audio.make_writable().fade_out = Rational{};

    right.id = new_id;
    right.start = t;
    right.duration = Rational::sub_approx(end, t);
    if (!right.audio->fade_in.is_zero())
        right.audio.make_writable().fade_in = Rational{};

    if (!clip.time_remap) {
        Rational source = clip.source_time(t);
        if (clip.speed.reverse) {
            left.source_in = source;
        } else {
            right.source_in = source;
        }
    }
    shift_all_keys(right, Rational::sub_approx(t, clip.start));
    return pieces;
}

// Not Clip::shift_keys: that one leaves the time remap alone and makes every effect private, while
// an edit moves the remap's keys too and keeps the effects without keys shared.
void shift_all_keys(Clip& clip, Rational offset) {
    if (offset.is_zero())
        return;
    // The settings records are made the clip's own only when they hold keys: the pieces of a cut
    // through a clip without animation keep sharing them.
    const Transform& transform = *clip.transform;
    if (any_keys({&transform.position, &transform.scale, &transform.rotation, &transform.anchor, &transform.opacity})) {
        Transform& own = clip.transform.make_writable();
        for (Param* param : {&own.position, &own.scale, &own.rotation, &own.anchor, &own.opacity})
            shift_param(*param, offset);
    }
    if (any_keys({&clip.audio->volume_db, &clip.audio->pan})) {
        ClipAudio& own = clip.audio.make_writable();
        for (Param* param : {&own.volume_db, &own.pan})
            shift_param(*param, offset);
    }
    if (clip.time_remap)
        shift_param(*clip.time_remap, offset);

    if (!std::ranges::any_of(*clip.effects, [](const Shared<Effect>& e) { return has_keys(*e); }))
        return;
    for (Shared<Effect>& effect : clip.effects.make_writable()) {
        if (!has_keys(*effect))
            continue;
        for (auto& [name, param] : effect.make_writable().params)
            shift_param(param, offset);
    }
}

void insert_clip_at(SharedList<Clip>& clips, size_t index, Clip clip) {
    auto& list = clips.make_writable();
    auto at = list.begin() + static_cast<std::ptrdiff_t>(std::min(index, list.size()));
    list.insert(at, Shared<Clip>(std::move(clip)));
}

void set_clips(Track& track, std::vector<Clip> clips) {
    std::vector<Shared<Clip>> shared;
    shared.reserve(clips.size());
    for (Clip& clip : clips)
        shared.emplace_back(std::move(clip));
    put_clips(track, std::move(shared));
}

namespace {

using ClipIter = std::vector<Shared<Clip>>::const_iterator;

// The clips of [first, last) that the range leaves, whole or cut, appended to `kept`; only clips in
// that run can overlap the range.
std::expected<void, EditError> keep_outside(std::vector<Shared<Clip>>& kept, ClipIter first, ClipIter last,
                                            Rational s, Rational e, IdCounter& ids) {
    for (auto at = first; at != last; ++at) {
        const Shared<Clip>& shared = *at;
        const Clip& clip = *shared;
        if (!(clip.start < e && s < clip.end())) {
            kept.push_back(shared);
            continue;
        }
        Clip remainder = clip;
        if (clip.start < s) {
            auto id = ids.fresh();
            if (!id)
                return std::unexpected(id.error());
            // Overlapping and starting before s puts s strictly inside the clip.
            auto pieces = cut_at(clip, s, *id);
            kept.emplace_back(std::move(pieces->left));
            remainder = std::move(pieces->right);
        }
        if (e < remainder.end()) {
            if (remainder.start < e) {
                auto id = ids.fresh();
                if (!id)
                    return std::unexpected(id.error());
                auto pieces = cut_at(remainder, e, *id);
                kept.emplace_back(std::move(pieces->right));
            } else {
                // Only an empty range at the remainder's start gets here: nothing of it lies inside.
                kept.emplace_back(std::move(remainder));
            }
        }
    }
    return {};
}

// The clips up to `last` that the range [s, e) leaves, in a list with room for the whole track.
std::expected<std::vector<Shared<Clip>>, EditError> kept_before(const std::vector<Shared<Clip>>& clips,
                                                                ClipIter first, ClipIter last, Rational s,
                                                                Rational e, IdCounter& ids) {
    std::vector<Shared<Clip>> kept;
    kept.reserve(clips.size() + 1);
    kept.insert(kept.end(), clips.begin(), first);
    if (auto done = keep_outside(kept, first, last, s, e, ids); !done)
        return std::unexpected(done.error());
    return kept;
}

// The run of clips that can overlap [s, e): from the first ending after s to the last starting
// before e. Clips are sorted by start and never overlap, so their ends are sorted too.
std::pair<ClipIter, ClipIter> run_over(const std::vector<Shared<Clip>>& clips, Rational s, Rational e) {
    const auto first = std::ranges::partition_point(clips, [&](const Shared<Clip>& c) { return !(s < c->end()); });
    const auto last = std::partition_point(first, clips.end(), [&](const Shared<Clip>& c) { return c->start < e; });
    return {first, last};
}

bool overlaps_any(ClipIter first, ClipIter last, Rational s, Rational e) {
    return std::any_of(first, last, [&](const Shared<Clip>& c) { return c->start < e && s < c->end(); });
}

// Moves list[from..] by delta. before(i) is the record list[i] was moved from, and write(i) gives
// list[i] for the change, a copy made once when an earlier document still holds the record. When
// every moved start is exact and savable and each record came from the one at the same place from
// the end of `origin`, the moved records are noted as the track's run.
template <class Before, class Write>
void move_records(Track& track, std::vector<Shared<Clip>>& list, size_t from, size_t count, Rational delta,
                  const std::shared_ptr<const std::vector<Shared<Clip>>>& origin, Before&& before, Write&& write) {
    // The clips before the moved run keep their order, and so do the moved ones among themselves
    // unless a start saturates: only the moved run and the cut before it are looked at. Unchecked,
    // a move back may pass the clips before it.
    bool in_order = true;
    // Whether every start moved exactly onto a savable time, the gaps between them unchanged.
    bool exact = origin != nullptr && origin.get() != &list && origin->size() >= count - from;
    document::MovedRun::Run run;
    std::optional<Rational> previous;
    if (from > 0)
        previous = list[from - 1]->start;
    // Two sorted starts both moved exactly by the delta keep their order: only a start next to the
    // clip before the run or to an approximated sum is compared.
    bool previous_exact = false;
    for (size_t i = from; i < count; ++i) {
        exact = exact && (*origin)[origin->size() - (count - i)].shares_with(before(i));
        Clip& value = write(i);
        const std::optional<Rational> sum = Rational::add_exact(value.start, delta);
        value.start = sum ? *sum : Rational::add_approx(value.start, delta);
        if (previous && !(sum && previous_exact) && value.start < *previous)
            in_order = false;
        previous = value.start;
        previous_exact = sum.has_value();
        exact = exact && sum && document::time::is_storable_time(value.start);
        if (exact) {
            run.record_bytes += document::clip_record_bytes(value);
            run.uses_sequence = run.uses_sequence || value.source.as_sequence() != nullptr;
        }
    }
    if (!in_order) {
        keep_start_order(list);
    } else if (exact) {
        run.from = origin;
        run.records.assign(list.begin() + static_cast<std::ptrdiff_t>(from), list.end());
        track.moved_run.note(std::move(run));
    }
}

void shift_transitions(Track& track, Rational t, Rational delta) {
    const auto& transitions = *track.transitions;
    if (std::ranges::none_of(transitions, [&](const Shared<Transition>& tr) { return !(tr->at < t); }))
        return;
    std::vector<Shared<Transition>> moved;
    moved.reserve(transitions.size());
    for (const Shared<Transition>& transition : transitions) {
        if (transition->at < t) {
            moved.push_back(transition);
            continue;
        }
        Transition value = *transition;
        value.at = Rational::add_approx(value.at, delta);
        moved.emplace_back(std::move(value));
    }
    track.transitions = SharedList<Transition>(std::move(moved));
}

}  // namespace

std::expected<void, EditError> clear_range(Track& track, TimeRange range, IdCounter& ids) {
    const Rational s = range.start;
    const Rational e = range.end();
    const auto& clips = *track.clips;
    const auto [first, last] = run_over(clips, s, e);
    if (!overlaps_any(first, last, s, e)) {
        drop_stray_transitions(track);
        return {};
    }

    auto before = kept_before(clips, first, last, s, e, ids);
    if (!before)
        return std::unexpected(before.error());
    std::vector<Shared<Clip>> kept = std::move(*before);
    kept.insert(kept.end(), last, clips.end());
    put_clips(track, std::move(kept));
    drop_stray_transitions(track);
    return {};
}

std::expected<void, EditError> clear_and_close(Track& track, TimeRange range, IdCounter& ids) {
    const Rational s = range.start;
    const Rational e = range.end();
    const Rational back = range.duration.negated();
    const auto& clips = *track.clips;
    const auto [first, last] = run_over(clips, s, e);
    // With transitions, those left without their cut go before the rest move: the two steps.
    if (!track.transitions->empty() || !overlaps_any(first, last, s, e) || back.is_zero()) {
        if (auto cleared = clear_range(track, range, ids); !cleared)
            return cleared;
        shift_from(track, e, back);
        return {};
    }

    auto before = kept_before(clips, first, last, s, e, ids);
    if (!before)
        return std::unexpected(before.error());
    std::vector<Shared<Clip>> kept = std::move(*before);
    const auto by_start = [](const Shared<Clip>& a, const Shared<Clip>& b) { return a->start < b->start; };
    const size_t unchanged = static_cast<size_t>(first - clips.begin());
    const auto pieces = kept.begin() + static_cast<std::ptrdiff_t>(unchanged > 0 ? unchanged - 1 : 0);
    if (!std::is_sorted(pieces, kept.end(), by_start) ||
        (last != clips.end() && !kept.empty() && (*last)->start < kept.back()->start)) {
        kept.insert(kept.end(), last, clips.end());
        put_clips(track, std::move(kept));
        shift_from(track, e, back);
        return {};
    }

    // The records after the range are copied once, moved, straight into the new list.
    const size_t made = kept.size();
    const auto from = static_cast<size_t>(
        std::partition_point(kept.begin(), kept.end(), [&](const Shared<Clip>& c) { return c->start < e; }) -
        kept.begin());
    const size_t count = made + static_cast<size_t>(clips.end() - last);
    kept.reserve(count);
    track.moved_run.replacing(track.clips);
    track.moved_run.forget();
    const SharedList<Clip> source = std::exchange(track.clips, SharedList<Clip>(std::move(kept)));
    const std::shared_ptr<const std::vector<Shared<Clip>>> origin = track.moved_run.edited_from(track.clips);
    if (from == count)
        return {};
    auto& list = track.clips.make_writable();
    const auto tail = source->begin() + (last - clips.begin());
    const auto moved_from = [&](size_t i) -> const Shared<Clip>& {
        return i < made ? list[i] : tail[static_cast<std::ptrdiff_t>(i - made)];
    };
    move_records(track, list, from, count, back, origin, moved_from, [&](size_t i) -> Clip& {
        if (i < made)
            return list[i].make_writable();
        return list.emplace_back(moved_from(i).copied()).make_writable();
    });
    return {};
}

void shift_from(Track& track, Rational t, Rational delta) {
    if (delta.is_zero())
        return;

    // A run noted by an earlier move holds its records: they would be copied again.
    track.moved_run.forget();
    const auto& clips = *track.clips;
    // Sorted by start: the clips that move are the run from the first that starts at or after t.
    const auto first = std::ranges::partition_point(clips, [&](const Shared<Clip>& c) { return c->start < t; });
    if (first != clips.end()) {
        const auto from = static_cast<size_t>(first - clips.begin());
        // The list an earlier document holds, which the moved records are noted against when each
        // is a copy of its record at the same place from the end.
        const std::shared_ptr<const std::vector<Shared<Clip>>> origin = track.moved_run.edited_from(track.clips);
        if (track.clips.use_count() == 1) {
            // Held once: each moved record that an earlier document still holds is copied once,
            // into its place.
            auto& moved = track.clips.make_writable();
            move_records(
                track, moved, from, moved.size(), delta, origin,
                [&](size_t i) -> const Shared<Clip>& { return moved[i]; },
                [&](size_t i) -> Clip& { return moved[i].make_writable(); });
        } else {
            // Shared, the list is new: the clips before t are shared into it, and each moved record
            // is copied once straight into its place, never shared first to be let go again.
            std::vector<Shared<Clip>> kept;
            kept.reserve(clips.size());
            kept.insert(kept.end(), clips.begin(), first);
            const SharedList<Clip> source = std::exchange(track.clips, SharedList<Clip>(std::move(kept)));
            auto& moved = track.clips.make_writable();
            move_records(
                track, moved, from, source->size(), delta, origin,
                [&](size_t i) -> const Shared<Clip>& { return (*source)[i]; },
                [&](size_t i) -> Clip& { return moved.emplace_back((*source)[i].copied()).make_writable(); });
        }
    }
    shift_transitions(track, t, delta);
}

void drop_stray_transitions(Track& track) {
    const auto& transitions = *track.transitions;
    if (transitions.empty())
        return;
    std::vector<Rational> points;
    points.reserve(track.clips->size() * 2);
    for (const Shared<Clip>& clip : *track.clips) {
        points.push_back(clip->start);
        points.push_back(clip->end());
    }
    std::ranges::sort(points);
    auto on_cut = [&](const Shared<Transition>& tr) { return std::ranges::binary_search(points, tr->at); };
    if (std::ranges::all_of(transitions, on_cut))
        return;

    std::vector<Shared<Transition>> kept;
    for (const Shared<Transition>& transition : transitions) {
        if (on_cut(transition))
            kept.push_back(transition);
    }
    track.transitions = SharedList<Transition>(std::move(kept));
}

bool can_shift_back(std::span<const Shared<Clip>> clips, Rational t, Rational delta) {
    if (!delta.is_negative())
        return true;
    // Sorted by start and never overlapping, the clips end in their order too: the earliest of the
    // moved ones is the first at or after t, and the clip just before it ends last of the others.
    const auto first = std::ranges::partition_point(clips, [&](const Shared<Clip>& c) { return c->start < t; });
    if (first == clips.end())
        return true;
    const Rational landing = Rational::add_approx((*first)->start, delta);
    if (landing.is_negative())
        return false;
    return first == clips.begin() || !(landing < (*(first - 1))->end());
}

std::optional<Rational> head_room(const SharedList<MediaItem>& media, const Clip& clip) {
    const double ratio = clip.speed.ratio;
    if (const auto* source = clip.source.as_media()) {
        const MediaItem* item = find_media(media, source->media);
        if (!item || item->kind == MediaKind::image || clip.time_remap)
            return std::nullopt;
        if (!clip.speed.reverse)
            return microseconds(clip.source_in.to_seconds() / ratio);
        Rational after =
            Rational::sub_approx(Rational::sub_approx(item->duration, clip.source_in), clip.source_length());
        if (after.is_negative())
            after = Rational{};
        return microseconds(after.to_seconds() / ratio);
    }
    if (clip.source.as_sequence())
        return microseconds(clip.source_in.to_seconds() / ratio);
    return std::nullopt;
}

namespace {

// The listed ids whose first clip (in lookup order) carries a link, found in one walk over the
// sequence: the pieces of a cut across every track lie on tracks whose indexes are not built yet.
std::unordered_set<uint64_t> ids_with_links(const Sequence& sequence, std::span<const uint64_t> clip_ids) {
    std::vector<uint64_t> wanted(clip_ids.begin(), clip_ids.end());
    std::ranges::sort(wanted);
    const auto repeated = std::ranges::unique(wanted);
    wanted.erase(repeated.begin(), repeated.end());
    std::vector<bool> met(wanted.size(), false);
    size_t unmet = wanted.size();
    std::unordered_set<uint64_t> linked;
    for (const SharedList<Track>* tracks : {&sequence.video_tracks, &sequence.audio_tracks}) {
        for (const Shared<Track>& track : **tracks) {
            for (const Shared<Clip>& clip : *track->clips) {
                if (unmet == 0)
                    return linked;
                if (clip->id < wanted.front() || clip->id > wanted.back())
                    continue;
                auto at = std::ranges::lower_bound(wanted, clip->id);
                if (at == wanted.end() || *at != clip->id)
                    continue;
                const size_t i = static_cast<size_t>(at - wanted.begin());
                if (met[i])
                    continue;
                met[i] = true;
                --unmet;
                if (clip->link)
                    linked.insert(clip->id);
            }
        }
    }
    return linked;
}

}  // namespace

namespace {

// The pieces in order, read through `read(i)` and changed through `write(i)`: one fresh link id
// per old group, in the order the groups are met.
template <class Read, class Write>
std::expected<void, EditError> relink_pieces(size_t count, IdCounter& ids, Read&& read, Write&& write) {
    // Old link group to its replacement, in the order met.
    std::vector<std::pair<uint64_t, uint64_t>> replacements;
    for (size_t i = 0; i < count; ++i) {
        const Clip* clip = read(i);
        if (!clip || !clip->link)
            continue;
        const uint64_t old_link = *clip->link;
        // An id listed twice already carries its replacement.
        if (std::ranges::any_of(replacements, [&](const auto& r) { return r.second == old_link; }))
            continue;
        auto found = std::ranges::find(replacements, old_link, &std::pair<uint64_t, uint64_t>::first);
        if (found == replacements.end()) {
            auto fresh = ids.fresh();
            if (!fresh)
                return std::unexpected(fresh.error());
            replacements.emplace_back(old_link, *fresh);
            found = replacements.end() - 1;
        }
        write(i)->link = found->second;
    }
    return {};
}

}  // namespace

std::expected<void, EditError> relink_new_pieces(Sequence& sequence, IdCounter& ids,
                                                 std::span<const uint64_t> clip_ids) {
    std::optional<std::unordered_set<uint64_t>> linked;
    if (clip_ids.size() > 8)
        linked = ids_with_links(sequence, clip_ids);
    return relink_pieces(
        clip_ids.size(), ids,
        [&](size_t i) -> const Clip* {
            // A clip without a link gets none here, so the walk's answer holds through the loop.
            if (linked && !linked->contains(clip_ids[i]))
                return nullptr;
            return find_clip(sequence, clip_ids[i]);
        },
        [&](size_t i) { return clip_for_edit(sequence, clip_ids[i]); });
}

std::expected<void, EditError> relink_pieces_at(Sequence& sequence, IdCounter& ids,
                                                std::span<const ClipPosition> places) {
    return relink_pieces(
        places.size(), ids,
        [&](size_t i) -> const Clip* {
            const Track* track = find_track(sequence, places[i].track_id);
            if (!track || places[i].index >= track->clips->size())
                return nullptr;
            return &(*track->clips)[places[i].index].get();
        },
        [&](size_t i) {
            Track* track = track_for_edit(sequence, places[i].track_id);
            return &track->clips.make_writable()[places[i].index].make_writable();
        });
}

std::expected<std::vector<uint64_t>, EditError> overwrite_clips(Sequence& sequence, IdCounter& ids,
                                                                std::vector<ClipOnTrack> clips) {
    std::vector<uint64_t> placed;
    placed.reserve(clips.size());
    for (auto& [clip, track_id] : clips) {
        const Track* found = find_track(sequence, track_id);
        if (!found)
            return std::unexpected(EditError::nothing_to_change);
        if (found->locked)
            return std::unexpected(EditError::track_locked);
        Track& track = *track_for_edit(sequence, track_id);
        if (auto cleared = clear_range(track, range_of(clip), ids); !cleared)
            return std::unexpected(cleared.error());
        const uint64_t id = clip.id;
        if (!track.insert_clip(std::move(clip)))
            return std::unexpected(EditError::no_room);
        placed.push_back(id);
    }
    return placed;
}

}  // namespace tavel_app::editor::commands
