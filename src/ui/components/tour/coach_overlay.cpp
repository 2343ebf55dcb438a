/*
 * Shows a running Tour over its window: dims it, leaves a hole at the current step's target and
 * puts a card beside that hole. Tour::changed leads to rebuild(), which replaces the card, and a
 * 16 ms timer then calls tick() to ask the Tour where the target is. When the answer differs from
 * target_, lay_out() chooses the card's width, its place and the mask, and paintEvent() draws from
 * the same target_. The card's buttons and the keys go back to the Tour, whose next changed signal
 * starts the round again.
 */
#include "ui/components/tour/coach_overlay.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <algorithm>

#include "l10n/catalogue.h"
#include "l10n/placeholders.h"
#include "ui/components/button/button.h"
#include "ui/kit/animate.h"
#include "ui/kit/flags.h"
#include "ui/kit/popover.h"
#include "ui/kit/theme.h"
#include "ui/kit/type_scale.h"
#include "ui/palette/palette.h"
#include "ui/kit/layouts.h"

namespace ui::components::tour {
namespace {

using palette::Role;

// A full-width card beside a target takes 300 + 16 + 8 = 324 px from the target to the window
// edge; the narrowest one takes 244.
constexpr double kCardWidth = 300, kNarrowestCard = 220, kGap = 16, kMargin = 8;

const palette::BrandPalette& colors() { return palette::theme_variant_style(kit::current_theme().dark); }

// Plain text keeps a "<" or "&" in a step's text literal. The colour is read once, here, and stays
// for the life of the label.
QLabel* card_label(const QString& text, kit::TypeScale style, Role color, const char* id, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(id);
    label->setWordWrap(true);
    label->setTextFormat(Qt::PlainText);
    label->setFont(style.font());
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, kit::qcolor(colors()[color]));
    label->setPalette(pal);
    return label;
}

button::Button* card_button(const char* id, l10n::ComponentsText text, button::ButtonKind kind,
                            std::function<void()> click, QWidget* parent) {
    auto* b = new button::Button(parent);
    button::ButtonRecord r;
    r.id = id;
    r.label = std::string(l10n::text(text));
    r.kind = kind;
    r.size = button::ButtonSize::Small;
    r.on_click = std::move(click);
    b->set(std::move(r));
    return b;
}

}  // namespace

// The card of a single step. It is filled in the constructor and not updated afterwards; a change
// of step makes a new one.
class CoachCard : public QWidget {
public:
    // The tour must be running: current() is dereferenced and used as an index without a check,
    // which rebuild() has done before.
    CoachCard(Tour* tour, QWidget* parent) : QWidget(parent) {
        setObjectName("coach");
        setFixedWidth(int(kCardWidth));
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(16, 16, 16, 16);
        column->setSpacing(0);
        const std::size_t current = *tour->current();
        const std::size_t total = tour->steps().size();
        const TourStep& step = tour->steps()[current];
        const std::string line = l10n::fill_placeholders(
            l10n::text(l10n::ComponentsText::StepOf),
            {{"current", std::to_string(current + 1)}, {"total", std::to_string(total)}});
        column->addWidget(card_label(kit::qt(line), kit::TypeScale::small().with_weight(600), Role::faint_text, "step", this));
        column->addSpacing(4);
        column->addWidget(card_label(kit::qt(step.title), kit::TypeScale::title(), Role::text, "title", this));
        column->addSpacing(6);
        column->addWidget(card_label(kit::qt(step.body), kit::TypeScale::body(), Role::muted_text, "body", this));
        column->addSpacing(14);
        auto* row = new QHBoxLayout;
        row->setSpacing(8);
        // The callbacks hold a QPointer, so a click that comes after the Tour is deleted does
        // nothing.
        QPointer<Tour> t(tour);
        row->addWidget(card_button("tour-skip", l10n::ComponentsText::SkipTour, button::ButtonKind::Ghost,
                                   [t] { if (t) t->skip(); }, this));
        row->addStretch(1);
        if (current > 0)
            row->addWidget(card_button("tour-back", l10n::ComponentsText::Back, button::ButtonKind::Ghost,
                                       [t] { if (t) t->back(); }, this));
        // With a single step the card has no Back button and this one already reads Done, as 0 + 1
        // equals the total.
        row->addWidget(card_button("tour-next",
                                   current + 1 == total ? l10n::ComponentsText::Done : l10n::ComponentsText::Next,
                                   button::ButtonKind::Primary, [t] { if (t) t->next(); }, this));
        column->addLayout(row);
        // Starts fully transparent, so the card cannot flash at full strength before tick() sets
        // the first opacity. The effect covers the child labels and buttons too.
        opacity_ = new QGraphicsOpacityEffect(this);
        opacity_->setOpacity(0);
        setGraphicsEffect(opacity_);
        // The key carries the step index, so tick() animates the cards of steps 0 and 1 under
        // "coach-0" and "coach-1".
        key_ = "coach-" + std::to_string(current);
        adjustSize();
    }
    const std::string& key() const { return key_; }
    QGraphicsOpacityEffect* opacity() const { return opacity_; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(kit::qcolor(colors()[Role::surface]));
        p.drawRoundedRect(QRectF(rect()), 12, 12);
    }

private:
    QGraphicsOpacityEffect* opacity_;
    std::string key_;
};

