/*
 * Lays out the top of the window as one row, a drag area with the leading group, the centre and
 * the trailing items, then the caption buttons, and turns presses on its free parts into window
 * moves. set() rebuilds what is inside the drag area from a record, while the drag area and the
 * caption buttons stay; a resize only renews the trailing limit. The mouse handlers share one test
 * of whether a point may drag. Resizing at the edges works apart from the bar, through an event
 * filter on the platform window.
 */
#include "ui/chrome/title_bar.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QWindow>

#include "ui/chrome/caption_buttons.h"
#include "ui/chrome/menu_strip.h"
#include "ui/components/toast/toast.h"
#include "ui/components/tour/coach_overlay.h"
#include "ui/kit/layouts.h"
#include "ui/kit/theme.h"
#include "ui/logo/logo.h"

namespace ui::chrome {
namespace {

// Takes every press over it, so nothing below it starts a window move.
class Occluding : public QWidget {
public:
    explicit Occluding(QWidget* parent) : QWidget(parent) {}

protected:
    // A press left unaccepted travels on to the parent widgets and up to the title bar; accepting
    // it ends that here.
    void mousePressEvent(QMouseEvent* e) override { e->accept(); }
    void mouseDoubleClickEvent(QMouseEvent* e) override { e->accept(); }
};

// A widget counts as within itself; a null on either side gives false.
bool within(const QWidget* w, const QWidget* ancestor) {
    for (; w; w = w->parentWidget())
        if (w == ancestor)
            return true;
    return false;
}

// Grabs the window's edges for resizing before its widgets see the press.
class EdgeResize : public QObject {
public:
    EdgeResize(QWidget* window) : QObject(window), window_(window) {}

protected:
    // Returning true keeps a press from the widgets; a move returns false throughout, so they
    // still see it.
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() != QEvent::MouseButtonPress && e->type() != QEvent::MouseMove)
            return false;
        auto* m = static_cast<QMouseEvent*>(e);
        if (window_->isMaximized() || window_->isFullScreen())
            return false;
        const QPointF p = m->position();
        constexpr double kEdge = 4;
        // Two edges are set at once in a corner: at 2, 298 in a 900 by 300 window they are left
        // and bottom. A point exactly 4 px in from the left is no longer on the edge.
        Qt::Edges edges;
        if (p.x() < kEdge)
            edges |= Qt::LeftEdge;
        if (p.x() >= window_->width() - kEdge)
            edges |= Qt::RightEdge;
        if (p.y() < kEdge)
            edges |= Qt::TopEdge;
        if (p.y() >= window_->height() - kEdge)
            edges |= Qt::BottomEdge;
        if (e->type() == QEvent::MouseMove) {
            if (m->buttons() != Qt::NoButton)
                return false;
            static const auto cursor = [](Qt::Edges ed) {
                if (ed == (Qt::LeftEdge | Qt::TopEdge) || ed == (Qt::RightEdge | Qt::BottomEdge))
                    return Qt::SizeFDiagCursor;
                if (ed == (Qt::RightEdge | Qt::TopEdge) || ed == (Qt::LeftEdge | Qt::BottomEdge))
                    return Qt::SizeBDiagCursor;
                if (ed & (Qt::LeftEdge | Qt::RightEdge))
                    return Qt::SizeHorCursor;
                return Qt::SizeVerCursor;
            };
            if (edges)
                window_->setCursor(cursor(edges));
            else
                window_->unsetCursor();
            return false;
        }
        if (!edges || m->button() != Qt::LeftButton || !window_->windowHandle())
            return false;
        // False when the platform declines, and the press then goes to the widgets as usual.
        return window_->windowHandle()->startSystemResize(edges);
    }

private:
    QWidget* window_;
};

}  // namespace

// Makes the parts that last as long as the bar; the closing set() with an empty record adds the
// others, so the groups exist before the first resize or press.
TitleBar::TitleBar(QWidget* parent) : QWidget(parent) {
    setObjectName("title-bar");
    setFixedHeight(kTitleBarHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto* root = new QHBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 1);
    root->setSpacing(0);
    drag_ = new QWidget(this);
    drag_->setObjectName("title-bar-drag");
    drag_->setMinimumWidth(0);
    auto* drag_row = new QHBoxLayout(drag_);
    drag_row->setContentsMargins(8, 0, 6, 0);
    drag_row->setSpacing(0);
    root->addWidget(drag_, 1);
    captions_ = new CaptionButtons(this);
    root->addWidget(captions_);
    set({});
}

