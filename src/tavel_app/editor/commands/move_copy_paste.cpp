/*
 * Moves clips within a sequence, gathers linked clips, and copies and pastes clips within a
 * project or into another. Moving and pasting end alike: a list of clips with target track ids
 * goes to overwrite_clips, which clears what lies where they land. A move first lifts its clips
 * off their tracks, while a paste gives its copies new ids. Copying stores starts relative to the
 * earliest clip, and pasting adds the target time back. Pasting into another project first maps
 * the media ids to that project's items, then takes the ordinary paste path.
 */
#include "tavel_app/editor/commands/move_copy_paste.h"

#include <fmt/format.h>

#include <algorithm>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "tavel_app/editor/commands/new_project.h"
#include "tavel_app/editor/commands/track_edits.h"
#include "tavel_app/editor/commands/track_queries.h"

namespace tavel_app::editor::commands {
namespace {

using document::Clip;
using document::ClipSource;
using document::Document;
using document::Effect;
using document::MediaItem;
using document::Sequence;
using document::Shared;
using document::SharedList;
using document::Track;
using document::TrackKind;
using document::time::Rational;

// More tracks than a document may hold: a position this far out is no real clipboard's.
constexpr uint64_t kMaxTrackPosition = 256;

// Keeps the first occurrence of each id in order. A repeated id would otherwise be noted and
// placed twice by a move.
std::vector<uint64_t> without_repeats(std::span<const uint64_t> ids) {
    std::vector<uint64_t> unique;
    unique.reserve(ids.size());
    for (uint64_t id : ids) {
        if (std::ranges::find(unique, id) == unique.end())
            unique.push_back(id);
    }
    return unique;
}

// The clips that are pasted and the track each goes on, with fresh ids in the order: new tracks,
// the clip, its new link value (the first time its old one is met), its effects.
std::expected<std::vector<uint64_t>, EditError> paste_entries(Sequence& sequence, IdCounter& ids,
                                                              std::span<const ClipboardEntry> entries,
                                                              Rational at) {
    // The positions are checked before any track is added, as the loop below adds tracks until the
    // position exists. Position 255 still passes and 256 is refused.
    for (const ClipboardEntry& entry : entries) {
        if (entry.track_position >= kMaxTrackPosition)
            return std::unexpected(EditError::no_room);
    }
    std::unordered_map<uint64_t, uint64_t> new_links;
    std::vector<ClipOnTrack> placements;
    placements.reserve(entries.size());
    for (const ClipboardEntry& entry : entries) {
        SharedList<Track>& tracks = entry.audio ? sequence.audio_tracks : sequence.video_tracks;
        // Fills the gap up to the wanted position: with two video tracks, an entry at position 3
        // adds V3 and V4 and goes on V4. Later entries for the same position find the track there.
        while (entry.track_position >= tracks->size()) {
            const size_t number = tracks->size() + 1;
            std::string name = fmt::format("{}{}", entry.audio ? "A" : "V", number);
            auto id = ids.fresh();
            if (!id)
                return std::unexpected(id.error());
            tracks.make_writable().emplace_back(
                new_track(std::move(name), *id, entry.audio ? TrackKind::audio : TrackKind::video));
        }
        const uint64_t track_id = (*tracks)[entry.track_position]->id;

        Clip clip = entry.clip;
        auto id = ids.fresh();
        if (!id)
            return std::unexpected(id.error());
        clip.id = *id;
        // The entry's start is relative to the earliest copied clip, so one at 2 pasted at 10
        // starts at 12.
        clip.start = Rational::add_approx(at, entry.clip.start);
        if (clip.link) {
            // The 0 only holds the place until the fresh link is drawn; if that fails the whole
            // paste is refused. Two copies that both carried link 500 get the same new value, so
            // they are linked to each other and not to the originals.
            auto [place, first] = new_links.try_emplace(*clip.link, 0);
            if (first) {
                auto link = ids.fresh();
                if (!link)
                    return std::unexpected(link.error());
                place->second = *link;
            }
            clip.link = place->second;
        }
        // The copied clip may still share its effects with the clipboard, so the list and each
        // effect are made its own before the ids change. Skipping an empty list avoids a needless
        // copy.
        if (!clip.effects->empty()) {
            for (Shared<Effect>& effect : clip.effects.make_writable()) {
                auto effect_id = ids.fresh();
                if (!effect_id)
                    return std::unexpected(effect_id.error());
                effect.make_writable().id = *effect_id;
            }
        }
        placements.emplace_back(std::move(clip), track_id);
    }
    return overwrite_clips(sequence, ids, std::move(placements));
}

const MediaItem* find_media_copy(std::span<const MediaItem> media, uint64_t id) {
    auto found = std::ranges::find(media, id, &MediaItem::id);
    return found == media.end() ? nullptr : &*found;
}

}  // namespace

EditError move_clips_to(Sequence& sequence, IdCounter& ids, std::span<const uint64_t> clip_ids,
                        Rational offset, int32_t video_track_offset, int32_t audio_track_offset) {
    // Besides refusing locked tracks, this refuses an id that is on no track, and the lookup below
    // depends on that when it dereferences its result unchecked.
    if (EditError checked = check_clips_unlocked(sequence.video_tracks, sequence.audio_tracks, clip_ids);
        is_refusal(checked))
        return checked;

    // A full copy of the clip is kept because the original is taken off its track before it is
    // placed again.
    struct Noted {
        Clip clip;
        bool audio = false;
        size_t target = 0;
    };
    const std::vector<uint64_t> unique = without_repeats(clip_ids);
    std::vector<Noted> noted;
    noted.reserve(unique.size());
    for (uint64_t id : unique) {
        const ClipPlace found = *find_clip_place(sequence.video_tracks, sequence.audio_tracks, id);
        const int64_t count =
            static_cast<int64_t>((found.audio ? sequence.audio_tracks : sequence.video_tracks)->size());
        // Signed arithmetic lets a negative offset go below 0 before it is clamped. With three
        // tracks, a clip on index 2 moved by 2 wants 4 and gets 2; moved by -5 it wants -3 and
        // gets 0. The clip's own track is in the list, so count is at least 1.
        const int64_t wanted =
            static_cast<int64_t>(found.track_index) + (found.audio ? audio_track_offset : video_track_offset);
        noted.push_back(
            {*found.clip, found.audio, static_cast<size_t>(std::clamp<int64_t>(wanted, 0, count - 1))});
    }
    // The starts are checked before any track is edited. A clip at 1 moved by -2 would start at -1
    // and the move is refused, while a start of exactly 0 is allowed.
    for (Noted& n : noted) {
        n.clip.start = Rational::add_approx(n.clip.start, offset);
        if (n.clip.start.is_negative())
            return EditError::no_room;
    }

    const std::unordered_set<uint64_t> moved(unique.begin(), unique.end());
    const std::vector<uint64_t> every_track = all_track_ids(sequence.video_tracks, sequence.audio_tracks);
    // A few moved clips are looked up in each track's index; many are met in one walk of it. The
    // tracks are asked before they are copied for the edit, so that their indexes are kept.
    auto holds_moved = [&](const Track& track) {
        // With 40 clips on the track, three ids use the index (24 is less than 40) and five walk
        // the clips (40 is not).
        if (unique.size() * 8 < track.clips->size())
            return std::ranges::any_of(unique, [&](uint64_t id) { return track.find_clip(id).has_value(); });
        return std::ranges::any_of(*track.clips, [&](const Shared<Clip>& c) { return moved.contains(c->id); });
    };
    std::vector<uint64_t> holding;
    for (const SharedList<Track>* tracks : {&sequence.video_tracks, &sequence.audio_tracks}) {
        for (const Shared<Track>& track : **tracks) {
            if (holds_moved(*track))
                holding.push_back(track->id);
        }
    }
    // A few ids are compared directly: cheaper per clip than hashing each one.
    const bool few = unique.size() <= 4;
    // Only the tracks that hold a moved clip are edited, so the others are not copied by this
    // step. The moved clips all leave before any is placed; otherwise a clip shifted onto the old
    // place of another moved clip would overwrite it.
    edit_tracks(sequence, holding, [&](Track& track) {
        std::vector<Shared<Clip>> kept;
        kept.reserve(track.clips->size());
        for (const Shared<Clip>& clip : *track.clips) {
            const bool is_moved =
                few ? std::ranges::find(unique, clip->id) != unique.end() : moved.contains(clip->id);
            if (!is_moved)
                kept.push_back(clip);
        }
        track.clips = SharedList<Clip>(std::move(kept));
    });

    std::vector<ClipOnTrack> placements;
    placements.reserve(noted.size());
    // The target was noted as an index, so it is turned into a track id here. A refusal from this
    // point on comes after clips were lifted, so a caller must drop the changed sequence and not
    // keep it.
    for (Noted& n : noted) {
        const auto& tracks = *(n.audio ? sequence.audio_tracks : sequence.video_tracks);
        if (n.target >= tracks.size())
            return EditError::nothing_to_change;
        const Track& target = *tracks[n.target];
        if (target.locked)
            return EditError::track_locked;
        placements.emplace_back(std::move(n.clip), target.id);
    }
    if (auto placed = overwrite_clips(sequence, ids, std::move(placements)); !placed)
        return placed.error();
    // Lifting and overwriting can both leave a transition without its clip edge, on source, target
    // or untouched-looking tracks alike, so the ids of the whole sequence are passed.
    edit_tracks(sequence, every_track, drop_stray_transitions);
    return EditError::ok;
}

// Collects the link values of the given clips first, then walks the tracks once for clips with any
// of them. Ids that name no clip add no link but stay in the result, as do repeats in the input.
std::vector<uint64_t> linked_group(const SharedList<Track>& video_tracks,
                                   const SharedList<Track>& audio_tracks,
                                   std::span<const uint64_t> clip_ids) {
    std::unordered_set<uint64_t> links;
    for (uint64_t id : clip_ids) {
        if (const Clip* clip = clip_by_id(video_tracks, audio_tracks, id); clip && clip->link)
            links.insert(*clip->link);
    }
    std::vector<uint64_t> group(clip_ids.begin(), clip_ids.end());
    // Without this return an unlinked selection would cost a walk over the clips for nothing.
    if (links.empty())
        return group;
    for (const SharedList<Track>* tracks : {&video_tracks, &audio_tracks}) {
        for (const Shared<Track>& track : **tracks) {
            for (const Shared<Clip>& clip : *track->clips) {
                // The search in group keeps out the clips that were given and those already added.
                if (clip->link && links.contains(*clip->link) &&
                    std::ranges::find(group, clip->id) == group.end())
                    group.push_back(clip->id);
            }
        }
    }
    return group;
}

std::vector<ClipboardEntry> copy_clips(const SharedList<Track>& video_tracks,
                                       const SharedList<Track>& audio_tracks,
                                       std::span<const uint64_t> clip_ids) {
    std::vector<ClipboardEntry> entries;
    for (uint64_t id : clip_ids) {
        if (auto found = find_clip_place(video_tracks, audio_tracks, id))
            entries.push_back({found->track_index, found->audio, *found->clip});
    }
    // front() below needs at least one entry.
    if (entries.empty())
        return entries;
    Rational earliest = entries.front().clip.start;
    for (const ClipboardEntry& entry : entries)
        earliest = document::time::min_time(earliest, entry.clip.start);
    // Clips starting at 4 and 6 are stored with 0 and 2, so their spacing survives wherever they
    // are pasted.
    for (ClipboardEntry& entry : entries)
        entry.clip.start = Rational::sub_approx(entry.clip.start, earliest);
    return entries;
}

std::expected<Edited<std::vector<uint64_t>>, EditError> paste_clips(const Document& document,
                                                                    std::span<const ClipboardEntry> entries,
                                                                    Rational at) {
    if (entries.empty())
        return std::unexpected(EditError::nothing_to_change);
    return edit_active_sequence(document, [&](Sequence& sequence, IdCounter& ids) {
        return paste_entries(sequence, ids, entries, at);
    });
}

Clipboard make_clipboard(const Document& source, uint32_t source_session,
                         std::vector<ClipboardEntry> entries) {
    Clipboard clipboard{std::move(entries), source_session, {}};
    // The loop reads the clipboard's entries because the parameter was moved from above.
    for (const ClipboardEntry& entry : clipboard.entries) {
        const auto* shown = entry.clip.source.as_media();
        // Clips without media are passed over, and a media item shown by several clips is copied
        // once.
        if (!shown || find_media_copy(clipboard.media, shown->media))
            continue;
        // An item the source does not hold gets no copy here; pasting into another project then
        // reports media_missing.
        for (const Shared<MediaItem>& item : *source.timeline.media) {
            if (item->id == shown->media) {
                clipboard.media.push_back(*item);
                break;
            }
        }
    }
    return clipboard;
}

std::expected<Edited<std::vector<uint64_t>>, EditError> paste_clipboard(const Document& document,
                                                                        uint32_t session,
                                                                        const Clipboard& clipboard,
                                                                        Rational at, size_t* left_out) {
    // Reset before the first return, so the caller's count is right on a refusal and on the path
    // within the same tab too.
    if (left_out)
        *left_out = 0;
    // In the tab copied from, the media and sequence ids still name the same things, so nothing
    // has to be mapped.
    if (session == clipboard.source_session)
        return paste_clips(document, clipboard.entries, at);
    if (clipboard.entries.empty() || !find_active_sequence(document))
        return std::unexpected(EditError::nothing_to_change);

    // Clips of another project name its media by its ids: each item they show is found here by
    // its file, or else added once as a copy with a fresh id, before the clips take theirs. A
    // nested sequence belongs to the other project and stays behind.
    Document with_media = document;
    IdCounter ids{with_media.timeline.next_id};
    std::unordered_map<uint64_t, uint64_t> new_media;
    std::vector<ClipboardEntry> entries;
    for (const ClipboardEntry& copied : clipboard.entries) {
        // These entries are dropped but not refused: with two media clips and one nested sequence,
        // the two are pasted and left_out becomes 1.
        if (copied.clip.source.as_sequence()) {
            if (left_out)
                ++*left_out;
            continue;
        }
        ClipboardEntry& entry = entries.emplace_back(copied);
        const auto* shown = entry.clip.source.as_media();
        // A clip that shows neither a sequence nor media has no id to map and is pasted as it is.
        if (!shown)
            continue;
        // Each media id is resolved once; further clips showing it reuse the id stored in the map.
        auto [place, fresh] = new_media.try_emplace(shown->media, 0);
        if (fresh) {
            const MediaItem* item = find_media_copy(clipboard.media, shown->media);
            if (!item)
                return std::unexpected(EditError::media_missing);
            const auto& here = *with_media.timeline.media;
            // The search covers items added earlier in this loop as well, so two clipboard items
            // with the same path end up as one. The list may be replaced by make_writable below,
            // so here and same_file are not used after that.
            const auto same_file = std::ranges::find_if(here, [&](const auto& m) { return m->path == item->path; });
            if (same_file != here.end()) {
                place->second = (*same_file)->id;
            } else {
                auto id = ids.fresh();
                if (!id)
                    return std::unexpected(id.error());
                MediaItem added = *item;
                added.id = *id;
                added.relative.reset();
                place->second = added.id;
                with_media.timeline.media.make_writable().emplace_back(std::move(added));
            }
        }
        // Assigned last, since shown points into the source that this replaces.
        entry.clip.source = ClipSource::media(place->second);
    }
    if (entries.empty())
        return std::unexpected(EditError::nothing_to_change);
    // Hands the counter on to paste_clips. If next_id was 1000 and two items were added as 1001
    // and 1002, the pasted clips and links draw from 1003; without this they would repeat the
    // items' ids.
    with_media.timeline.next_id = ids.last;
    return paste_clips(with_media, entries, at);
}

std::vector<uint64_t> clips_from_time(const SharedList<Track>& video_tracks,
                                      const SharedList<Track>& audio_tracks, std::optional<uint64_t> track_id,
                                      Rational t) {
    return clips_ending_after(video_tracks, audio_tracks, track_id, t);
}

}  // namespace tavel_app::editor::commands
