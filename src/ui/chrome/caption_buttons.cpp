/*
 * Draws and runs the minimize, maximize and close buttons for a window. CaptionButtons lays out
 * one CaptionButton per kind and watches the top-level window, repainting them when its activity
 * or state changes. Each button works out its glyph, colour and background while painting, from
 * the window, theme and mouse state, so a repaint is enough to bring it up to date.
 */
#include "ui/chrome/caption_buttons.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QHash>
#include <QMouseEvent>
#include <QPainter>
#include <QSvgRenderer>

#include "ui/kit/accessibility.h"
#include "ui/kit/theme.h"

namespace ui::chrome {
namespace {

// Our own glyphs, drawn on a 10 px grid in the caption style: hairline strokes, square ends.
const QHash<QString, QByteArray>& glyphs() {
    // The black strokes serve only as a mask: paintEvent keeps their coverage and replaces their
    // colour.
    static const QHash<QString, QByteArray> table = {
        {"minimize", R"(<svg xmlns="http://www.w3.org/2000/svg" width="10" height="10" viewBox="0 0 10 10"><path d="M0 5.5h10" stroke="#000" stroke-width="1" fill="none"/></svg>)"},
        {"maximize", R"(<svg xmlns="http://www.w3.org/2000/svg" width="10" height="10" viewBox="0 0 10 10"><rect x="0.5" y="0.5" width="9" height="9" rx="1" stroke="#000" stroke-width="1" fill="none"/></svg>)"},
        {"restore", R"(<svg xmlns="http://www.w3.org/2000/svg" width="10" height="10" viewBox="0 0 10 10"><rect x="0.5" y="2.5" width="7" height="7" rx="1" stroke="#000" stroke-width="1" fill="none"/><path d="M2.5 2.5v-1a1 1 0 0 1 1-1h5a1 1 0 0 1 1 1v5a1 1 0 0 1-1 1h-1" stroke="#000" stroke-width="1" fill="none"/></svg>)"},
        {"close", R"(<svg xmlns="http://www.w3.org/2000/svg" width="10" height="10" viewBox="0 0 10 10"><path d="M0.5 0.5l9 9M9.5 0.5l-9 9" stroke="#000" stroke-width="1" fill="none"/></svg>)"},
    };
    return table;
}

QColor white_or_black(bool dark, double alpha) {
    QColor c = dark ? QColor(255, 255, 255) : QColor(0, 0, 0);
    c.setAlphaF(float(alpha));
    return c;
}

}  // namespace

// The enum value indexes both tables, so they must keep the order minimize, maximize, close.
CaptionButton::CaptionButton(Caption kind, QWidget* parent) : QWidget(parent), kind_(kind) {
    static const char* const kIds[] = {"minimize", "maximize", "close"};
    setObjectName(kIds[int(kind)]);
    setFixedWidth(46);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    static const char* const kNames[] = {"Minimize", "Maximize", "Close"};
    kit::set_accessible(this, QAccessible::Button, kNames[int(kind)]);
}

const char* CaptionButton::glyph() const {
    switch (kind_) {
    case Caption::Minimize:
        return "minimize";
    case Caption::Maximize:
        return window()->isMaximized() ? "restore" : "maximize";
    case Caption::Close:
        return "close";
    }
    return "close";
}

QColor CaptionButton::glyph_color() const {
    // Comes before the inactive dimming, so a hovered close button keeps a full white cross even
    // in an inactive window.
    if (kind_ == Caption::Close && underMouse())
        return Qt::white;
    QColor c = kit::current_theme().color("foreground");
    // Scales the theme's own alpha instead of replacing it: 0.8 becomes 0.36.
    if (!window()->isActiveWindow())
        c.setAlphaF(c.alphaF() * 0.45f);
    return c;
}

QColor CaptionButton::background() const {
    const bool dark = kit::current_theme().dark;
    if (kind_ == Caption::Close) {
        // Pressed is tested first because a pressed button is usually also under the mouse, and
        // the hover colour would hide it.
        if (pressed_)
            return QColor(0xc8, 0x3c, 0x31);
        if (underMouse())
            return QColor(0xc4, 0x2b, 0x1c);
        return Qt::transparent;
    }
    if (pressed_)
        return white_or_black(dark, 0.04);
    if (underMouse())
        return white_or_black(dark, dark ? 0.07 : 0.06);
    return Qt::transparent;
}

void CaptionButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), background());
    QSvgRenderer svg(glyphs().value(glyph()));
    // The mask has device pixels but is painted in logical units: at a ratio of 1.5 it is 15 by 15
    // pixels and still measures 10 by 10, so the strokes stay sharp.
    QImage mask(QSize(10, 10) * devicePixelRatioF(), QImage::Format_ARGB32_Premultiplied);
    mask.setDevicePixelRatio(devicePixelRatioF());
    mask.fill(Qt::transparent);
    {
        QPainter m(&mask);
        svg.render(&m, QRectF(0, 0, 10, 10));
        // SourceIn multiplies the fill by the alpha already there, so the colour lands only on the
        // strokes.
        m.setCompositionMode(QPainter::CompositionMode_SourceIn);
        m.fillRect(QRectF(0, 0, 10, 10), glyph_color());
    }
    p.drawImage(QPointF((width() - 10) / 2.0, (height() - 10) / 2.0), mask);
}

void CaptionButton::mousePressEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton)
        return;
    pressed_ = true;
    update();
}

void CaptionButton::mouseReleaseEvent(QMouseEvent* e) {
    // Only a press that began here counts, and releasing outside the button cancels it. Qt
    // delivers the release here even then, because the pressed widget holds the mouse.
    if (e->button() != Qt::LeftButton || !pressed_)
        return;
    pressed_ = false;
    update();
    if (!rect().contains(e->position().toPoint()))
        return;
    QWidget* w = window();
    switch (kind_) {
    case Caption::Minimize:
        w->showMinimized();
        break;
    case Caption::Maximize:
        w->isMaximized() ? w->showNormal() : w->showMaximized();
        break;
    case Caption::Close:
        w->close();
        break;
    }
}

CaptionButtons::CaptionButtons(QWidget* parent) : QWidget(parent) {
    setObjectName("caption-buttons");
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    // button() uses the enum value as a layout index, so this order must match the enum.
    for (Caption kind : {Caption::Minimize, Caption::Maximize, Caption::Close})
        row->addWidget(new CaptionButton(kind, this));
    setFixedWidth(3 * 46);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
}

CaptionButton* CaptionButtons::button(Caption kind) const {
    return static_cast<CaptionButton*>(layout()->itemAt(int(kind))->widget());
}

// The top-level window is looked up at show time, since the parent chain may still change after
// construction. Installing the same filter again on a later show does not duplicate it.
void CaptionButtons::showEvent(QShowEvent*) { window()->installEventFilter(this); }

bool CaptionButtons::eventFilter(QObject* watched, QEvent* e) {
    // The glyphs follow the window's activity and maximised state.
    if (watched == window() && (e->type() == QEvent::WindowStateChange || e->type() == QEvent::ActivationChange))
        for (Caption kind : {Caption::Minimize, Caption::Maximize, Caption::Close})
            button(kind)->update();
    return false;
}

}  // namespace ui::chrome
