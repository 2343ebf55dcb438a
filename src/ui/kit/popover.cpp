/*
 * Paints soft shadows out of stacked translucent rounded rectangles and runs a popup panel that
 * uses one of them. Popover::open builds fresh content, sizes and places the window, shows it and
 * then marks it open. Closing, by close_popover or by the popup rules, arrives in hideEvent, and
 * set_open passes the change on to the listener. The window is kShade px larger than the visible
 * panel on each side; placing, cutting and painting each take off that same margin, so they must
 * change together.
 */
#include "ui/kit/popover.h"

#include <algorithm>

#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QVBoxLayout>

#include "ui/kit/theme.h"
#include "ui/kit/type_scale.h"
#include "ui/palette/palette.h"

namespace ui::kit {
namespace {
// Room around the panel for its shadow.
constexpr int kShade = kPanelShade;
constexpr int kPad = 4;
}  // namespace

void paint_panel_shadow(QPainter& p, const QRectF& panel, bool dark, qreal radius) {
    const qreal blur = dark ? 20 : 16;
    const qreal offset = dark ? 6 : 4;
    const qreal alpha = dark ? 0.5 : 0.1;
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    // The blur as stacked rings that fade outwards, within the room left for it.
    const int rings = 6;
    for (int i = rings; i >= 1; --i) {
        // The largest ring plus the offset just fills the room below the panel: dark min(12 - 6,
        // 10) = 6 and 6 + 6 = 12, light min(12 - 4, 8) = 8 and 8 + 4 = 12. A larger reach would be
        // clipped at the window's edge.
        const qreal grow = std::min<qreal>(kPanelShade - offset, blur / 2) * i / rings;
        QColor shade(0, 0, 0);
        shade.setAlphaF(alpha / rings * 1.6);
        p.setBrush(shade);
        p.drawRoundedRect(panel.adjusted(-grow, -grow + offset, grow, grow + offset), radius + grow, radius + grow);
    }
    QColor outline = dark ? QColor(255, 255, 255) : QColor(0, 0, 0);
    outline.setAlphaF(dark ? 0.08 : 0.06);
    p.setBrush(outline);
    p.drawRoundedRect(panel.adjusted(-1, -1, 1, 1), radius + 1, radius + 1);
    p.restore();
}

void paint_card_shadow(QPainter& p, const QRectF& card, bool dark, float opacity) {
    const double alpha = dark ? 0.6 : 0.18, drop = dark ? 20 : 16, blur = dark ? 60 : 48;
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    const int steps = 12;
    for (int k = steps; k >= 1; --k) {
        // Runs from +blur/4 down to nearly -blur/4, so the rings fade across the shadow's edge:
        // dark gives 15 at k = 12, 0 at k = 6 and -12.5 at k = 1. Rings that shrink keep the
        // corner radius of 12.
        const double grow = blur / 4 * (2.0 * k / steps - 1);
        QColor shade(0, 0, 0);
        // The last factor makes outer rings fainter: 1/12 of the weight at k = 12, the full weight
        // at k = 1.
        shade.setAlphaF(float(opacity * alpha / steps * 1.6 * (1 - double(k - 1) / steps)));
        p.setBrush(shade);
        p.drawRoundedRect(card.translated(0, drop).adjusted(-grow, -grow, grow, grow), 12 + std::max(grow, 0.0),
                          12 + std::max(grow, 0.0));
    }
    QColor ring = dark ? QColor(255, 255, 255) : QColor(0, 0, 0);
    ring.setAlphaF(float(opacity * (dark ? 0.08 : 0.06)));
    p.setBrush(ring);
    p.drawRoundedRect(card.adjusted(-1, -1, 1, 1), 13, 13);
    p.restore();
}

bool see_through_windows() { return QGuiApplication::platformName() != QLatin1String("xcb"); }

void cut_to_panel_on_x11(QWidget* window, const QRectF& panel, qreal radius) {
    if (see_through_windows())
        return;
    QPainterPath shape;
    shape.addRoundedRect(panel, radius, radius);
    window->setMask(QRegion(shape.toFillPolygon().toPolygon()));
}

Popover::Popover(QWidget* anchor, std::string_view id) : QWidget(anchor, Qt::Popup | Qt::FramelessWindowHint), anchor_(anchor) {
    setObjectName(qt(id));
    setAttribute(Qt::WA_TranslucentBackground);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(kShade + kPad, kShade + kPad, kShade + kPad, kShade + kPad);
    layout->setSpacing(0);
}

void Popover::open() {
    if (open_)
        return;
    // The old content outlives closing and goes only here, so a pointer got from content() must
    // not be kept across the next open().
    delete content_;
    content_ = build_ ? build_(*this) : nullptr;
    if (content_)
        layout()->addWidget(content_);
    adjustSize();
    // Moving back by kShade puts the visible panel, not the window's corner, 4 px below the anchor
    // and level with its left edge.
    QPoint at = anchor_->mapToGlobal(QPoint(0, anchor_->height() + 4)) - QPoint(kShade, kShade);
    if (const QScreen* screen = anchor_->screen()) {
        const QRect room = screen->availableGeometry();
        // The inner max keeps the upper bound from falling below the lower one when the popover is
        // wider than the screen, which std::clamp does not allow.
        at.setX(std::clamp(at.x(), room.left(), std::max(room.left(), room.right() - width())));
    }
    move(at);
    cut_to_panel_on_x11(this, QRectF(rect()).adjusted(kShade, kShade, -kShade, -kShade), 8);
    show();
    set_open(true);
}

void Popover::close_popover() {
    if (open_)
        hide();
}

// A click outside or Escape hides the window without passing through close_popover, so the open
// state is reset here for both ways.
void Popover::hideEvent(QHideEvent* e) {
    QWidget::hideEvent(e);
    set_open(false);
}

void Popover::set_open(bool open) {
    if (open_ == open)
        return;
    // Stored before the call so that a listener asking is_open() gets the new state; the check
    // above keeps it from hearing the same state twice.
    open_ = open;
    if (on_open_changed)
        on_open_changed(open);
}

void Popover::paintEvent(QPaintEvent*) {
    const auto& colors = palette::theme_variant_style(current_theme().dark);
    const bool dark = colors.is_dark;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF panel = QRectF(rect()).adjusted(kShade, kShade, -kShade, -kShade);
    paint_panel_shadow(p, panel, dark);
    p.setBrush(qcolor(colors[palette::Role::surface]));
    p.drawRoundedRect(panel, 8, 8);
}

}  // namespace ui::kit
