/*
 * Builds the inspector's and titles panel's rows and also updates them in place. A builder first
 * looks in the host for a control with its id. If it finds one, it hands over the new value and
 * callback and returns null; otherwise it returns a new row for the caller to add to a layout.
 * Edits go out through callbacks, many of which hold the EditorOps by reference, so it must
 * outlive the controls. They also hold the clip id and, for animated values, the time, so the
 * builders must run again when the time moves.
 */
#include "tavel_app/editor/panels/rows.h"

#include <algorithm>

#include <fmt/format.h>

#include "l10n/catalogue.h"
#include "tavel_app/editor/panels/panel_look.h"
#include "tavel_app/editor/panels/shared_pieces.h"
#include "ui/components/segmented/segmented_control.h"
#include "ui/components/slider/slider.h"
#include "ui/kit/controls.h"
#include "ui/kit/flags.h"
#include "ui/widgets/icon_button.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>
#include <QMouseEvent>
#include <QPainter>

namespace tavel_app::editor::panels {
namespace {

using l10n::PanelText;
using ui::components::slider::Slider;

ui::components::tooltip::TipContent animate_tip() {
    return {panel_text(PanelText::Animate), panel_text(PanelText::AnimateHelp), std::nullopt, "Keyframe"};
}

// Adding the row to the layout makes it a child of the holder, so the caller places and owns the
// holder alone. The row takes all the spare width, with the toggle at the bottom right.
QWidget* with_toggle(QWidget* row, const std::string& id, bool selected, std::function<void()> click) {
    auto* holder = new QWidget;
    auto* line = new QHBoxLayout(holder);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(4);
    line->addWidget(row, 1);
    auto* toggle = new ui::widgets::IconButton(holder);
    toggle->setObjectName(QString::fromStdString(id));
    toggle->set({.icon = ui::kit::Icon::Diamond, .id = id, .tip = animate_tip(), .on_click = std::move(click),
                 .selected = selected});
    line->addWidget(toggle, 0, Qt::AlignBottom);
    return holder;
}

// The colour is fixed for the swatch's life; an update changes just the selection and the
// callback.
class Swatch : public QWidget {
  public:
    Swatch(const TitleColour& colour, bool selected, std::function<void()> click)
        : colour_(colour), selected_(selected), click_(std::move(click)) {
        setFixedSize(22, 22);
        setCursor(Qt::PointingHandCursor);
    }
    bool selected() const { return selected_; }
    void set(bool selected, std::function<void()> click) {
        // Replaced before the early return, because a new callback may act on another target even
        // when the selection stays the same.
        click_ = std::move(click);
        if (selected == selected_) return;
        selected_ = selected;
        update();
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(role(selected_ ? Colour::accent : Colour::strong_border), selected_ ? 2 : 1));
        p.setBrush(QColor::fromRgbF(colour_[0], colour_[1], colour_[2], colour_[3]));
        // A 2 px pen reaches 1 px to either side of the outline, so the inset of 1 keeps the
        // selected border inside the 22 px square.
        p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 4, 4);
    }
    void mouseReleaseEvent(QMouseEvent* e) override {
        // Letting go outside the swatch cancels the click. The callback isn't tested for being
        // empty, so a swatch must be given one.
        if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint())) click_();
    }

  private:
    TitleColour colour_;
    bool selected_;
    std::function<void()> click_;
};

}  // namespace

// A colour's position is also the number in its swatch's element id, so reordering the list
// changes the ids.
const std::array<TitleColour, 7> kSwatchColours = {{{1, 1, 1, 1},
                                                    {0, 0, 0, 1},
                                                    {1, 0.82f, 0.25f, 1},
                                                    {0.88f, 0.2f, 0.17f, 1},
                                                    {0.23f, 0.51f, 0.96f, 1},
                                                    {0.13f, 0.65f, 0.35f, 1},
                                                    {0.55f, 0.36f, 0.96f, 1}}};

size_t selected_swatch(const TitleColour& colour) {
    // The comparison is exact, which suits colours that came from this list. Alpha is ignored: {1,
    // 1, 1, 0.5} gives 0, while {1, 0.8, 0.25, 1} misses yellow and gives 7, which selects no
    // swatch.
    for (size_t i = 0; i < kSwatchColours.size(); ++i)
        if (kSwatchColours[i][0] == colour[0] && kSwatchColours[i][1] == colour[1] && kSwatchColours[i][2] == colour[2])
            return i;
    return kSwatchColours.size();
}

