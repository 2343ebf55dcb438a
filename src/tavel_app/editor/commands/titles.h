#pragma once

#include <cstdint>
#include <expected>
#include <string>

#include "document/document.h"
#include "document/time/rational.h"
#include "document/title_spec.h"
#include "tavel_app/editor/commands/edit_error.h"
#include "tavel_app/editor/commands/edited.h"

namespace tavel_app::editor::commands {

// The default title settings with the text.
document::TitleSpec title_spec_with_text(std::string text);

// Puts a title clip of the settings on the track of the active sequence over whatever lies there
// (clips it cuts give their pieces fresh ids). The clip is named after the text's first line, or
// after the template when that is empty; everything but its source is a clip's default. Refusals:
// 8 without an active sequence or for a duration that is not positive, then those of
// overwrite_clips (8 no such track, 2 locked, 3 no room). Answers the clip's id.
std::expected<Edited<uint64_t>, EditError> add_title_clip(const document::Document& document,
                                                          uint64_t track_id, document::time::Rational start,
                                                          document::time::Rational duration,
                                                          const document::TitleSpec& spec);

}  // namespace tavel_app::editor::commands
