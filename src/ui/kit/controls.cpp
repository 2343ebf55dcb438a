/*
 * Paints the text input, the switch and the checkbox and turns clicks and keys into requests to
 * their owner. A toggle never changes its own record: flip hands the opposite state to on_change,
 * and the picture follows only when the owner calls set again. A key arrives in two steps, first
 * as a ShortcutOverride that event() may claim, then as the key press that activates. Colours are
 * looked up at each paint, so a new theme needs no more than a repaint.
 */
#include "ui/kit/controls.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPen>
#include <QPainterPath>

#include "ui/kit/accessibility.h"
#include "ui/kit/animate.h"
#include "ui/kit/focus_ring.h"
#include "ui/kit/theme.h"
#include "ui/kit/type_scale.h"
#include "ui/palette/palette.h"

namespace ui::kit {
namespace {

const palette::BrandPalette& colors() { return palette::theme_variant_style(current_theme().dark); }
QColor color(palette::Role r) { return qcolor(colors()[r]); }

}  // namespace

bool is_activation_key(const QKeyEvent* key) {
    // Qt marks keys of the numeric pad with a modifier of their own; it is dropped so that the
    // pad's Enter counts. Ctrl+Enter or Shift+Space does not.
    const auto mods = key->modifiers() & ~Qt::KeypadModifier;
    return mods == Qt::NoModifier &&
           (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter || key->key() == Qt::Key_Space);
}

bool claim_activation_key(QEvent* e) {
    // The type is tested before the cast, since only then is the event known to be a key event.
    // Accepting the override makes Qt deliver an ordinary key press instead of running a shortcut.
    if (e->type() != QEvent::ShortcutOverride || !is_activation_key(static_cast<QKeyEvent*>(e)))
        return false;
    e->accept();
    return true;
}

void activate_on_key(QKeyEvent* e, const std::function<void()>& activate) {
    if (!is_activation_key(e)) {
        e->ignore();
        return;
    }
    e->accept();
    activate();
}

LineInput::LineInput(QWidget* parent) : QLineEdit(parent) {
    setFrame(false);
    setTextMargins(8, 0, 8, 0);
    setFixedHeight(28);
    TypeScale::body().apply(this);
    show_focus_ring(this);
}

bool LineInput::event(QEvent* e) {
    if (e->type() == QEvent::ShortcutOverride) {
        // Typing keys belong to the text: a binding on a letter, Space or an editing key waits;
        // Enter and Escape still reach the bindings (a dialog's default and cancel).
        auto* key = static_cast<QKeyEvent*>(e);
        // Shift is left out of the test because it belongs to typing: Shift+A is claimed for the
        // text, while Ctrl+S keeps its modifier and goes on to the bindings. Enter and Escape
        // carry control characters as text, so they do not count as printable.
        const auto mods = key->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier);
        const bool printable = !key->text().isEmpty() && key->text().at(0).isPrint();
        if (mods == Qt::NoModifier && (printable || key->key() == Qt::Key_Left || key->key() == Qt::Key_Right ||
                                       key->key() == Qt::Key_Home || key->key() == Qt::Key_End ||
                                       key->key() == Qt::Key_Backspace || key->key() == Qt::Key_Delete)) {
            e->accept();
            return true;
        }
    }
    return QLineEdit::event(e);
}

void LineInput::paintEvent(QPaintEvent* e) {
    QPalette pal = palette();
    // The base class paints after the rounded box below; an opaque base colour would cover it.
    pal.setColor(QPalette::Base, Qt::transparent);
    pal.setColor(QPalette::Text, color(palette::Role::text));
    pal.setColor(QPalette::PlaceholderText, color(palette::Role::faint_text));
    pal.setColor(QPalette::Highlight, qcolor(colors()[palette::kPrimaryTint]));
    pal.setColor(QPalette::HighlightedText, color(palette::Role::text));
    // Setting a palette can itself ask for a repaint, so it is done only when a colour differs, as
    // after a theme change.
    if (pal != palette())
        setPalette(pal);
    {
        // The block ends this painter before QLineEdit opens its own; Qt allows only one active
        // painter on a widget at a time.
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(hasFocus() ? color(palette::Role::accent) : color(palette::Role::border), 1));
        p.setBrush(qcolor(colors()[palette::kInputBackground]));
        // The half pixel inset puts the one pixel line on whole pixels: at a height of 28 it runs
        // from 0.5 to 27.5 and covers the first and last rows.
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
    }
    QLineEdit::paintEvent(e);
}

Toggle::Toggle(std::string_view id, QWidget* parent) : QWidget(parent) {
    setObjectName(qt(id));
    setCursor(Qt::PointingHandCursor);
}

bool Toggle::event(QEvent* e) {
    // The type first: a widget gets events while its derived part is already gone.
    if (e->type() == QEvent::ShortcutOverride && takes_changes() && claim_activation_key(e))
        return true;
    return QWidget::event(e);
}

void Toggle::mouseReleaseEvent(QMouseEvent* e) {
    // Acting on release inside the widget lets the user press, drag away and let go without a
    // change. flip itself checks whether changes are taken.
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()))
        flip();
}

