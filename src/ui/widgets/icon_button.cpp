/*
 * Draws a small icon button from a record and turns a left click into a handler call or a
 * dispatched action. The record is replaced as a whole by set, and painting, tooltip and click all
 * read it at the moment they run. A press raises two flags: held_ ends with the release and drives
 * the fill, while pressed_ lasts until the pointer leaves and keeps the tooltip away.
 */
#include "ui/widgets/icon_button.h"

#include <QMouseEvent>
#include <QPainter>

#include "ui/kit/accessibility.h"
#include "ui/kit/keymap.h"
#include "ui/kit/theme.h"
#include "ui/kit/tip_host.h"
#include "ui/kit/type_scale.h"

namespace ui::widgets {
namespace {

// Scales the colour's existing alpha instead of replacing it, so a theme colour at 0.5 with factor
// 0.12 ends at 0.06.
QColor with_alpha(QColor c, double factor) {
    c.setAlphaF(c.alphaF() * factor);
    return c;
}

}  // namespace

IconButton::IconButton(QWidget* parent) : QWidget(parent) {
    setFixedSize(28, 28);
    setFocusPolicy(Qt::NoFocus);
    // The callback builds the tip on demand, so it shows whatever record was set last.
    kit::set_tip(this, [this] { return build_tip(); });
    set(IconButtonRecord{});
}

void IconButton::set(IconButtonRecord record) {
    record_ = std::move(record);
    setObjectName(kit::qt(record_.id));
    // With no text on the button, its accessible name falls back from the rich tip's title to the
    // plain tooltip and then to the icon's name.
    const std::string name = record_.tip ? record_.tip->title : record_.tooltip.value_or(std::string(kit::icon_name(record_.icon)));
    kit::set_accessible(this, QAccessible::Button, kit::qt(name));
    kit::set_accessible_selected(this, record_.selected);
    setCursor(record_.disabled ? Qt::ArrowCursor : Qt::PointingHandCursor);
    update();
}

QWidget* IconButton::build_tip() {
    if (pressed_)
        return nullptr;
    if (record_.tip)
        return components::tooltip::Tip::build(*record_.tip);
    if (!record_.tooltip)
        return nullptr;
    std::optional<std::string> binding;
    if (record_.action)
        binding = kit::binding_text_for(*record_.action, this);
    return kit::plain_tip(*record_.tooltip, binding);
}

QColor IconButton::icon_color() const {
    const kit::ThemeConfig& theme = kit::current_theme();
    // Disabled is tested first, so a button that is also selected still gets the dimmed muted
    // icon.
    if (record_.disabled)
        return with_alpha(theme.color("muted.foreground"), 0.45);
    return record_.selected ? theme.color("foreground") : theme.color("muted.foreground");
}

QColor IconButton::fill() const {
    const QColor fg = kit::current_theme().color("foreground");
    // The order decides the fill: held, then hovered, then selected. A disabled button skips the
    // first two and keeps only its selected fill.
    if (!record_.disabled && held_)
        return with_alpha(fg, 0.12);
    if (!record_.disabled && underMouse())
        return with_alpha(fg, 0.07);
    return record_.selected ? with_alpha(fg, 0.12) : QColor(Qt::transparent);
}

void IconButton::mousePressEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton)
        return;
    pressed_ = true;
    held_ = true;
    kit::hide_tip();
    update();
}

void IconButton::mouseReleaseEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton)
        return;
    held_ = false;
    update();
    // Releasing outside the button cancels the click.
    if (record_.disabled || !rect().contains(e->position().toPoint()))
        return;
    // The handler wins over the action, and runs after held_ is cleared, so it sees the button
    // already released.
    if (record_.on_click)
        record_.on_click();
    else if (record_.action)
        kit::dispatch(*record_.action, this);
}

void IconButton::leaveEvent(QEvent*) {
    pressed_ = false;
    held_ = false;
    update();
}

void IconButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(fill());
    p.drawRoundedRect(QRectF(rect()), 6, 6);
    kit::paint_icon(p, QRectF(rect()), record_.icon, 16, icon_color());
}

}  // namespace ui::widgets
