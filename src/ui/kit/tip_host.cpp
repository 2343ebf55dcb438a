/*
 * Shows a custom widget as a tooltip in place of the framework's text tip. set_tip hangs an event
 * filter under the widget; when the framework sends a ToolTip event, the filter has the builder
 * make a view, places it near the pointer and records it as the one tip showing. Leaving,
 * pressing, hiding or deactivating the owner closes it through hide_tip. The record is shared by
 * all owners, so a new tip first closes the one before it.
 */
#include "ui/kit/tip_host.h"

#include <QEvent>
#include <QHelpEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QScreen>
#include <QWidget>

#include "ui/kit/keymap.h"
#include "ui/kit/theme.h"
#include "ui/kit/type_scale.h"
#include "ui/palette/palette.h"

namespace ui::kit {
namespace {

// A QPointer turns null by itself once the tip is deleted, so showing_tip never hands out a dead
// widget.
QPointer<QWidget>& current() {
    static QPointer<QWidget> tip;
    return tip;
}

class TipFilter : public QObject {
public:
    // The owner is the parent, so the filter and its builder go away with the widget.
    TipFilter(QWidget* owner, TipBuilder builder) : QObject(owner), builder(std::move(builder)) {
        setObjectName("kit-tip-filter");
        owner->installEventFilter(this);
    }
    TipBuilder builder;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override {
        auto* owner = static_cast<QWidget*>(watched);
        switch (e->type()) {
        case QEvent::ToolTip: {
            hide_tip();
            QWidget* view = builder ? builder() : nullptr;
            if (view) {
                // Makes the view a window of its own. This has to come before show(), because
                // changing window flags hides a widget.
                view->setWindowFlags(Qt::ToolTip | Qt::FramelessWindowHint);
                view->setAttribute(Qt::WA_TransparentForMouseEvents);
                view->setAttribute(Qt::WA_ShowWithoutActivating);
                view->setAttribute(Qt::WA_DeleteOnClose);
                view->adjustSize();
                // Starts 20 px below the pointer and flips above it when the bottom would be
                // passed: with the pointer at y 1000, a height of 24 and a room ending at 1039,
                // 1020 + 24 is too far, so y becomes 1000 - 24 - 8 = 968.
                QPoint at = static_cast<QHelpEvent*>(e)->globalPos() + QPoint(0, 20);
                if (const QScreen* screen = owner->screen()) {
                    const QRect room = screen->availableGeometry();
                    at.setX(std::clamp(at.x(), room.left(), std::max(room.left(), room.right() - view->width())));
                    if (at.y() + view->height() > room.bottom())
                        at.setY(static_cast<QHelpEvent*>(e)->globalPos().y() - view->height() - 8);
                }
                view->move(at);
                view->show();
                current() = view;
            }
            // Taken even when the builder gave no view, so the framework's own tooltip handling
            // does not run as well.
            return true;
        }
        case QEvent::Leave:
        case QEvent::MouseButtonPress:
        case QEvent::Hide:
        case QEvent::WindowDeactivate:
            hide_tip();
            break;
        default:
            break;
        }
        // The events that close the tip still go on to the owner, so a press also works as a
        // click.
        return false;
    }
};

// Searches direct children only, so a tip set on a child widget does not count as its parent's.
TipFilter* filter_of(const QWidget* widget) { return widget->findChild<TipFilter*>("kit-tip-filter", Qt::FindDirectChildrenOnly); }

class PlainTip : public QWidget {
public:
    PlainTip(std::string text, std::optional<std::string> binding)
        : text_(qt(text)), binding_(binding ? qt(format_keystroke(*binding)) : QString()) {
        setObjectName("plain-tip");
        const QFontMetrics body(TypeScale::small().font());
        // A text 60 px wide with a binding of 40 gives 60 + 8 + 40 = 108, and the 8 px margins on
        // both sides make 124.
        const int width = body.horizontalAdvance(text_) + (binding_.isEmpty() ? 0 : 8 + body.horizontalAdvance(binding_));
        setFixedSize(width + 16, 24);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const auto& colors = palette::theme_variant_style(current_theme().dark);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(qcolor(colors[palette::Role::border]), 1));
        p.setBrush(qcolor(colors[palette::Role::surface]));
        // The half pixel inset puts the 1 px outline on whole pixels and keeps it inside the
        // widget.
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
        p.setFont(TypeScale::small().font());
        p.setPen(qcolor(colors[palette::Role::text]));
        const QRect inner = rect().adjusted(8, 0, -8, 0);
        p.drawText(inner, Qt::AlignVCenter | Qt::AlignLeft, text_);
        if (!binding_.isEmpty()) {
            p.setPen(qcolor(colors[palette::Role::muted_text]));
            p.drawText(inner, Qt::AlignVCenter | Qt::AlignRight, binding_);
        }
    }

private:
    QString text_, binding_;
};

}  // namespace

void set_tip(QWidget* widget, TipBuilder builder) {
    TipFilter* filter = filter_of(widget);
    if (!builder) {
        // Deleting the filter also takes it off the widget's event filters; with no tip set this
        // deletes null, which does nothing.
        delete filter;
        return;
    }
    if (filter)
        filter->builder = std::move(builder);
    else
        new TipFilter(widget, std::move(builder));
}

bool has_tip(const QWidget* widget) { return filter_of(widget) != nullptr; }

QWidget* plain_tip(std::string text, std::optional<std::string> binding) {
    return new PlainTip(std::move(text), std::move(binding));
}

QWidget* showing_tip() { return current(); }

void hide_tip() {
    if (QWidget* tip = current()) {
        // Cleared before closing, since a widget deleted on close lives on until the event loop
        // runs and would still be reported by showing_tip.
        current() = nullptr;
        tip->close();
    }
}

}  // namespace ui::kit
