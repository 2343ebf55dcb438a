#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <unordered_map>
#include <vector>

#include "json/json.h"
#include "document/document.h"
#include "document/shared.h"
#include "document/time/rational.h"
#include "document/track.h"
#include "tavel_app/editor/commands/clip_walks.h"

namespace tavel_app::editor::commands {

// A number in the assistant's answers: null when it is not finite.
json::Value finite_or_null(double v);
// A time in the assistant's answers: seconds to the millisecond, null when not finite.
json::Value json_seconds(document::time::Rational t);

// The clips of the active sequence as the assistant sees them, one JSON object each, in walk order
// (video tracks, then audio tracks, each track's clips by start), at most `remaining` of them:
//   {"id", "track" ("V1", "A2" ...), "kind" ("media", "nested", "colour", "title", "adjustment"),
//    "name", "start", "end", "source_in" (seconds to the millisecond), "speed", "reversed",
//    "volume_db" (at the clip's start), "linked" (the other clips of its link group),
//    "switched_off"}
// A time, speed or volume that is not finite is null.
class ClipSummary {
  public:
    ClipSummary(document::SharedList<document::Track> video_tracks,
                document::SharedList<document::Track> audio_tracks, size_t remaining);

    std::optional<json::Object> next();

  private:
    const std::vector<uint64_t>& group_of(uint64_t link, uint64_t first_clip_id);

    document::SharedList<document::Track> video_tracks_;
    document::SharedList<document::Track> audio_tracks_;
    ClipCursor clips_;
    size_t remaining_;
    // Each link group met so far, in walk order.
    std::unordered_map<uint64_t, std::vector<uint64_t>> groups_;
};

// Walks the active sequence; a document without one gives no clips.
ClipSummary clip_summary(const document::Document& document, size_t remaining);

}  // namespace tavel_app::editor::commands