QWidget* inspector_row(ops::EditorOps& ops, const std::string& name, uint64_t clip, document::time::Rational time,
                       const std::string& label, double value, uint8_t axis, QWidget* host) {
    const std::string id = fmt::format("{}-{}", name, clip);
    bool fresh = false;
    auto* slider = existing_or_new<Slider>(host, id, fresh);
    // The record below is set on a found slider too. That renews its callback, which would
    // otherwise keep writing at the earlier time.
    slider->set({.label = label, .unit = " px", .value = value, .min = -2000, .max = 2000, .default_value = 0,
                 .step = 1, .decimals = 0,
                 .on_change = [&ops, clip, axis, time](double v) { ops.set_clip_position(clip, axis, v, time); }});
    return fresh ? slider : nullptr;
}

// Meant to receive the result of a row builder, which is null once the row exists. An existing
// toggle is updated whatever `row` is. With no toggle, a new row is wrapped together with one, and
// a null row gives null.
QWidget* keyframe_button(ops::EditorOps& ops, QWidget* row, const std::string& name, uint64_t clip, bool animated,
                         document::time::Rational time, QWidget* host) {
    const std::string id = fmt::format("{}-{}", name, clip);
    auto click = [&ops, clip, time] { ops.toggle_position_keyframe(clip, time); };
    if (auto* toggle = existing<ui::widgets::IconButton>(host, id)) {
        // A copy of the record, so the icon, id and tip set at building carry over.
        auto record = toggle->record();
        record.selected = animated;
        record.on_click = click;
        toggle->set(std::move(record));
        return nullptr;
    }
    return row ? with_toggle(row, id, animated, click) : nullptr;
}

QWidget* param_keyframe_row(ops::EditorOps& ops, ops::ClipSetting setting, const std::string& label,
                            const document::Clip& clip, document::time::Rational time, SliderRange range, QWidget* host) {
    const document::Param& param = clip_setting(clip, setting);
    const std::string name(clip_setting_name(setting));
    const std::string unit(clip_setting_unit(setting));
    const std::string id = fmt::format("{}-{}", name, clip.id);
    bool fresh = false;
    auto* slider = existing_or_new<Slider>(host, id, fresh);
    // The callbacks keep the id rather than the clip, since the reference may no longer be valid
    // when the user moves the slider.
    const uint64_t clip_id = clip.id;
    // An empty unit is passed as no unit at all.
    slider->set({.label = label, .unit = unit.empty() ? std::nullopt : std::optional<std::string>(unit),
                 .value = param.number_at(time), .min = range.min, .max = range.max,
                 .default_value = range.default_value, .step = step_for_decimals(range.decimals),
                 .decimals = range.decimals,
                 .on_change = [&ops, clip_id, setting, time](double v) { ops.set_clip_setting_at(clip_id, setting, v, time); }});
    const std::string toggle_id = fmt::format("{}-kf-{}", name, clip.id);
    auto click = [&ops, clip_id, setting, time] { ops.toggle_setting_keyframe(clip_id, setting, time); };
    if (!fresh) {
        // The toggle is missing when the row was built outside advanced mode. Updating neither
        // adds nor removes one, so a change of mode shows once the row is built anew.
        if (auto* toggle = existing<ui::widgets::IconButton>(host, toggle_id)) {
            auto record = toggle->record();
            // The toggle is lit when the setting has any keyframe, not just one at this time.
            record.selected = !param.keys.empty();
            record.on_click = click;
            toggle->set(std::move(record));
        }
        return nullptr;
    }
    if (!ui::kit::AppFlags::instance().advanced()) return slider;
    return with_toggle(slider, toggle_id, !param.keys.empty(), click);
}

QWidget* colour_swatch_row(const std::string& name, const TitleColour& current,
                           std::function<void(const TitleColour&)> pick, QWidget* host) {
    const size_t selected = selected_swatch(current);
    // The swatches are found again by position and all get the new `pick`, each with its own copy
    // of the colour.
    if (auto* row = existing<QWidget>(host, name + "-swatches")) {
        for (size_t i = 0; i < kSwatchColours.size(); ++i)
            if (auto* swatch = existing<Swatch>(row, fmt::format("{}-{}", name, i)))
                swatch->set(i == selected, [pick, colour = kSwatchColours[i]] { pick(colour); });
        return nullptr;
    }
    auto* row = new QWidget;
    row->setObjectName(QString::fromStdString(name + "-swatches"));
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(6);
    for (size_t i = 0; i < kSwatchColours.size(); ++i) {
        const TitleColour colour = kSwatchColours[i];
        auto* swatch = new Swatch(colour, i == selected, [pick, colour] { pick(colour); });
        swatch->setObjectName(QString::fromStdString(fmt::format("{}-{}", name, i)));
        line->addWidget(swatch);
    }
    line->addStretch(1);
    return row;
}

