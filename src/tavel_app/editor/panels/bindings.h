#pragma once

#include <array>
#include <string_view>

#include "document/clip.h"
#include "document/param.h"
#include "document/title_spec.h"
#include "tavel_app/editor/ops/editor_ops.h"

// Which field of a title or a clip a generic inspector row reads and writes.
namespace tavel_app::editor::panels {

using TitleColour = document::TitleSpec::Color;

void set_title_text_colour(document::TitleSpec& spec, const TitleColour& colour);
void set_title_outline_colour(document::TitleSpec& spec, const TitleColour& colour);
// The box takes the colour's red, green and blue; its opacity stays.
void set_title_box_colour(document::TitleSpec& spec, const TitleColour& colour);
void toggle_title_bold(document::TitleSpec& spec);
void toggle_title_italic(document::TitleSpec& spec);

using ops::clip_setting;
// The row's element name ("zoom") and the unit it shows ("%").
std::string_view clip_setting_name(ops::ClipSetting setting);
std::string_view clip_setting_unit(ops::ClipSetting setting);

// The step of a slider that shows `decimals` digits after the point: 10 to the minus decimals.
double step_for_decimals(unsigned decimals);

}  // namespace tavel_app::editor::panels