namespace {

// The lower bound wins when the room is too small: size 300 in room 300 gives an upper limit of
// -8, raised to 8, so the result is 8. With room 1000 the limit is 692.
double clamped(double at, double size, double room) {
    return std::min(std::max(at, kMargin), std::max(room - size - kMargin, kMargin));
}

}  // namespace

std::optional<QPointF> place_card_beside(const QRectF& t, QSizeF viewport, QSizeF card) {
    const double vw = viewport.width(), vh = viewport.height(), cw = card.width(), ch = card.height();
    const double right = t.x() + t.width() + kGap, left = t.x() - kGap - cw;
    const double below = t.y() + t.height() + kGap, above = t.y() - kGap - ch;
    // Only the width decides for right and left; the height is slid into the window by the clamp.
    // A target at x 400, 100 wide, gives 516, and 516 + 300 stays within 992 in a window 1000
    // wide.
    if (right + cw <= vw - kMargin)
        return QPointF(right, clamped(t.y(), ch, vh));
    if (left >= kMargin)
        return QPointF(left, clamped(t.y(), ch, vh));
    // Below and above centre the card on the target, then clamp it, so a target near a window edge
    // does not push it out.
    const double centred = clamped(t.x() + t.width() / 2 - cw / 2, cw, vw);
    if (below + ch <= vh - kMargin)
        return QPointF(centred, below);
    if (above >= kMargin)
        return QPointF(centred, above);
    return std::nullopt;
}

QPointF place_card(const QRectF& t, QSizeF viewport, QSizeF card) {
    if (auto beside = place_card_beside(t, viewport, card))
        return *beside;
    const double vw = viewport.width(), vh = viewport.height();
    const auto clamp_x = [&](double x) { return clamped(x, card.width(), vw); };
    const auto clamp_y = [&](double y) { return clamped(y, card.height(), vh); };
    // A target that leaves no room on any side: the corner where the card covers least of it.
    const QRectF hole = t.adjusted(-4, -4, 4, 4);
    // Asking for the full width or height clamps to the far edge, asking for 0 to the near one.
    // The order is bottom right, bottom left, top right, top left.
    const QPointF corners[] = {{clamp_x(vw), clamp_y(vh)}, {clamp_x(0), clamp_y(vh)}, {clamp_x(vw), clamp_y(0)},
                               {clamp_x(0), clamp_y(0)}};
    QPointF best = corners[0];
    double least = -1;
    for (const QPointF& at : corners) {
        const QRectF covered = QRectF(at, card).intersected(hole);
        const double area = covered.isEmpty() ? 0 : covered.width() * covered.height();
        // The strict comparison keeps the earlier corner on a tie; -1 marks that no corner has
        // been measured yet.
        if (least < 0 || area < least) {
            least = area;
            best = at;
        }
    }
    return best;
}