void Toggle::keyPressEvent(QKeyEvent* e) {
    // A toggle that takes no changes passes even Enter and Space on to its parent, in step with
    // event(), which leaves their override unclaimed.
    if (!takes_changes()) {
        e->ignore();
        return;
    }
    activate_on_key(e, [this] { flip(); });
}

Switch::Switch(std::string_view id, QWidget* parent) : Toggle(id, parent) {
    setFixedSize(32, 18);
    // Reached by Tab but not by a click, unlike the checkbox.
    setFocusPolicy(Qt::TabFocus);
    show_focus_ring(this);
    set_accessible(this, QAccessible::CheckBox, objectName());
    set_accessible_checked(this, false);
}

void Switch::set(SwitchRecord record) {
    record_ = std::move(record);
    setCursor(record_.disabled ? Qt::ArrowCursor : Qt::PointingHandCursor);
    set_accessible_checked(this, record_.on);
    update();
}

bool Switch::takes_changes() const { return !record_.disabled && record_.on_change != nullptr; }

void Switch::flip() {
    if (takes_changes())
        record_.on_change(!record_.on);
}

void Switch::paintEvent(QPaintEvent*) {
    // A switch that appears shows its state at once (pages are often built anew); only a change
    // after that slides.
    if (!settled_)
        settled_ = record_.on;
    float at = record_.on ? 1.f : 0.f;
    // settled_ keeps the old state until the slide is over, and this difference is what marks a
    // slide as running. The two directions have separate keys, so each starts from 0; going off, t
    // = 0.25 puts the knob at 0.75.
    if (*settled_ != record_.on) {
        const float t = animate(this, record_.on ? "on" : "off", std::chrono::milliseconds(150));
        at = record_.on ? t : 1 - t;
        if (t >= 1)
            settled_ = record_.on;
    }
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (record_.disabled)
        p.setOpacity(0.4);
    p.setPen(Qt::NoPen);
    p.setBrush(record_.on ? color(palette::Role::accent) : qcolor(colors()[palette::kControlBackground]));
    p.drawRoundedRect(QRectF(rect()), 9, 9);
    if (!record_.on) {
        // The off track's fill is nearly the page's own colour: its edge, drawn in the knob's
        // colour, is what shows where the control is (3:1 against the page at least).
        p.setPen(QPen(color(palette::Role::muted_text), 1.0));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8.5, 8.5);
        p.setPen(Qt::NoPen);
    }
    p.setBrush(record_.on ? color(palette::Role::on_accent) : color(palette::Role::muted_text));
    // The knob is 14 wide in a track of 32: its left edge goes from 2 to 16, which leaves a margin
    // of 2 at either end. At 0.75 it stands at 12.5.
    p.drawEllipse(QRectF(2 + at * 14, 2, 14, 14));
}

Checkbox::Checkbox(std::string_view id, QWidget* parent) : Toggle(id, parent) {
    setFocusPolicy(Qt::StrongFocus);
    setMinimumHeight(22);
}

void Checkbox::set(CheckboxRecord record) {
    record_ = std::move(record);
    set_accessible_checked(this, record_.checked);
    // The label is part of the size hint, so the layout has to be told that it may have changed.
    updateGeometry();
    update();
}

QSize Checkbox::sizeHint() const {
    const int text = fontMetrics().horizontalAdvance(QString::fromStdString(record_.label));
    // Box, gap, label and a little room to spare: a label 60 wide gives 86, and as the text starts
    // at 25 it ends at 85.
    return {16 + 8 + text + 2, std::max(20, fontMetrics().height() + 4)};
}

bool Checkbox::takes_changes() const { return record_.on_change != nullptr; }

void Checkbox::flip() {
    if (takes_changes())
        record_.on_change(!record_.checked);
}

void Checkbox::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box(1, (height() - 16) / 2.0, 16, 16);
    p.setPen(record_.checked ? Qt::NoPen : QPen(color(palette::Role::border), 1));
    p.setBrush(record_.checked ? color(palette::Role::accent) : qcolor(colors()[palette::kInputBackground]));
    p.drawRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
    if (record_.checked) {
        QPainterPath check;
        // With a height of 22 the box spans 1 to 17 across and 3 to 19 down, and the check runs
        // from (5, 11) through (8, 14.5) to (13.5, 7.5).
        check.moveTo(box.left() + 4, box.center().y());
        check.lineTo(box.left() + 7, box.bottom() - 4.5);
        check.lineTo(box.right() - 3.5, box.top() + 4.5);
        p.setPen(QPen(color(palette::Role::on_accent), 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(Qt::NoBrush);
        p.drawPath(check);
    }
    // Drawn here around the box alone, not by the shared focus ring, and for any focus, including
    // one gained by a click.
    if (hasFocus()) {
        p.setPen(QPen(color(palette::Role::focus_ring), 2));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(box.adjusted(-2, -2, 2, 2), 5, 5);
    }
    p.setPen(color(palette::Role::text));
    p.drawText(QRectF(box.right() + 8, 0, width() - box.right() - 8, height()), Qt::AlignVCenter | Qt::AlignLeft,
               QString::fromStdString(record_.label));
}

}  // namespace ui::kit
