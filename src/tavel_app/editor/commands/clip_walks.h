#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "document/clip.h"
#include "document/shared.h"
#include "document/time/rational.h"
#include "document/track.h"

// Lazy walks over the clips of a sequence: each call of next() gives the next item or nothing at
// the end, so a caller may stop at the first one it wants. A walk holds its own references to the
// track lists, so it stays valid while the document it came from is edited or dropped. The eager
// track queries are in track_queries.h.
namespace tavel_app::editor::commands {

// Every clip of the video tracks in order, then of the audio tracks, each track's clips in order.
class ClipCursor {
  public:
    struct Step {
        const document::Clip* clip = nullptr;
        bool audio = false;
        // The track's position in its list, from 0.
        size_t track_index = 0;
    };

    ClipCursor(document::SharedList<document::Track> video_tracks,
               document::SharedList<document::Track> audio_tracks);

    std::optional<Step> next();

  private:
    document::SharedList<document::Track> lists_[2];
    size_t list_ = 0;
    size_t track_ = 0;
    size_t clip_ = 0;
};

// The times a dragged edge or clip may snap to: of each clip not excluded, its start and then its
// end; locked, hidden and muted tracks included.
class SnapPoints {
  public:
    SnapPoints(document::SharedList<document::Track> video_tracks,
               document::SharedList<document::Track> audio_tracks, std::vector<uint64_t> excluded_clip_ids);

    std::optional<document::time::Rational> next();

  private:
    ClipCursor clips_;
    std::vector<uint64_t> excluded_;  // sorted
    std::optional<document::time::Rational> pending_end_;
};

SnapPoints snap_points_next(const document::SharedList<document::Track>& video_tracks,
                            const document::SharedList<document::Track>& audio_tracks,
                            std::vector<uint64_t> excluded_clip_ids);

// What the loudness commands measure of one sound clip.
struct LoudnessClip {
    document::time::Rational source_in;
    // The source the clip plays, in whole microseconds.
    document::time::Rational source_length;
    uint64_t clip_id = 0;
    uint64_t media_id = 0;
    // The clip's volume at its start.
    double volume_db = 0.0;
    bool operator==(const LoudnessClip&) const = default;
};

// Of the listed clips, in list order, those that lie on an audio track and show a media item;
// clips on video tracks, generated and nested clips and ids of no clip are skipped.
class LoudnessClips {
  public:
    LoudnessClips(document::SharedList<document::Track> video_tracks,
                  document::SharedList<document::Track> audio_tracks, std::vector<uint64_t> clip_ids);

    std::optional<LoudnessClip> next();

  private:
    document::SharedList<document::Track> video_tracks_;
    document::SharedList<document::Track> audio_tracks_;
    std::vector<uint64_t> clip_ids_;
    size_t index_ = 0;
};

LoudnessClips loudness_clips(const document::SharedList<document::Track>& video_tracks,
                             const document::SharedList<document::Track>& audio_tracks,
                             std::vector<uint64_t> clip_ids);

}  // namespace tavel_app::editor::commands