std::array<QRectF, 4> scrim_bands(const QRectF& h, QSizeF viewport) {
    const double vw = viewport.width(), vh = viewport.height();
    const auto size = [](double x, double y, double w, double hh) {
        return QRectF(x, y, std::max(w, 0.0), std::max(hh, 0.0));
    };
    // Top and bottom span the full width, left and right only the hole's height, so the bands do
    // not overlap and the dim is not doubled. Only sizes are limited to 0; positions stay as
    // computed.
    return {size(0, 0, vw, h.y()), size(0, h.y() + h.height(), vw, vh - h.y() - h.height()),
            size(0, h.y(), h.x(), h.height()), size(h.x() + h.width(), h.y(), vw - h.x() - h.width(), h.height())};
}

CoachOverlay::CoachOverlay(Tour* tour, QWidget* window) : QWidget(window), tour_(tour), window_(window) {
    setObjectName("tour");
    setFocusPolicy(Qt::StrongFocus);
    tour->set_focus_target(this);
    // A child widget outside a layout does not follow its parent's size, so the window's resize
    // events are watched.
    window->installEventFilter(this);
    tick_.setInterval(16);
    connect(&tick_, &QTimer::timeout, this, &CoachOverlay::tick);
    connect(tour, &Tour::changed, this, &CoachOverlay::rebuild);
    hide();
}

QWidget* CoachOverlay::card() const { return card_; }

bool CoachOverlay::eventFilter(QObject* watched, QEvent* e) {
    // Resizes while hidden are skipped, because rebuild() takes the window's size again before
    // showing.
    if (watched == window_ && e->type() == QEvent::Resize && isVisible()) {
        setGeometry(window_->rect());
        lay_out();
    }
    return QWidget::eventFilter(watched, e);
}

bool CoachOverlay::event(QEvent* e) {
    // The four keys belong to the tour, ahead of any shortcut.
    if (e->type() == QEvent::ShortcutOverride && tour_ && tour_->running()) {
        const int key = static_cast<QKeyEvent*>(e)->key();
        // Accepting the override makes Qt send the key on as a normal press, which then arrives in
        // keyPressEvent(). Return and the keypad's Enter are separate codes for the same action.
        if (key == Qt::Key_Left || key == Qt::Key_Right || key == Qt::Key_Return || key == Qt::Key_Enter ||
            key == Qt::Key_Escape) {
            e->accept();
            return true;
        }
    }
    return QWidget::event(e);
}

void CoachOverlay::keyPressEvent(QKeyEvent* e) {
    if (tour_ && tour_->running() && tour_->handle_key(e->key())) {
        e->accept();
        return;
    }
    e->ignore();
}

void CoachOverlay::rebuild() {
    // Reached from the card's own buttons and keys.
    kit::retire(card_);
    card_ = nullptr;
    // Forgetting the target makes the next found one count as a change, so the new card is laid
    // out even when two steps share an anchor.
    target_.reset();
    if (!tour_ || !tour_->running()) {
        tick_.stop();
        hide();
        return;
    }
    card_ = new CoachCard(tour_, this);
    // Hidden until lay_out() has a target to place it by.
    card_->hide();
    setGeometry(window_->rect());
    show();
    raise();
    // Tour::start() may have asked for the focus while the overlay was still hidden, and a hidden
    // widget does not hold it, so it is requested again after show().
    if (!hasFocus())
        setFocus(Qt::OtherFocusReason);
    tick_.start();
    // The first render runs at once instead of 16 ms later.
    tick();
}

void CoachOverlay::tick() {
    if (!tour_ || !tour_->running() || !card_)
        return;
    // A step passed over for a missing anchor changes in a later event, so card_ is not replaced
    // during this call.
    const auto found = tour_->render_target();
    if (found != target_) {
        target_ = found;
        lay_out();
    }
    if (!target_)
        return;
    const bool reduced = kit::AppFlags::instance().reduced_motion();
    const float e = kit::animate(this, card_->key(), std::chrono::milliseconds(160), std::chrono::milliseconds(80));
    static_cast<CoachCard*>(card_)->opacity()->setOpacity(e);
    // The offset is taken from card_origin_, not from the current position, so it does not add up.
    // At e = 0.25 the card stands 6 px low; at 1 it is in place.
    card_->move((card_origin_ + QPointF(0, reduced ? 0 : (1 - e) * 8)).toPoint());
}

