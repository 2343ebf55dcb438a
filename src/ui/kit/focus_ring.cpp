/*
 * Draws the ring around a widget focused by keyboard on a transparent overlay across its window,
 * so the ring can reach past the widget's own edges. show_focus_ring marks the widget with a
 * property and starts one watcher for the whole application, which points the window's overlay at
 * the focused widget. There is one ring at a time, whichever window it is in.
 */
#include "ui/kit/focus_ring.h"

#include <QApplication>
#include <QFocusEvent>
#include <QPainter>
#include <QPointer>
#include <QWidget>

#include "ui/kit/theme.h"
#include "ui/palette/palette.h"

namespace ui::kit {
namespace {

constexpr const char* kRingProperty = "kitFocusRing";

class RingOverlay : public QWidget {
public:
    explicit RingOverlay(QWidget* window) : QWidget(window) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        setFocusPolicy(Qt::NoFocus);
        setGeometry(window->rect());
        // The overlay is no part of a layout, so it watches its window's resize events to keep
        // covering it.
        window->installEventFilter(this);
    }
    QPointer<QWidget> target;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override {
        if (watched == parentWidget() && e->type() == QEvent::Resize)
            setGeometry(parentWidget()->rect());
        return false;
    }
    void paintEvent(QPaintEvent*) override {
        if (!target || !target->isVisible())
            return;
        const auto& colors = palette::theme_variant_style(current_theme().dark);
        // The place is worked out at each paint in the window's coordinates, which are the
        // overlay's own.
        const QRect box(target->mapTo(parentWidget(), QPoint(0, 0)), target->size());
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(qcolor(colors[palette::kFocusRingOuter]), 2));
        // With pens 2 wide the rings meet without a gap: this one covers 2 to 4 pixels outside the
        // widget, the inner one 0 to 2.
        p.drawRoundedRect(QRectF(box).adjusted(-3, -3, 3, 3), 6, 6);
        p.setPen(QPen(qcolor(colors[palette::kFocusRing]), 2));
        p.drawRoundedRect(QRectF(box).adjusted(-1, -1, 1, 1), 5, 5);
    }
};

// Without make it only looks, so taking a ring away never creates an overlay.
RingOverlay* overlay_of(QWidget* window, bool make) {
    for (QObject* child : window->children())
        if (auto* o = dynamic_cast<RingOverlay*>(child))
            return o;
    return make ? new RingOverlay(window) : nullptr;
}

class FocusWatcher : public QObject {
public:
    using QObject::QObject;
    QPointer<QWidget> ringed;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override {
        if (!watched->isWidgetType())
            return false;
        auto* w = static_cast<QWidget*>(watched);
        if (e->type() == QEvent::FocusIn && w->property(kRingProperty).toBool()) {
            const Qt::FocusReason reason = static_cast<QFocusEvent*>(e)->reason();
            // Focus from a click, from code or from the window becoming active again shows no ring
            // and clears one still standing.
            const bool keyboard = reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason ||
                                  reason == Qt::ShortcutFocusReason;
            set(keyboard ? w : nullptr);
        } else if (e->type() == QEvent::FocusOut && w == ringed) {
            set(nullptr);
        }
        return false;
    }

private:
    void set(QWidget* w) {
        // The old ring goes first, because the next widget may be in another window with an
        // overlay of its own.
        if (ringed)
            if (auto* o = overlay_of(ringed->window(), false)) {
                o->target = nullptr;
                o->update();
            }
        ringed = w;
        if (w) {
            RingOverlay* o = overlay_of(w->window(), true);
            o->target = w;
            // Widgets added since the last time would lie above the overlay, so it is raised; a
            // child made after its window was shown stays hidden until show().
            o->raise();
            o->show();
            o->update();
        }
    }
};

FocusWatcher* watcher() {
    // Made on first use and owned by the application object, which must therefore exist by then.
    static FocusWatcher* w = [] {
        auto* made = new FocusWatcher(qApp);
        qApp->installEventFilter(made);
        return made;
    }();
    return w;
}

}  // namespace

void show_focus_ring(QWidget* widget) {
    widget->setProperty(kRingProperty, true);
    (void)watcher();
}

QWidget* ringed_widget() { return watcher()->ringed; }

}  // namespace ui::kit
