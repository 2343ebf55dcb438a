/*
 * Measures, colours and paints a small key-cap chip. The free functions need just a record, and a
 * painter for drawing, so another widget can paint chips within its own paint event; KbdChip is a
 * thin widget around them. Measuring and drawing use the same font, which keeps the text within
 * its box.
 */
#include "ui/components/kbd/kbd.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

#include "ui/kit/theme.h"
#include "ui/kit/type_scale.h"

namespace ui::components::kbd {
namespace {

const palette::BrandPalette& colors() { return palette::theme_variant_style(kit::current_theme().dark); }
QFont chip_font() { return kit::TypeScale{12, 18, 500}.font(); }

}  // namespace

QSizeF kbd_size(const Kbd& kbd) {
    // Rounding up before adding 5 px a side keeps the text from being cut: an advance of 33.2
    // gives 34 + 10 = 44.
    return {std::ceil(QFontMetricsF(chip_font()).horizontalAdvance(kit::qt(kbd.text))) + 10, 18};
}

QColor kbd_background(const Kbd& kbd) {
    if (!kbd.color)
        return kit::qcolor(colors()[palette::kControlBackground]);
    palette::Hsla tint = *kbd.color;
    // An opaque tint fills at alpha 0.2, a half-clear one at 0.1.
    tint.a *= 0.2f;
    return kit::qcolor(tint);
}

QColor kbd_text_color(const Kbd& kbd) { return kit::qcolor(kbd.color.value_or(colors()[palette::kAccent])); }

void paint_kbd(QPainter& p, const QPointF& top_left, const Kbd& kbd) {
    const QRectF box(top_left, kbd_size(kbd));
    // The painter is the caller's, so its pen, brush, font and hints are put back at the end.
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(kbd_background(kbd));
    p.drawRoundedRect(box, 4, 4);
    if (!kbd.color) {
        p.setPen(QPen(kit::qcolor(colors()[palette::Role::control_edge]), 1));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), 3.5, 3.5);
    }
    p.setFont(chip_font());
    p.setPen(kbd_text_color(kbd));
    p.drawText(box, Qt::AlignCenter, kit::qt(kbd.text));
    p.restore();
}

KbdChip::KbdChip(Kbd kbd, QWidget* parent) : QWidget(parent), kbd_(std::move(kbd)) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void KbdChip::set(Kbd kbd) {
    kbd_ = std::move(kbd);
    // The new text may need another width, so the layout is told before the repaint.
    updateGeometry();
    update();
}

void KbdChip::paintEvent(QPaintEvent*) {
    QPainter p(this);
    paint_kbd(p, QPointF(0, 0), kbd_);
}

}  // namespace ui::components::kbd
