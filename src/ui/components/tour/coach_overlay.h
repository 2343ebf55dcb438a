#pragma once

#include <QMouseEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <array>
#include <optional>

#include "ui/components/tour/tour.h"

namespace ui::components::tour {

// Where the card goes beside a target: right, left, below or above, the first side where it fits
// whole, kept 8 px inside the window; when no side has room, the window corner where it covers
// least of the target.
QPointF place_card(const QRectF& target, QSizeF viewport, QSizeF card = {300, 190});
// The first side where the card fits whole, none when no side has room.
std::optional<QPointF> place_card_beside(const QRectF& target, QSizeF viewport, QSizeF card);

// The four dimmed bands around the hole (the target grown by 4 px); negative sizes become 0.
std::array<QRectF, 4> scrim_bands(const QRectF& hole, QSizeF viewport);

class CoachCard;

// The running tour over its window: the dimmed window with a hole that passes the pointer to the
// target, the accent ring and the coach-mark card. While the tour runs it holds the focus, claims
// its four keys and looks for the target every 16 ms.
class CoachOverlay : public QWidget {
public:
    CoachOverlay(Tour* tour, QWidget* window);
    Tour* tour() const { return tour_; }
    std::optional<QRectF> target() const { return target_; }
    QRectF hole() const { return target_ ? target_->adjusted(-4, -4, 4, 4) : QRectF(); }
    QWidget* card() const;
    // One render: finds the target, follows it when it moved, runs the card's entrance.
    void tick();

protected:
    bool event(QEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;
    void paintEvent(QPaintEvent*) override;
    void keyPressEvent(QKeyEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override { e->accept(); }

private:
    void rebuild();
    void lay_out();
    QPointer<Tour> tour_;
    QPointer<QWidget> window_;
    CoachCard* card_ = nullptr;
    std::optional<QRectF> target_;
    QTimer tick_;
    QPointF card_origin_;
};

// The main window's tour overlay, set up once.
CoachOverlay* attach_tour(Tour* tour, QWidget* window);

}  // namespace ui::components::tour