QWidget* switch_row(QWidget* host, const std::string& id, const std::string& label, bool on,
                    std::function<void(bool)> change) {
    // The id belongs to the switch, not to the row around it, so the switch is what is looked up
    // and updated; the caption stays as built.
    if (auto* found = existing<ui::kit::Switch>(host, id)) {
        found->set({.on = on, .on_change = std::move(change)});
        return nullptr;
    }
    auto* row = new QWidget;
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    auto* caption = new QLabel(QString::fromStdString(label));
    set_text_colour(caption, Colour::text);
    line->addWidget(caption, 1);
    auto* toggle = new ui::kit::Switch(id, row);
    toggle->setObjectName(QString::fromStdString(id));
    toggle->set({.on = on, .on_change = std::move(change)});
    line->addWidget(toggle);
    return row;
}

double fade_limit(document::time::Rational duration) {
    // A clip of 4 s gives 4, one of 25 s gives 10 and one of 0.04 s gives 0.1. The lower bound is
    // applied last, so even a clip of no length leaves the slider a range above its minimum of 0.
    return std::max(std::min(duration.to_seconds(), 10.0), 0.1);
}

// The clip must have audio: its fades are read without a check. One slider serves both ends, with
// `fade_out` choosing the value shown, the id and the fade that is written.
QWidget* fade_row(ops::EditorOps& ops, const document::Clip& clip, bool fade_out, const std::string& label,
                  QWidget* host) {
    const std::string id = fmt::format("{}-{}", fade_out ? "fade-out" : "fade-in", clip.id);
    bool fresh = false;
    auto* slider = existing_or_new<Slider>(host, id, fresh);
    const uint64_t clip_id = clip.id;
    slider->set({.label = label, .unit = " s",
                 .value = (fade_out ? clip.audio->fade_out : clip.audio->fade_in).to_seconds(), .min = 0,
                 .max = fade_limit(clip.duration), .default_value = 0, .step = step_for_decimals(1), .decimals = 1,
                 .on_change = [&ops, clip_id, fade_out](double v) { ops.set_clip_fade(clip_id, fade_out, v); }});
    return fresh ? slider : nullptr;
}

namespace {

// A caption over a control, as the sliders show theirs.
QWidget* labelled(const std::string& id, const std::string& label, QWidget* control) {
    // The control becomes a child of the box. Its own id stays unchanged, so later updates find it
    // through the host without going through the "-row" box.
    auto* box = new QWidget;
    box->setObjectName(QString::fromStdString(id + "-row"));
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    auto* caption = new QLabel(QString::fromStdString(label));
    caption->setObjectName(QString::fromStdString(id + "-label"));
    set_text_colour(caption, Colour::muted_text);
    column->addWidget(caption);
    column->addWidget(control);
    return box;
}

}  // namespace

QWidget* title_swatch_row(const std::string& label, const std::string& name, const TitleColour& current,
                          std::function<void(const TitleColour&)> pick, QWidget* host) {
    QWidget* row = colour_swatch_row(name, current, std::move(pick), host);
    // Null means the swatches were already there and are updated, so no second caption is built
    // around them.
    return row ? labelled(name, label, row) : nullptr;
}

QWidget* title_motion_row(const std::string& label, const std::string& id, uint8_t current,
                          std::function<void(size_t)> pick, QWidget* host) {
    // `current` is used as a position in this list, so 2 shows MotionRise. A new order would make
    // the same number show another motion.
    static constexpr PanelText kMotions[] = {PanelText::MotionCut,  PanelText::MotionFade, PanelText::MotionRise,
                                             PanelText::MotionFromLeft, PanelText::Zoom, PanelText::MotionTyping};
    bool fresh = false;
    auto* control = existing_or_new<ui::components::segmented::SegmentedControl>(host, id, fresh);
    ui::components::segmented::SegmentedRecord record{.id = id, .selected = current, .on_change = std::move(pick),
                                                      .compact = true, .full_width = true, .wrap = true};
    // The segments are filled in for an update as well, because set() is given a whole new record.
    for (PanelText motion : kMotions) record.segments.push_back({.label = panel_text(motion)});
    control->set(std::move(record));
    return fresh ? labelled(id, label, control) : nullptr;
}

}  // namespace tavel_app::editor::panels
