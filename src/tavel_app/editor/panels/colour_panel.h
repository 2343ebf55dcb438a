#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "document/clip.h"
#include "l10n/panels_text.h"
#include "document/time/rational.h"
#include "tavel_app/editor/ops/editor_ops.h"
#include "tavel_app/editor/panels/inspector.h"
#include "tavel_app/editor/panels/look_panel.h"

// The Colour workspace's inspector: light and colour, the look, in advanced mode the tone curve and
// a colour file, and copying or resetting the colour.
namespace tavel_app::editor::panels {

struct ColourGroup {
    l10n::PanelText label;
    std::vector<std::string_view> settings;
};
// Light, Colour and Finish with their "color.basic" settings in order.
const std::array<ColourGroup, 3>& colour_groups();
// Whether simple mode shows the setting's slider.
bool basic_setting_in_simple_mode(std::string_view setting);
// The value of the clip's first "color.basic" setting at the offset, as its slider shows it.
double basic_colour_value(const document::Clip& clip, std::string_view setting, document::time::Rational offset);
// The three tone points' x, at 0.25, 0.5 and 0.75.
inline constexpr std::array<double, 3> kTonePoints = {0.25, 0.5, 0.75};
// (y − x) × 100 of the clip's first "color.curves" curve at x; 0 without one.
double tone_point_value(const document::Clip& clip, double x);
// What the page's controls depend on besides the look: the clip, its track kind and its colour file.
std::string colour_page_key(const tab::Editor& editor);

class ColourPanel : public InspectorPage {
  public:
    ColourPanel(ops::EditorOps& ops, const LookSources& looks, QWidget* parent = nullptr);
    void refresh_values() override;

  private:
    ops::EditorOps& ops_;
    std::vector<std::function<void()>> updates_;
};

}  // namespace tavel_app::editor::panels
