/*
 * Small edits to a title's colours and style, and lookups for the inspector's clip rows; nothing
 * here keeps state.
 */
#include "tavel_app/editor/panels/bindings.h"

#include <cmath>

namespace tavel_app::editor::panels {

void set_title_text_colour(document::TitleSpec& spec, const TitleColour& colour) { spec.color = colour; }
void set_title_outline_colour(document::TitleSpec& spec, const TitleColour& colour) { spec.outline_color = colour; }
void set_title_box_colour(document::TitleSpec& spec, const TitleColour& colour) {
    spec.box_color = {colour[0], colour[1], colour[2], spec.box_color[3]};
}
void toggle_title_bold(document::TitleSpec& spec) { spec.bold = !spec.bold; }
void toggle_title_italic(document::TitleSpec& spec) { spec.italic = !spec.italic; }

std::string_view clip_setting_name(ops::ClipSetting setting) {
    // The setting's number picks the entry, so this table and kUnits must keep ClipSetting's
    // order; the modulo keeps the index inside, so 5 would read "zoom".
    static constexpr std::string_view kNames[] = {"zoom", "rotation", "opacity", "volume", "pan"};
    return kNames[static_cast<size_t>(setting) % std::size(kNames)];
}

std::string_view clip_setting_unit(ops::ClipSetting setting) {
    static constexpr std::string_view kUnits[] = {"%", "°", "%", " dB", ""};
    return kUnits[static_cast<size_t>(setting) % std::size(kUnits)];
}

// The cast comes before the minus because negating an unsigned number would wrap; 2 decimals give
// 0.01.
double step_for_decimals(unsigned decimals) { return std::pow(10.0, -static_cast<double>(decimals)); }

}  // namespace tavel_app::editor::panels
