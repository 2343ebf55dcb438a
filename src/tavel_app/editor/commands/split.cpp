/*
 * Cuts clips in two at a time and inserts freeze frames. Both splits find their clips, let
 * cut_in_place swap the track's list for one with two pieces, collect the ids of the right pieces,
 * and relink those once all cuts are made. The freeze frame copies the clip under the time, splits
 * that clip's track if needed and hands the still to insert_clips. New ids come from one shared
 * counter, so the order of the steps decides which id each piece gets.
 */
#include "tavel_app/editor/commands/split.h"

#include <utility>

#include "tavel_app/editor/commands/lookup.h"
#include "tavel_app/editor/commands/move_copy_paste.h"
#include "tavel_app/editor/commands/placing.h"
#include "tavel_app/editor/commands/track_edits.h"

namespace tavel_app::editor::commands {
namespace {

using document::Clip;
using document::Document;
using document::Param;
using document::ParamValue;
using document::Sequence;
using document::Shared;
using document::Track;
using document::time::Rational;

// Cuts the clip at the index of the track's list at t; the right piece follows the left one and
// its id is added to right_ids. Nothing happens when t is not inside the clip.
std::expected<void, EditError> cut_in_place(Track& track, size_t index, Rational t, IdCounter& ids,
                                            std::vector<uint64_t>& right_ids) {
    const Clip& clip = *(*track.clips)[index];
    // Strict on both sides, because a cut at either end would leave an empty piece: for [0, 10)
    // both 0 and 10 do nothing, and no id is used up.
    if (!(clip.start < t && t < clip.end()))
        return {};
    auto id = ids.fresh();
    if (!id)
        return std::unexpected(id.error());
    ClipPieces pieces = *cut_at(clip, t, *id);
    right_ids.push_back(pieces.right.id);
    // The list is mostly shared with the document the edit came from: one fresh list of its size,
    // rather than a copy that the inserted piece would grow again.
    const auto& old = *track.clips;
    std::vector<Shared<Clip>> cut;
    cut.reserve(old.size() + 1);
    // With clips a, b, c and index 1 the list becomes a, left of b, right of b, c, still in time
    // order.
    cut.insert(cut.end(), old.begin(), old.begin() + static_cast<std::ptrdiff_t>(index));
    cut.emplace_back(std::move(pieces.left));
    cut.emplace_back(std::move(pieces.right));
    cut.insert(cut.end(), old.begin() + static_cast<std::ptrdiff_t>(index) + 1, old.end());
    // Comes last, since `clip` and `old` refer into the list this assignment lets go of.
    track.clips = document::SharedList<Clip>(std::move(cut));
    return {};
}

}  // namespace

std::expected<std::vector<uint64_t>, EditError> split_one_clip(Sequence& sequence, IdCounter& ids,
                                                               uint64_t clip_id, Rational t,
                                                               bool with_linked) {
    const uint64_t given[] = {clip_id};
    const std::vector<uint64_t> clips =
        with_linked ? linked_group(sequence.video_tracks, sequence.audio_tracks, given)
                    : std::vector<uint64_t>{clip_id};
    // Checked for the whole group before the first cut, so a linked clip on a locked track refuses
    // the split with nothing changed.
    if (EditError checked = check_clips_unlocked(sequence.video_tracks, sequence.audio_tracks, clips);
        is_refusal(checked))
        return std::unexpected(checked);

    std::vector<uint64_t> right_ids;
    EditError cut = EditError::ok;
    for (uint64_t id : clips) {
        // Looked up again on every pass: a cut adds an entry to its track's list, so an index
        // taken earlier could be one too low for a linked clip later on the same track.
        auto place = track_of_clip(sequence.video_tracks, sequence.audio_tracks, id);
        if (!place)
            continue;
        edit_track_by_id(sequence, place->track_id,
                         [&](Track& track) { cut = outcome_of(cut_in_place(track, place->index, t, ids, right_ids)); });
        if (is_refusal(cut))
            return std::unexpected(cut);
    }
    if (right_ids.empty())
        return std::unexpected(EditError::playhead_not_in_clip);
    // Needs the right pieces in place first. A refusal here leaves the cuts in `sequence`, as
    // nothing in this function undoes them.
    if (auto relinked = relink_new_pieces(sequence, ids, right_ids); !relinked)
        return std::unexpected(relinked.error());
    return right_ids;
}

std::expected<std::vector<uint64_t>, EditError> split_all_at(Sequence& sequence, IdCounter& ids, Rational t,
                                                             std::span<const uint64_t> track_ids) {
    const std::vector<uint64_t> tracks =
        track_ids.empty() ? unlocked_track_ids(sequence.video_tracks, sequence.audio_tracks)
                          : std::vector<uint64_t>(track_ids.begin(), track_ids.end());
    std::vector<uint64_t> right_ids;
    // Each track is cut once, so every right piece stays where its cut put it.
    std::vector<ClipPosition> right_places;
    EditError cut = EditError::ok;
    for (uint64_t track_id : tracks) {
        const Track* found = find_track(sequence, track_id);
        if (!found || found->locked)
            continue;
        const Shared<Clip>* under = found->clip_at(t);
        // A clip starting at t has no left part to cut off. A track listed twice is cut once for
        // the same reason: after its first cut the right piece starts at t.
        if (!under || !((*under)->start < t))
            continue;
        // clip_at points into the track's own list, so the distance from its first element is the
        // index; it is taken before the edit replaces that list.
        const size_t index = static_cast<size_t>(under - found->clips->data());
        const size_t pieces_before = right_ids.size();
        edit_track_by_id(sequence, track_id,
                         [&](Track& track) { cut = outcome_of(cut_in_place(track, index, t, ids, right_ids)); });
        if (is_refusal(cut))
            return std::unexpected(cut);
        if (right_ids.size() > pieces_before)
            right_places.push_back({track_id, index + 1});
    }
    if (right_ids.empty())
        return std::unexpected(EditError::no_clip_at_playhead);
    if (auto relinked = relink_pieces_at(sequence, ids, right_places); !relinked)
        return std::unexpected(relinked.error());
    return right_ids;
}

std::expected<Edited<uint64_t>, EditError> freeze_frame(const Document& document, Rational t,
                                                        std::optional<uint64_t> video_track_id) {
    return edit_active_sequence(
        document, [&](Sequence& sequence, IdCounter& ids) -> std::expected<uint64_t, EditError> {
            if (sequence.video_tracks->empty())
                return std::unexpected(EditError::no_clip_at_playhead);

            const Track* holder = nullptr;
            const Clip* clip = nullptr;
            // The search ends at the first track with a clip under t, so a title there is refused
            // below even if a later track holds media.
            for (const Shared<Track>& track : *sequence.video_tracks) {
                if (track->locked || (video_track_id && track->id != *video_track_id))
                    continue;
                if (const Shared<Clip>* under = track->clip_at(t)) {
                    holder = &track.get();
                    clip = &under->get();
                    break;
                }
            }
            if (!clip)
                return std::unexpected(EditError::no_clip_at_playhead);
            if (!clip->source.as_media() && !clip->source.as_sequence())
                return std::unexpected(EditError::no_video_clip_selected);

            // Worked out from the untouched clip: 4 s into one that plays from 20 s at double
            // speed gives 20 + 4 * 2 = 28 s.
            const Rational source = clip->source_time(t);
            auto id = ids.fresh();
            if (!id)
                return std::unexpected(id.error());
            Clip still = *clip;
            still.link.reset();
            still.id = *id;
            still.start = t;
            still.duration = Rational::integer(2);
            // Speed and in point are already counted in `source`, so the still starts from default
            // ones.
            still.speed = document::Speed{};
            still.source_in = Rational{};
            still.audio.make_writable().mute = true;
            // The still shows the clip as it looks at t, so its animation starts from there.
            shift_all_keys(still, Rational::sub_approx(t, clip->start));
            still.time_remap = Param::constant(ParamValue::number(source.to_seconds()));

            // The cut and the insert below change the tracks: nothing of `clip` is read after this.
            const uint64_t track_id = holder->id;
            const uint64_t still_id = still.id;
            // split_all_at would answer no_clip_at_playhead for a clip starting exactly at t, so
            // the cut is skipped and the still goes in before that clip.
            const bool starts_before = clip->start < t;
            if (starts_before) {
                const uint64_t only[] = {track_id};
                if (auto split = split_all_at(sequence, ids, t, only); !split)
                    return std::unexpected(split.error());
            }
            std::vector<ClipOnTrack> placed;
            placed.emplace_back(std::move(still), track_id);
            if (auto inserted = insert_clips(sequence, ids, t, std::move(placed)); !inserted)
                return std::unexpected(inserted.error());
            return still_id;
        });
}

}  // namespace tavel_app::editor::commands
