#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <vector>

#include "document/clip_source.h"
#include "document/document.h"
#include "document/sequence.h"
#include "document/time/frame_rate.h"
#include "document/time/rational.h"
#include "document/track.h"
#include "tavel_app/editor/commands/edit_error.h"
#include "tavel_app/editor/commands/edited.h"
#include "tavel_app/editor/commands/id_counter.h"
#include "tavel_app/editor/commands/track_edits.h"

// Putting new material on the active sequence: media as a picture clip and its linked sound clip,
// generated clips and new tracks.
namespace tavel_app::editor::commands {

// A three-point edit of a media item onto the timeline.
struct Placement {
    uint64_t media_id = 0;
    document::time::Rational source_in;
    std::optional<document::time::Rational> source_out;
    document::time::Rational at;
    std::optional<document::time::Rational> sequence_out;
    std::optional<uint64_t> video_track_id;
    std::optional<uint64_t> audio_track_id;
    // 1 overwrites what lies under the new clips; every other value inserts them.
    uint8_t mode = 0;
};

inline constexpr uint8_t kOverwrite = 1;

// Places the media item: a picture clip on the video target and a sound clip on the audio target
// as far as the media has picture and sound, linked when both are made, in whole frames of the
// sequence. Refusals, checked in this order: 9 the media item is missing, 6 the out-points leave
// no range, 8 no active sequence, 7 neither target can take the media, then those of the insert or
// overwrite. Answers the new clips' ids, picture first.
std::expected<Edited<std::vector<uint64_t>>, EditError> place_clip(const document::Document& document,
                                                                   const Placement& placement);

// The length a placement of the whole media item takes on a sequence of the rate.
document::time::Rational whole_media_length(const document::MediaItem& media, document::time::FrameRate rate);

// The insert edit: every unlocked track is cut at the time and its material from there on moves
// later by the longest of the clips, which then go onto their tracks. 8 for no clips or a missing
// track, 2 for a locked one, then the refusals of overwrite_clips. Markers and captions stay.
std::expected<std::vector<uint64_t>, EditError> insert_clips(document::Sequence& sequence, IdCounter& ids,
                                                             document::time::Rational at,
                                                             std::vector<ClipOnTrack> clips);

// Places the whole media item after the end of the first unlocked video and audio tracks.
std::expected<Edited<std::vector<uint64_t>>, EditError> append_media(const document::Document& document,
                                                                     uint64_t media_id);

// A colour matte or adjustment layer of whole seconds onto a track, over what lies there: 8 without
// an active sequence or for a length of 0, then the refusals of overwrite_clips. Answers its id.
std::expected<Edited<uint64_t>, EditError> insert_generated_clip(
    const document::Document& document, uint64_t track_id, document::time::Rational start, uint32_t seconds,
    document::ClipSource source, std::string name);

// Where a media item let go over the timeline lands. The half of the aimed lane's kind goes onto that
// lane; any other half onto the first unlocked track of its kind, counted from the middle of the
// timeline outwards, that is free over the span, or onto a new track when none is, so that it never
// covers what the user did not aim at.
struct DropLanes {
    std::optional<uint64_t> video_track;
    std::optional<uint64_t> audio_track;
    bool new_video_track = false;
    bool new_audio_track = false;
    bool operator==(const DropLanes&) const = default;
};
struct AimedLane {
    uint64_t track_id = 0;
    bool audio = false;
};
DropLanes drop_lanes(const document::Sequence& sequence, const document::MediaItem& media,
                     std::optional<AimedLane> aimed, const document::time::TimeRange& span);

// The whole media item placed at the time on the lanes, the new tracks added first: one edit.
std::expected<Edited<std::vector<uint64_t>>, EditError> place_dropped(const document::Document& document,
                                                                      uint64_t media_id, document::time::Rational at,
                                                                      const DropLanes& lanes);

// Appends an empty track of the kind to the active sequence: 8 without one. Answers its id.
std::expected<Edited<uint64_t>, EditError> add_track(const document::Document& document,
                                                     document::TrackKind kind, std::string name);
// The same, named after its place among the tracks of its kind ("V3", "A2").
std::expected<Edited<uint64_t>, EditError> add_numbered_track(const document::Document& document,
                                                              document::TrackKind kind);

}  // namespace tavel_app::editor::commands
