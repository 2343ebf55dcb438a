#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <vector>

#include "document/clip.h"
#include "document/document.h"
#include "document/media_item.h"
#include "document/sequence.h"
#include "document/shared.h"
#include "document/time/rational.h"
#include "document/track.h"
#include "tavel_app/editor/commands/edit_error.h"
#include "tavel_app/editor/commands/edited.h"
#include "tavel_app/editor/commands/id_counter.h"
#include "tavel_app/editor/commands/lookup.h"

// Moving clips in time and across tracks, the clips linked to others, copying and pasting. The
// lookups by clip id (clip_by_id, track_of_clip) are in lookup.h.
namespace tavel_app::editor::commands {

// Moves the clips by the time offset and, within the tracks of their kind, by the track offsets
// (clamped to the first and last track), over whatever lies where they land: 8 for an id on no
// track, 2 for a clip on or moving onto a locked track, 3 for a clip that would start before 0.
// Ids, link values and settings stay; transitions left off a clip edge go. An id listed twice
// moves once.
EditError move_clips_to(document::Sequence& sequence, IdCounter& ids, std::span<const uint64_t> clip_ids,
                        document::time::Rational offset, int32_t video_track_offset,
                        int32_t audio_track_offset);

// The given ids in their order, then every other clip that shares a link value with one of them.
std::vector<uint64_t> linked_group(const document::SharedList<document::Track>& video_tracks,
                                   const document::SharedList<document::Track>& audio_tracks,
                                   std::span<const uint64_t> clip_ids);

// One copied clip: where its track lies among the tracks of its kind, and the whole clip with its
// start relative to the earliest of the clips copied with it.
struct ClipboardEntry {
    uint64_t track_position = 0;
    bool audio = false;
    document::Clip clip;
    bool operator==(const ClipboardEntry&) const = default;
};

// The entries of the clips found, in the order of the ids; ids on no track are skipped.
std::vector<ClipboardEntry> copy_clips(const document::SharedList<document::Track>& video_tracks,
                                       const document::SharedList<document::Track>& audio_tracks,
                                       std::span<const uint64_t> clip_ids);

// Pastes the entries into the active sequence at the time: the clips take fresh ids, fresh link
// groups (linked among themselves as the copies were) and fresh effect ids, go on the tracks at
// the entries' positions (missing tracks are added, "V3", "A3" ...) and overwrite what lies there.
// 8 for no entries or no active sequence, 3 for a track position no sequence can hold.
std::expected<Edited<std::vector<uint64_t>>, EditError> paste_clips(const document::Document& document,
                                                                    std::span<const ClipboardEntry> entries,
                                                                    document::time::Rational at);

// What the editor's Copy keeps: the entries, the document tab they came from and copies of the
// media items their clips show, so that they can be pasted into another project.
struct Clipboard {
    std::vector<ClipboardEntry> entries;
    uint32_t source_session = 0;
    std::vector<document::MediaItem> media;
};

// The clipboard of copy_clips' entries taken from a tab's document.
Clipboard make_clipboard(const document::Document& source, uint32_t source_session,
                         std::vector<ClipboardEntry> entries);

// paste_clips into the document of a tab. Into another tab than the one copied from, the clips
// show the project's own item of the same file, or else a copy of the item added with a fresh id
// (without its path relative to the other project's folder): 9 when a clip shows media the
// clipboard holds no copy of. Clips showing a nested sequence belong to the other project and are
// left out, counted in `left_out`; 8 when nothing is left.
std::expected<Edited<std::vector<uint64_t>>, EditError> paste_clipboard(const document::Document& document,
                                                                        uint32_t session,
                                                                        const Clipboard& clipboard,
                                                                        document::time::Rational at,
                                                                        size_t* left_out = nullptr);

// The clips that end after the time, on every track (locked ones too) or on the given one.
std::vector<uint64_t> clips_from_time(const document::SharedList<document::Track>& video_tracks,
                                      const document::SharedList<document::Track>& audio_tracks,
                                      std::optional<uint64_t> track_id, document::time::Rational t);

}  // namespace tavel_app::editor::commands
