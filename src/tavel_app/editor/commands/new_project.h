#pragma once

#include <cstdint>
#include <string>

#include "document/document.h"
#include "document/sequence.h"
#include "document/track.h"
#include "tavel_app/editor/commands/id_counter.h"

namespace tavel_app::editor::commands {

// An empty track: no clips or transitions, not locked, muted or solo, level and pan 0, no role.
document::Track new_track(std::string name, uint64_t id, document::TrackKind kind);

// A sequence with the tracks "V1", "V2" (video), "A1" (audio, dialogue) and "A2" (audio, music),
// which take the next four ids of the counter in that order; no_room when the counter has not four.
std::expected<document::Sequence, EditError> with_default_tracks(uint64_t sequence_id, IdCounter& ids,
                                                                 std::string name,
                                                                 const document::VideoFormat& video);

// The document of a new project: no media, one sequence with id 1 and the default tracks 2 to 5,
// in view; next_id is 5.
document::Document new_project_document(std::string sequence_name, const document::VideoFormat& video);

}  // namespace tavel_app::editor::commands
