#pragma once

#include <array>
#include <functional>
#include <string>

#include "document/clip.h"
#include "document/time/rational.h"
#include "tavel_app/editor/ops/editor_ops.h"
#include "tavel_app/editor/panels/bindings.h"

#include <QWidget>

// The rows the clip inspector and the titles panel build many of.
namespace tavel_app::editor::panels {

struct SliderRange {
    double min = 0;
    double max = 1;
    double default_value = 0;
    unsigned decimals = 0;
};

// The seven swatch colours in display order: white, black, yellow, red, blue, green, purple.
extern const std::array<TitleColour, 7> kSwatchColours;
// The swatch whose red, green and blue equal the colour's; none (7) when no swatch does.
size_t selected_swatch(const TitleColour& colour);

// A numeric slider "{name}-{clip}" over −2000..2000 px for the clip's position on the axis.
QWidget* inspector_row(ops::EditorOps& ops, const std::string& name, uint64_t clip, document::time::Rational time,
                       const std::string& label, double value, uint8_t axis);
// The row with a keyframe toggle "{name}-{clip}" after it, selected while animated.
QWidget* keyframe_button(ops::EditorOps& ops, QWidget* row, const std::string& name, uint64_t clip, bool animated,
                         document::time::Rational time);
// A slider for one animatable setting of the clip, valued at the time; in advanced mode with its
// keyframe toggle "{name}-kf-{clip}".
QWidget* param_keyframe_row(ops::EditorOps& ops, ops::ClipSetting setting, const std::string& label,
                            const document::Clip& clip, document::time::Rational time, SliderRange range);
// Seven 22 px swatches "{name}-{position}", the one of the current colour selected.
QWidget* colour_swatch_row(const std::string& name, const TitleColour& current,
                           std::function<void(const TitleColour&)> pick);

}  // namespace tavel_app::editor::panels
