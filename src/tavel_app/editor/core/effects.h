#pragma once

#include <string_view>

#include "document/param.h"
#include "document/time/rational.h"

// What the colour and effect steps share.
namespace tavel_app::editor::core {

// A kind the colour panels own: "color." and more.
bool is_colour_kind(std::string_view kind);
// Whether the effects inspector shows a card for the kind: a catalogued kind that is not a colour
// kind, or "color.basic".
bool has_effect_card(std::string_view kind);
// A slider's number: a keyframe at the time when the setting is animated (linear, eased by a
// third), else the fixed value.
void set_number_at(document::Param& param, double value, document::time::Rational time);

}  // namespace tavel_app::editor::core
