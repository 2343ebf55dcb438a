/*
 * Draws and runs a push button whose look and behaviour come from one record. set() stores the
 * record and brings the name, size, cursor and tooltip into line with it; the mouse and key
 * handlers then track the press and call the record's on_click. Measures are chosen by ButtonSize
 * and colours by ButtonKind, looked up again at each use, so a repaint follows the theme current
 * at that moment. sizeHint() and paintEvent() each work out the icon and label widths, and the two
 * sums must stay the same or labels no longer fit.
 */
#include "ui/components/button/button.h"

#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

#include "ui/kit/accessibility.h"
#include "ui/kit/controls.h"
#include "ui/kit/focus_ring.h"
#include "ui/kit/theme.h"
#include "ui/kit/type_scale.h"
#include "ui/palette/palette.h"

namespace ui::components::button {
namespace {

using palette::Role;

struct Metrics {
    int height, pad;
    kit::TypeScale text;
};

Metrics metrics(ButtonSize size) {
    switch (size) {
    case ButtonSize::Small:
        return {28, 10, kit::TypeScale::small().with_weight(500)};
    case ButtonSize::Medium:
        return {32, 12, kit::TypeScale::body_medium()};
    case ButtonSize::Large:
        return {40, 16, kit::TypeScale::body_medium()};
    }
    return {32, 12, kit::TypeScale::body_medium()};
}

palette::Hsla scaled_alpha(palette::Hsla c, float factor) {
    c.a *= factor;
    return c;
}

// An empty fill means the kind has no background in that state; fill() turns it into a transparent
// colour.
struct Colors {
    std::optional<palette::Hsla> rest, hover, pressed;
    palette::Hsla text;
};

Colors kind_colors(ButtonKind kind, const palette::BrandPalette& c) {
    switch (kind) {
    case ButtonKind::Primary:
        return {c[Role::accent], c[Role::accent_hover], c[Role::accent_active], c[Role::on_accent]};
    case ButtonKind::Secondary:
        // The overlays are blended into the surface first because this fill is painted over the
        // shadow layers, which a translucent colour would let through.
        return {c[Role::surface], palette::blend_over(c[Role::hover_overlay], c[Role::surface]),
                palette::blend_over(c[Role::pressed_overlay], c[Role::surface]), c[Role::text]};
    case ButtonKind::Ghost:
        return {std::nullopt, c[Role::hover_overlay], c[Role::pressed_overlay], c[Role::text]};
    case ButtonKind::Danger:
        return {palette::danger_button_fill(), scaled_alpha(palette::danger_button_fill(), 0.9f),
                scaled_alpha(palette::danger_button_fill(), 0.8f), c[Role::on_danger]};
    }
    return {};
}

const palette::BrandPalette& colors() { return palette::theme_variant_style(kit::current_theme().dark); }

}  // namespace

// The label becomes a tooltip title only to carry a shortcut; alone it would just repeat the
// button's text. A tip's own shortcut wins: "ctrl-s" stays even if the record says "secondary-k".
std::optional<tooltip::TipContent> merged_tooltip(const std::string& label, const std::optional<std::string>& shortcut,
                                                  const std::optional<tooltip::TipContent>& tip) {
    if (!tip) {
        if (!shortcut)
            return std::nullopt;
        return tooltip::TipContent{label, std::nullopt, shortcut, std::nullopt};
    }
    tooltip::TipContent out = *tip;
    if (!out.shortcut)
        out.shortcut = shortcut;
    return out;
}

ButtonRecord dropdown_button(ButtonRecord record) {
    record.icon = kit::Icon::ChevronsUpDown;
    return record;
}

Button::Button(QWidget* parent) : QWidget(parent) {
    setFocusPolicy(Qt::TabFocus);
    kit::show_focus_ring(this);
    set(ButtonRecord{});
}

void Button::set(ButtonRecord record) {
    record_ = std::move(record);
    setObjectName(kit::qt(record_.id));
    kit::set_accessible(this, QAccessible::Button, kit::qt(record_.label));
    const Metrics m = metrics(record_.size);
    setFixedHeight(m.height);
    setSizePolicy(record_.full_width ? QSizePolicy::Expanding : QSizePolicy::Fixed, QSizePolicy::Fixed);
    setCursor(record_.disabled ? Qt::ArrowCursor : Qt::PointingHandCursor);
    tooltip::install_tip(this, merged_tooltip(record_.label, record_.shortcut, record_.tooltip));
    // A press under way survives set() unless the new record is disabled. If it were kept then,
    // disabling and enabling again before the release would still end in a click.
    if (record_.disabled)
        pressed_ = false;
    updateGeometry();
    update();
}

// A medium button with an icon and a label 30.2 px wide gets 31 + 22 + 24 = 77 px: the text
// rounded up, the icon's 16 with a gap of 6, and 12 on each side. With no label the gap goes too.
QSize Button::sizeHint() const {
    const Metrics m = metrics(record_.size);
    const double text = QFontMetricsF(m.text.font()).horizontalAdvance(kit::qt(record_.label));
    const int icon = record_.icon ? 16 + (record_.label.empty() ? 0 : 6) : 0;
    return {static_cast<int>(std::ceil(text)) + icon + 2 * m.pad, m.height};
}

QSize Button::minimumSizeHint() const {
    return record_.full_width ? QSize(0, metrics(record_.size).height) : sizeHint();
}

QColor Button::fill() const {
    const Colors c = kind_colors(record_.kind, colors());
    std::optional<palette::Hsla> f = c.rest;
    // Pressed comes before hover because the pointer is normally over the button during a press. A
    // disabled button keeps its resting fill.
    if (!record_.disabled && pressed_)
        f = c.pressed;
    else if (!record_.disabled && underMouse())
        f = c.hover;
    return f ? kit::qcolor(*f) : QColor(Qt::transparent);
}

QColor Button::text_color() const { return kit::qcolor(kind_colors(record_.kind, colors()).text); }

bool Button::event(QEvent* e) {
    // Qt sends ShortcutOverride before it looks for a matching shortcut. Accepting it makes the
    // key arrive in keyPressEvent even if a shortcut uses the same key.
    if (e->type() == QEvent::ShortcutOverride && active() && kit::is_activation_key(static_cast<QKeyEvent*>(e))) {
        e->accept();
        return true;
    }
    return QWidget::event(e);
}

void Button::mousePressEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton || record_.disabled)
        return;
    pressed_ = true;
    update();
}