void TitleBar::set(TitleBarRecord record) {
    auto* drag_row = static_cast<QHBoxLayout*>(drag_->layout());
    // The old parts go once control is back in the event loop: this is often reached from a click
    // in them (the menu strip's popup, the undo button, the mode switch). The new record may hand
    // back widgets the old parts hold; they are moved into the new parts below before that.
    while (QLayoutItem* item = drag_row->takeAt(0)) {
        kit::retire(item->widget());
        // takeAt hands the layout item to the caller; deleting it does not delete the widget,
        // which is retired separately.
        delete item;
    }
    record_ = std::move(record);

    auto* left = new QWidget(drag_);
    auto* left_row = new QHBoxLayout(left);
    left_row->setContentsMargins(0, 0, 0, 0);
    leading_ = new Occluding(left);
    leading_->setObjectName("title-bar-leading");
    auto* lead_row = new QHBoxLayout(leading_);
    lead_row->setContentsMargins(0, 0, 0, 0);
    lead_row->setSpacing(4);
    auto* logo_box = new QWidget(leading_);
    auto* logo_row = new QHBoxLayout(logo_box);
    logo_row->setContentsMargins(6, 0, 6, 0);
    logo_ = new logo::BrandLogo(16, logo_box);
    logo_row->addWidget(logo_);
    lead_row->addWidget(logo_box);
    menu_ = nullptr;
    if (record_.show_menu) {
        menu_ = new MenuStrip(record_.compact_menu, leading_);
        lead_row->addWidget(menu_);
    }
    for (QWidget* w : record_.leading) {
        // A widget that comes from an old group is taken out of it here, before that group is
        // freed.
        w->setParent(leading_);
        lead_row->addWidget(w);
    }
    left_row->addWidget(leading_);
    left_row->addStretch(1);
    // A fixed centre keeps its width and the left side is the one cut short.
    if (record_.fixed_center) {
        left_row->setSizeConstraint(QLayout::SetNoConstraint);
        left->setMinimumWidth(0);
        left->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    }
    // The left side and the trailing row both have stretch 1 and share the spare width, while the
    // centre between them has 0.
    drag_row->addWidget(left, 1);

    center_slot_ = new QWidget(drag_);
    auto* center_row = new QHBoxLayout(center_slot_);
    center_row->setContentsMargins(12, 0, 12, 0);
    // Without this the layout would pass its content's minimum size on to the slot, and a narrow
    // window could not squeeze it.
    center_row->setSizeConstraint(QLayout::SetNoConstraint);
    center_slot_->setMinimumWidth(0);
    if (record_.center) {
        record_.center->setParent(center_slot_);
        center_row->addWidget(record_.center, 0, Qt::AlignCenter);
    }
    // Fixed holds the slot at its size hint; Maximum does not grow past the hint but may shrink
    // below it.
    center_slot_->setSizePolicy(record_.fixed_center ? QSizePolicy::Fixed : QSizePolicy::Maximum, QSizePolicy::Preferred);
    drag_row->addWidget(center_slot_, 0);

    trailing_ = new components::overflow::OverflowRow(drag_);
    components::overflow::OverflowRecord row;
    row.id = "title-bar-trailing";
    // Empties the trailing list of record_; from here on the row's own record holds the items.
    row.items = std::move(record_.trailing);
    row.gap = 4;
    row.occlude = true;
    row.limit = float(window()->width() - kTrailingInset);
    trailing_->set(std::move(row));
    drag_row->addWidget(trailing_, 1);
    update();
}

void TitleBar::resizeEvent(QResizeEvent*) {
    // The room of the items on the right ends where the caption buttons begin.
    auto r = trailing_->record();
    const float limit = float(window()->width() - kTrailingInset);
    // A change of height alone leaves the limit as it was and the row is not set again.
    if (r.limit != limit) {
        r.limit = limit;
        trailing_->set(std::move(r));
    }
}

// Goes by the widget under the point, in the bar's coordinates. The border row at y = 39 has no
// child and lies outside the drag area, so it does not drag.
bool TitleBar::is_drag_point(QPoint point) const {
    if (!rect().contains(point))
        return false;
    const QWidget* hit = childAt(point);
    if (!hit)
        return drag_->geometry().contains(point);
    // This comes before the last test because the leading and trailing groups lie inside drag_ and
    // would pass it.
    if (within(hit, leading_) || within(hit, trailing_) || within(hit, captions_))
        return false;
    return within(hit, drag_);
}

void TitleBar::mousePressEvent(QMouseEvent* e) {
    const QPoint at = e->position().toPoint();
    if (e->button() != Qt::LeftButton || !is_drag_point(at))
        return;
    QWidget* win = window();
    if (win->windowHandle() && win->windowHandle()->startSystemMove())
        return;
    // The platform refused: move by hand.
    dragging_ = true;
    // Measured from the frame's corner because move() places the frame. Pressed at 530, 220 with
    // the window at 500, 200 the offset is 30, 20; a pointer at 600, 260 then puts the window at
    // 570, 240.
    drag_offset_ = e->globalPosition().toPoint() - win->frameGeometry().topLeft();
}

void TitleBar::mouseMoveEvent(QMouseEvent* e) {
    if (dragging_ && (e->buttons() & Qt::LeftButton))
        window()->move(e->globalPosition().toPoint() - drag_offset_);
}

void TitleBar::mouseDoubleClickEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton || !is_drag_point(e->position().toPoint()))
        return;
    QWidget* win = window();
    win->isMaximized() ? win->showNormal() : win->showMaximized();
}

void TitleBar::paintEvent(QPaintEvent*) {
    const auto& theme = kit::current_theme();
    QPainter p(this);
    // A transparent bar leaves out only the background; the border line is drawn either way.
    if (!record_.transparent)
        p.fillRect(rect(), theme.color("title_bar.background"));
    p.fillRect(QRect(0, height() - 1, width(), 1), theme.color("title_bar.border"));
}

// Changing the flag hides a window that is already visible, so this belongs before the first show.
void make_frameless(QWidget* window) {
    window->setWindowFlag(Qt::FramelessWindowHint, true);
    // The platform window sees every press before the widgets under it do.
    window->winId();
    // The handle exists only because winId() has created the platform window. The filter's parent
    // is the window, which frees it.
    if (QWindow* handle = window->windowHandle())
        handle->installEventFilter(new EdgeResize(window));
}

// A null tour is allowed and leaves just the toast.
void attach_overlays(QWidget* window, components::tour::Tour* tour) {
    if (tour)
        components::tour::attach_tour(tour, window);
    // The toast stays above the tour's dimming.
    components::toast::attach_toast(window)->raise();
}

}  // namespace ui::chrome
