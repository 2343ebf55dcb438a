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

}  // namespace tavel_app::editor::core