void Button::mouseReleaseEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton || !pressed_)
        return;
    pressed_ = false;
    update();
    // Letting go outside the button cancels the click.
    if (active() && rect().contains(e->position().toPoint()))
        record_.on_click();
}

void Button::keyPressEvent(QKeyEvent* e) {
    if (active() && kit::is_activation_key(e)) {
        e->accept();
        record_.on_click();
        return;
    }
    e->ignore();
}

void Button::paintEvent(QPaintEvent*) {
    const auto& palette = colors();
    const Metrics m = metrics(record_.size);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (record_.disabled)
        p.setOpacity(0.4);
    const QRectF box(rect());
    p.setPen(Qt::NoPen);
    if (record_.kind == ButtonKind::Secondary) {
        // The resting shadow, kept inside the box so it never changes the layout: a soft line
        // along the bottom and a thin outline in the light palette, a faint light outline in the
        // dark one.
        if (!palette.is_dark) {
            p.setBrush(QColor(0, 0, 0, 15));
            p.drawRoundedRect(box, 6, 6);
            p.setBrush(QColor(0, 0, 0, 13));
            p.drawRoundedRect(box.adjusted(0, 0, 0, -1), 6, 6);
        } else {
            p.setBrush(QColor(255, 255, 255, 15));
            p.drawRoundedRect(box, 6, 6);
        }
        p.setBrush(fill());
        // In the light palette a 32 px high button shows one row of shadow above the fill and two
        // below it. The radius is 5, one less than the outer 6, to follow the inset.
        p.drawRoundedRect(box.adjusted(1, 1, -1, palette.is_dark ? -1 : -2), 5, 5);
    } else {
        p.setBrush(fill());
        p.drawRoundedRect(box, 6, 6);
    }
    const QColor ink = text_color();
    const QFont font = m.text.font();
    const QFontMetricsF fm(font);
    const double text_width = fm.horizontalAdvance(kit::qt(record_.label));
    const double icon_width = record_.icon ? 16 + (record_.label.empty() ? 0 : 6) : 0;
    const double room = width() - 2.0 * m.pad;
    // At 100 px wide with 12 px padding there are 76 px of room: content of 52 starts at x = 24,
    // while content of 120 is held to 76 and starts at the padding, 12.
    const double content = std::min(room, text_width + icon_width);
    double x = (width() - content) / 2;
    if (record_.icon) {
        kit::paint_icon(p, QRectF(x, 0, 16, height()), *record_.icon, 16, ink);
        x += icon_width;
    }
    p.setFont(font);
    p.setPen(ink);
    // The room can be smaller than the icon and its gap, which would make this negative.
    const double label_room = std::max(0.0, content - icon_width);
    const QString shown = record_.full_width ? fm.elidedText(kit::qt(record_.label), Qt::ElideRight, label_room)
                                             : kit::qt(record_.label);
    p.drawText(QRectF(x, 0, label_room + 1, height()), Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, shown);
}

}  // namespace ui::components::button
