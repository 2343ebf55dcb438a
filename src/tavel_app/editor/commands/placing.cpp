/*
 * Puts media, generated clips and new tracks into the active sequence. A placement first gets a
 * length from its in and out points, which is then rounded to the sequence's frames, and becomes a
 * picture clip, a sound clip or a linked pair. The clips then either overwrite what lies at their
 * place or are inserted after a gap has been opened. Appending and dropping only work out a time
 * and tracks and hand over to the same placement. The editing functions that take a document
 * return an edited one and leave their input alone.
 */
#include "tavel_app/editor/commands/placing.h"

#include <algorithm>
#include <utility>

#include "document/time/frame_rate.h"
#include "tavel_app/editor/commands/edit_time.h"
#include "tavel_app/editor/commands/lookup.h"
#include "tavel_app/editor/commands/new_project.h"
#include "tavel_app/editor/commands/track_queries.h"

namespace tavel_app::editor::commands {
namespace {

using document::Clip;
using document::ClipSource;
using document::Document;
using document::MediaItem;
using document::MediaKind;
using document::Sequence;
using document::Shared;
using document::Track;
using document::TrackKind;
using document::time::FrameRate;
using document::time::Rational;

// Length of an image when no in and out points decide it.
constexpr int64_t kStillSeconds = 5;

// The three-point edit's length before it is put on the frame grid.
std::expected<Rational, EditError> chosen_duration(const Placement& p, const MediaItem& media) {
    // Source points win over sequence points: in 2 and out 6 give 4 s, whatever the sequence range
    // is. A source out that is not after its in is passed over if a sequence out exists, and
    // refused otherwise.
    Rational duration;
    if (p.source_out && p.source_in < *p.source_out) {
        duration = Rational::sub_approx(*p.source_out, p.source_in);
    } else if (p.sequence_out) {
        if (!(p.at < *p.sequence_out))
            return std::unexpected(EditError::in_out_not_set);
        duration = Rational::sub_approx(*p.sequence_out, p.at);
    } else if (p.source_out) {
        return std::unexpected(EditError::in_out_not_set);
    } else if (media.kind == MediaKind::image) {
        return Rational::integer(kStillSeconds);
    } else {
        // With no out point the clip runs to the end of the media; an in point past the end gives
        // zero instead of a negative length.
        duration = at_least_zero(Rational::sub_approx(media.duration, p.source_in));
    }
    // The length cannot exceed what the media has left after the in point: 10 s of media with in
    // at 8 and a 5 s sequence range give 2 s. An image has no such end and may fill the whole
    // range.
    if (media.kind != MediaKind::image)
        duration = document::time::min_time(duration,
                                            at_least_zero(Rational::sub_approx(media.duration, p.source_in)));
    return duration;
}

// Whole frames, halves rounded up, and at least one frame. A rate without frames leaves the length
// as it is.
Rational on_frame_grid(Rational duration, FrameRate rate) {
    if (rate.numerator == 0 || rate.denominator == 0)
        return duration;
    // At 25 frames per second 0.1 s is 2.5 frames, which becomes 3 frames or 0.12 s, and a length
    // of zero becomes one frame.
    const int64_t frames = std::max<int64_t>(document::time::time_to_frame(rate, duration, true), 1);
    return document::time::frame_to_time(rate, frames);
}

// Cuts the track at t and moves what starts there or later by shift.
std::expected<void, EditError> open_gap(Track& track, Rational t, Rational shift, IdCounter& ids) {
    const auto& clips = *track.clips;
    for (size_t i = 0; i < clips.size(); ++i) {
        // Only a clip with t strictly inside is cut; at an edge one piece would be empty. With t =
        // 4 and a shift of 3, a clip [0, 10) leaves [0, 4) in place and its rest ends up at [7,
        // 13).
        if (clips[i]->start < t && t < clips[i]->end()) {
            std::vector<Clip> values;
            values.reserve(clips.size() + 1);
            for (const Shared<Clip>& clip : clips)
                values.push_back(*clip);
            auto id = ids.fresh();
            if (!id)
                return std::unexpected(id.error());
            // The result is used without a check, which relies on the condition above that t lies
            // inside the clip.
            ClipPieces pieces = *cut_at(values[i], t, *id);
            values[i] = std::move(pieces.left);
            values.push_back(std::move(pieces.right));
            set_clips(track, std::move(values));
            // The loop must end here, because clips refers to the list that the track held before
            // set_clips replaced it.
            break;
        }
    }
    shift_from(track, t, shift);
    return {};
}

}  // namespace

Rational whole_media_length(const MediaItem& media, FrameRate rate) {
    // Without in or out points only the last two branches of chosen_duration apply, and neither
    // refuses: an image gets the still length and other media its full duration.
    Placement whole;
    whole.media_id = media.id;
    return on_frame_grid(chosen_duration(whole, media).value_or(Rational{}), rate);
}

std::expected<std::vector<uint64_t>, EditError> insert_clips(Sequence& sequence, IdCounter& ids, Rational at,
                                                             std::vector<ClipOnTrack> clips) {
    if (clips.empty())
        return std::unexpected(EditError::nothing_to_change);
    // The gap is as long as the longest clip. All targets are checked for existence and locks
    // before any track is changed.
    Rational shift = clips.front().first.duration;
    for (const auto& [clip, track_id] : clips) {
        shift = document::time::max_time(shift, clip.duration);
        const Track* track = find_track(sequence, track_id);
        if (!track)
            return std::unexpected(EditError::nothing_to_change);
        if (track->locked)
            return std::unexpected(EditError::track_locked);
    }
    EditError opened = EditError::ok;
    // The gap opens on every unlocked track, not just the targets, so that material on different
    // tracks stays in step. Inserting 4 s at 10 moves what started at 12 to 16 on all of them.
    edit_tracks(sequence, unlocked_track_ids(sequence.video_tracks, sequence.audio_tracks), [&](Track& track) {
        // The callback has no result to stop the walk with, so the first refusal is kept and the
        // remaining tracks are skipped. Earlier tracks may be open by then, so the caller must not
        // keep the sequence after a refusal.
        if (!is_refusal(opened))
            opened = outcome_of(open_gap(track, at, shift, ids));
    });
    if (is_refusal(opened))
        return std::unexpected(opened);
    // Clips that start at the insert time now land in the gap, so overwriting finds nothing there
    // to remove.
    return overwrite_clips(sequence, ids, std::move(clips));
}

std::expected<Edited<std::vector<uint64_t>>, EditError> place_clip(const Document& document,
                                                                   const Placement& p) {
    const MediaItem* media = find_media(document.timeline.media, p.media_id);
    if (!media)
        return std::unexpected(EditError::media_missing);
    auto duration = chosen_duration(p, *media);
    if (!duration)
        return std::unexpected(duration.error());
    return edit_active_sequence(
        document, [&](Sequence& sequence, IdCounter& ids) -> std::expected<std::vector<uint64_t>, EditError> {
            // Rounding waits until here because the frame rate belongs to the sequence being
            // edited.
            const Rational length = on_frame_grid(*duration, sequence.video.rate);
            // Only a sequence without a frame rate can leave a placement without length.
            if (!(Rational{} < length))
                return std::unexpected(EditError::no_room);

            const bool audio_only = media->kind == MediaKind::audio;
            const bool has_sound = audio_only || media->audio_channels > 0;
            // A half is placed only if its track is given and the media has that content. Media
            // without sound aimed at both tracks gives just a picture clip, and audio aimed only
            // at a video track gives nothing and is refused.
            const bool picture = p.video_track_id && !audio_only;
            const bool sound = p.audio_track_id && has_sound;
            if (!picture && !sound)
                return std::unexpected(EditError::no_source_open);
            const bool linked =
                p.video_track_id && p.audio_track_id && media->audio_channels > 0 && !audio_only;

            std::optional<uint64_t> link;
            if (linked) {
                // The link value comes from the same counter as the clip ids and is drawn first:
                // with the counter at 100 the link is 101, the picture 102 and the sound 103.
                auto id = ids.fresh();
                if (!id)
                    return std::unexpected(id.error());
                link = *id;
            }
            auto make = [&](uint64_t track_id) -> std::expected<ClipOnTrack, EditError> {
                auto id = ids.fresh();
                if (!id)
                    return std::unexpected(id.error());
                Clip clip = Clip::make(*id, ClipSource::media(media->id), p.at, length);
                clip.name = media->name;
                // An image has no running time to start within, so an in point is ignored for it.
                clip.source_in = media->kind == MediaKind::image ? Rational{} : p.source_in;
                clip.link = link;
                return ClipOnTrack{std::move(clip), track_id};
            };
            std::vector<ClipOnTrack> clips;
            for (std::optional<uint64_t> track_id : {picture ? p.video_track_id : std::nullopt,
                                                     sound ? p.audio_track_id : std::nullopt}) {
                if (!track_id)
                    continue;
                auto made = make(*track_id);
                if (!made)
                    return std::unexpected(made.error());
                clips.push_back(std::move(*made));
            }
            return p.mode == kOverwrite ? overwrite_clips(sequence, ids, std::move(clips))
                                        : insert_clips(sequence, ids, p.at, std::move(clips));
        });
}

std::expected<Edited<std::vector<uint64_t>>, EditError> append_media(const Document& document,
                                                                     uint64_t media_id) {
    const Sequence* active = find_active_sequence(document);
    if (!active)
        return std::unexpected(EditError::nothing_to_change);
    auto first_unlocked = [](const document::SharedList<Track>& tracks) -> const Track* {
        auto found = std::ranges::find_if(*tracks, [](const Shared<Track>& t) { return !t->locked; });
        return found == tracks->end() ? nullptr : &found->get();
    };
    const Track* video = first_unlocked(active->video_tracks);
    const Track* audio = first_unlocked(active->audio_tracks);
    // The later of the two ends is taken so that picture and sound start together: ends at 10 and
    // 12 give 12. With every track locked no track is passed on, and place_clip has nothing to
    // place on.
    Rational at;
    if (video && audio)
        at = document::time::max_time(video->end(), audio->end());
    else if (video)
        at = video->end();
    else if (audio)
        at = audio->end();

    Placement placement;
    placement.media_id = media_id;
    placement.at = at;
    if (video)
        placement.video_track_id = video->id;
    if (audio)
        placement.audio_track_id = audio->id;
    placement.mode = kOverwrite;
    return place_clip(document, placement);
}

std::expected<Edited<uint64_t>, EditError> insert_generated_clip(const Document& document, uint64_t track_id,
                                                                 Rational start, uint32_t seconds,
                                                                 ClipSource source, std::string name) {
    // A clip without length is refused before any id is drawn. The length is in whole seconds and
    // is not rounded to the frame grid here.
    if (seconds == 0)
        return std::unexpected(EditError::nothing_to_change);
    return edit_active_sequence(
        document, [&](Sequence& sequence, IdCounter& ids) -> std::expected<uint64_t, EditError> {
            auto fresh = ids.fresh();
            if (!fresh)
                return std::unexpected(fresh.error());
            Clip clip = Clip::make(*fresh, std::move(source), start, Rational::integer(seconds));
            clip.name = std::move(name);
            // The id is read before the clip is moved into the list, as it is the result of the
            // edit.
            const uint64_t id = clip.id;
            std::vector<ClipOnTrack> clips;
            clips.emplace_back(std::move(clip), track_id);
            if (auto placed = overwrite_clips(sequence, ids, std::move(clips)); !placed)
                return std::unexpected(placed.error());
            return id;
        });
}

std::expected<Edited<uint64_t>, EditError> add_track(const Document& document, TrackKind kind,
                                                     std::string name) {
    return edit_active_sequence(
        document, [&](Sequence& sequence, IdCounter& ids) -> std::expected<uint64_t, EditError> {
            auto id = ids.fresh();
            if (!id)
                return std::unexpected(id.error());
            // The new track goes to the end of the list of its kind, so existing track positions
            // stay valid.
            auto& tracks = kind == TrackKind::audio ? sequence.audio_tracks : sequence.video_tracks;
            tracks.make_writable().emplace_back(new_track(std::move(name), *id, kind));
            return *id;
        });
}

std::expected<Edited<uint64_t>, EditError> add_numbered_track(const Document& document, TrackKind kind) {
    const Sequence* sequence = find_active_sequence(document);
    // The number is the count of tracks of that kind plus one, so the third video track is named
    // "V3".
    const size_t n = sequence ? (kind == TrackKind::audio ? sequence->audio_tracks : sequence->video_tracks)->size() : 0;
    // Built in two steps: GCC 12 wrongly warns of overlapping copies for a literal plus a string.
    std::string name = kind == TrackKind::audio ? "A" : "V";
    name += std::to_string(n + 1);
    return add_track(document, kind, std::move(name));
}

DropLanes drop_lanes(const Sequence& sequence, const MediaItem& media, std::optional<AimedLane> aimed,
                     const document::time::TimeRange& span) {
    DropLanes lanes;
    const bool picture = media.kind != MediaKind::audio;
    const bool sound = media.kind == MediaKind::audio || media.audio_channels > 0;
    if (picture) {
        // The aimed lane decides only for its own kind and is taken without looking for room in
        // the span. The other kind goes to its first free track; dropping a film on a video lane
        // still searches for an audio track.
        if (aimed && !aimed->audio)
            lanes.video_track = aimed->track_id;
        else
            lanes.video_track = first_free_track(sequence.video_tracks, span);
        // No track was found for a kind the media has, so one is to be added. For a kind the media
        // lacks, the track stays empty and this flag is not set.
        lanes.new_video_track = !lanes.video_track;
    }
    if (sound) {
        if (aimed && aimed->audio)
            lanes.audio_track = aimed->track_id;
        else
            lanes.audio_track = first_free_track(sequence.audio_tracks, span);
        lanes.new_audio_track = !lanes.audio_track;
    }
    return lanes;
}

std::expected<Edited<std::vector<uint64_t>>, EditError> place_dropped(const Document& document, uint64_t media_id,
                                                                      Rational at, const DropLanes& lanes) {
    // The new tracks are added to this copy, so a later refusal leaves the caller's document as it
    // was, and tracks and clips come back together in one result.
    Document copy = document;
    Placement placement{.media_id = media_id,
                        .source_in = {},
                        .source_out = std::nullopt,
                        .at = at,
                        .sequence_out = std::nullopt,
                        .video_track_id = lanes.video_track,
                        .audio_track_id = lanes.audio_track,
                        .mode = kOverwrite};
    for (const bool audio : {false, true}) {
        if (!(audio ? lanes.new_audio_track : lanes.new_video_track))
            continue;
        auto added = add_numbered_track(copy, audio ? TrackKind::audio : TrackKind::video);
        if (!added)
            return std::unexpected(added.error());
        // Each added track must be in the copy before the next step, since place_clip looks for
        // the track ids there. Only the document is moved out, so the new track's id can still be
        // read below.
        copy = std::move(added->document);
        (audio ? placement.audio_track_id : placement.video_track_id) = added->value;
    }
    return place_clip(copy, placement);
}

}  // namespace tavel_app::editor::commands
