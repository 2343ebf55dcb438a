#pragma once

#include <cstdint>
#include <expected>
#include <string>

#include "document/document.h"
#include "document/param.h"
#include "document/time/rational.h"
#include "tavel_app/editor/commands/edit_error.h"
#include "tavel_app/editor/commands/edited.h"

namespace tavel_app::editor::commands {

// Appends an enabled effect of the kind with the settings to the clip of the active sequence (on
// any track kind; neither kind nor settings are checked): 8 without an active sequence or the
// clip, 2 when its track is locked. Answers the effect's id.
std::expected<Edited<uint64_t>, EditError> add_effect(const document::Document& document, uint64_t clip_id,
                                                      std::string kind, document::ParamMap params);

// A linear keyframe whose eases in and out have the influence 1/3 and the speed 1.
document::Keyframe linear_keyframe(document::time::Rational t, document::ParamValue value);
// A linear keyframe at t when the setting is animated (its fixed value stays), else the fixed value.
void set_at(document::Param& param, document::time::Rational t, document::ParamValue value);

// Switches the setting's animation at t: with keyframes, they all go and the value they gave at t
// becomes the fixed value; without, one linear keyframe at t holding the current value is added.
void toggle_animation(document::Param& param, document::time::Rational t);

}  // namespace tavel_app::editor::commands
