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

// Every builder below makes its row anew, or, given a host that already holds the row (found by
// its element ids), hands the row's controls their new values and answers none: a panel runs the
// same building code to make its rows and to bring them up to date, and a control being dragged
// or typed in keeps its state.

// The host's child with that element id; none without a host.
template <class W>
W* existing(QWidget* host, const std::string& id) {
    return host ? host->findChild<W*>(QString::fromStdString(id)) : nullptr;
}

// The host's control with the id, or a new one of that name; `fresh` says which.
template <class W>
W* existing_or_new(QWidget* host, const std::string& id, bool& fresh) {
    if (W* found = existing<W>(host, id)) {
        fresh = false;
        return found;
    }
    fresh = true;
    auto* made = new W;
    made->setObjectName(QString::fromStdString(id));
    return made;
}

// A label with an on/off switch "{id}" at its end.
QWidget* switch_row(QWidget* host, const std::string& id, const std::string& label, bool on,
                    std::function<void(bool)> change);

// A numeric slider "{name}-{clip}" over −2000..2000 px for the clip's position on the axis.
QWidget* inspector_row(ops::EditorOps& ops, const std::string& name, uint64_t clip, document::time::Rational time,
                       const std::string& label, double value, uint8_t axis, QWidget* host = nullptr);
// The row with a keyframe toggle "{name}-{clip}" after it, selected while animated.
QWidget* keyframe_button(ops::EditorOps& ops, QWidget* row, const std::string& name, uint64_t clip, bool animated,
                         document::time::Rational time, QWidget* host = nullptr);
// A slider for one animatable setting of the clip, valued at the time; in advanced mode with its
// keyframe toggle "{name}-kf-{clip}".
QWidget* param_keyframe_row(ops::EditorOps& ops, ops::ClipSetting setting, const std::string& label,
                            const document::Clip& clip, document::time::Rational time, SliderRange range,
                            QWidget* host = nullptr);
// Seven 22 px swatches "{name}-{position}", the one of the current colour selected.
QWidget* colour_swatch_row(const std::string& name, const TitleColour& current,
                           std::function<void(const TitleColour&)> pick, QWidget* host = nullptr);
// The slider "fade-in-{clip}" or "fade-out-{clip}": the fade in seconds, up to the clip's length
// but within 0.1 and 10 s.
QWidget* fade_row(ops::EditorOps& ops, const document::Clip& clip, bool fade_out, const std::string& label,
                  QWidget* host = nullptr);
// The upper end of a fade slider for a clip of that length.
double fade_limit(document::time::Rational duration);
// A labelled swatch row of a title colour.
QWidget* title_swatch_row(const std::string& label, const std::string& name, const TitleColour& current,
                          std::function<void(const TitleColour&)> pick, QWidget* host = nullptr);
// A labelled six-choice motion control "{id}": Cut, Fade, Rise, From left, Zoom, Typing.
QWidget* title_motion_row(const std::string& label, const std::string& id, uint8_t current,
                          std::function<void(size_t)> pick, QWidget* host = nullptr);

}  // namespace tavel_app::editor::panels