void CoachOverlay::lay_out() {
    if (!card_)
        return;
    // An empty region would remove the mask, so one pixel outside the widget is used: nothing is
    // drawn or clickable, yet the widget counts as visible.
    if (!target_) {
        // Nothing shows while the target is missing; the overlay keeps the focus.
        setMask(QRegion(-1, -1, 1, 1));
        card_->hide();
        update();
        return;
    }
    const QSizeF viewport(size());
    // A narrower card, its text wrapping longer, may still fit beside a big target where the
    // full width does not.
    const auto size_card = [this](int width) {
        card_->setFixedWidth(width);
        // Drops the layout's cached sizes before the height for the new width is asked for.
        card_->layout()->invalidate();
        card_->resize(width, card_->layout()->totalHeightForWidth(width));
    };
    std::optional<QPointF> beside;
    // Tries 300, 280, 260, 240 and 220 and stops at the first width that fits.
    for (int width = int(kCardWidth); width >= int(kNarrowestCard) && !beside; width -= 20) {
        size_card(width);
        beside = place_card_beside(*target_, viewport, QSizeF(card_->size()));
    }
    // The loop ended at 220; the corner placement uses the full width again.
    if (!beside)
        size_card(int(kCardWidth));
    card_origin_ = beside ? *beside : place_card(*target_, viewport, QSizeF(card_->size()));
    card_->move(card_origin_.toPoint());
    card_->show();
    // The pointer reaches the target through the hole inside the ring; the dimmed area takes it.
    // The card is a child of the overlay, so the mask must never cut it, even where it has to
    // cover part of a target that fills the window.
    QPainterPath inside;
    // The ring covers the outer 2 px of the hole, so the mask is cut only inside it.
    inside.addRoundedRect(hole().adjusted(2, 2, -2, -2), 10, 10);
    // The extra 8 px below leave room for the entrance, which starts that much lower.
    const QRect card_area = QRectF(card_origin_, QSizeF(card_->size())).toAlignedRect().adjusted(0, 0, 0, 8);
    setMask(QRegion(rect()).subtracted(QRegion(inside.toFillPolygon().toPolygon())).united(card_area));
    // The dim, the ring and the card all moved: the old ones must not stay behind anywhere, also
    // in the window below where the hole was.
    update();
    if (window_)
        window_->update();
}

void CoachOverlay::paintEvent(QPaintEvent*) {
    if (!target_)
        return;
    const auto& c = colors();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The four bands leave a sharp-cornered hole; the dim also fills its corners outside the ring.
    QPainterPath dim;
    dim.setFillRule(Qt::OddEvenFill);
    // With odd-even filling, what lies in both shapes stays clear. Uniting with the hole keeps
    // that true where it reaches past the window.
    dim.addRect(QRectF(rect()).united(hole()));
    dim.addRoundedRect(hole(), 12, 12);
    p.fillPath(dim, kit::qcolor(c[Role::scrim]));
    p.setPen(QPen(kit::qcolor(c[Role::accent]), 2));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(hole().adjusted(1, 1, -1, -1), 11, 11);
    // The overlay draws the shadow, since the card cannot paint outside its own rectangle, and
    // fades it with the card.
    if (card_ && card_->isVisible())
        kit::paint_card_shadow(p, QRectF(card_->geometry()), c.is_dark,
                               float(static_cast<CoachCard*>(card_)->opacity()->opacity()));
}

CoachOverlay* attach_tour(Tour* tour, QWidget* window) {
    // The class has no Q_OBJECT, so findChild cannot pick it by type; the name finds it and the
    // cast confirms it. A second call returns the first overlay, which keeps its first tour.
    if (auto* existing = dynamic_cast<CoachOverlay*>(window->findChild<QWidget*>("tour", Qt::FindDirectChildrenOnly)))
        return existing;
    return new CoachOverlay(tour, window);
}

}  // namespace ui::components::tour
