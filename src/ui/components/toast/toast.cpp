/*
 * Keeps at most one toast for the application and draws it at the bottom centre of each window
 * given to attach_toast(). show_toast() stores the toast in ToastState, which emits changed();
 * each overlay then retires its old card, builds a new one and places it, while clear_toast()
 * takes the same path with nothing to build. The card paints itself and carries its buttons along
 * as it rises, and the overlay beneath paints the matching shadow. The counter next_id_ ties this
 * together: it tells a late expiry timer that its toast was replaced, and it names the entrance
 * animation.
 */
#include "ui/components/toast/toast.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>
#include <QTimer>

#include <algorithm>
#include <cmath>

#include "l10n/catalogue.h"
#include "ui/components/tooltip/tip.h"
#include "ui/kit/accessibility.h"
#include "ui/kit/animate.h"
#include "ui/kit/controls.h"
#include "ui/kit/flags.h"
#include "ui/kit/focus_ring.h"
#include "ui/kit/icons.h"
#include "ui/kit/popover.h"
#include "ui/kit/theme.h"
#include "ui/kit/type_scale.h"
#include "ui/palette/palette.h"

namespace ui::components::toast {
namespace {

using palette::Slot;

const palette::BrandPalette& colors() { return palette::theme_variant_style(kit::current_theme().dark); }

// Under reduced motion the card shows at once.
constexpr std::chrono::milliseconds kEntrance(160);

// kBottom exceeds ToastCard::kRise, so the room the card rises from still lies inside the window.
constexpr int kGap = 12, kButton = 28, kMaxWidth = 560, kBottom = 20, kSide = 16;

// Lays the text out line by line; each createLine() continues where the previous line stopped, so
// a line needs its width set before the next is made. Empty text counts as one line, and a width
// of 0 is treated as 1 px.
int line_count(const QString& text, const QFont& font, double width) {
    if (text.isEmpty())
        return 1;
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    int lines = 0;
    while (true) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(std::max(width, 1.0));
        ++lines;
    }
    layout.endLayout();
    return std::max(lines, 1);
}

// The message's width on one line as the card lays it out (ligatures and all), which the font's
// plain advance can miss by a fraction that wraps a short message.
double one_line_width(const QString& text, const QFont& font) {
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    double width = 0.0;
    if (line.isValid()) {
        // The line is far wider than a message, so naturalTextWidth() reports what the text itself
        // takes up.
        line.setLineWidth(1e7);
        width = line.naturalTextWidth();
    }
    layout.endLayout();
    return width;
}

// Walks up from the widget to the nearest card, so that the buttons fade with it; Qt paints a
// parent before its children, so progress() is already up to date in a full repaint. Outside a
// card the answer is 1, fully opaque.
float card_progress(const QWidget* w) {
    for (auto* p = w; p; p = p->parentWidget())
        if (auto* card = dynamic_cast<const ToastCard*>(p))
            return card->progress();
    return 1;
}

}  // namespace

// Created on first use and never deleted, so it outlives the overlays connected to it whatever the
// order of teardown at exit.
ToastState& ToastState::instance() {
    static ToastState* state = new ToastState;
    return *state;
}

void ToastState::show(Toast toast) {
    const std::uint64_t id = ++next_id_;
    current_ = std::move(toast);
    // Read before the signal goes out, because a slot may clear or replace current_.
    const bool sticky = current_->sticky;
    emit changed();
    kit::redraw_all_windows();
    if (sticky)
        return;
    // The timer is not cancelled when a toast is dismissed early: the id still matches then, but
    // clear() finds current_ empty and returns without a signal.
    QTimer::singleShot(expiry_, this, [this, id] {
        // A newer toast keeps its own schedule.
        if (next_id_ == id)
            clear();
    });
}

void ToastState::clear() {
    if (!current_)
        return;
    current_.reset();
    emit changed();
    kit::redraw_all_windows();
}

void show_toast(Toast toast) { ToastState::instance().show(std::move(toast)); }
void clear_toast() { ToastState::instance().clear(); }

ToastButton::ToastButton(QString id, QString label, std::function<void()> on_click, QWidget* parent)
    : QWidget(parent), label_(std::move(label)), on_click_(std::move(on_click)) {
    setObjectName(id);
    setFocusPolicy(Qt::TabFocus);
    setCursor(Qt::PointingHandCursor);
    kit::show_focus_ring(this);
    // The cross has no text of its own, so it takes a translated name, which also serves as its
    // tooltip.
    const QString name = label_.isEmpty() ? kit::qt(l10n::text(l10n::ComponentsText::Dismiss)) : label_;
    kit::set_accessible(this, QAccessible::Button, name);
    if (label_.isEmpty())
        tooltip::install_tip(this, tooltip::TipContent{name.toStdString(), {}, {}, {}});
    resize(sizeHint());
}

// A label 30.4 px wide gives 31 + 20 = 51 px; the cross is a 28 px square.
QSize ToastButton::sizeHint() const {
    if (label_.isEmpty())
        return {kButton, kButton};
    const QFontMetricsF fm(kit::TypeScale::body_medium().font());
    return {int(std::ceil(fm.horizontalAdvance(label_))) + 20, kButton};
}

// Hover wins for both kinds of button; at rest the cross has no fill and the labelled button keeps
// one.
QColor ToastButton::fill() const {
    const auto& c = colors();
    if (underMouse())
        return kit::qcolor(c[Slot::kToastControlHover]);
    return label_.isEmpty() ? QColor(Qt::transparent) : kit::qcolor(c[Slot::kToastControl]);
}

bool ToastButton::event(QEvent* e) { return kit::claim_activation_key(e) || QWidget::event(e); }

// Fires on release and only inside the button, so dragging off it before letting go cancels the
// click.
void ToastButton::mouseReleaseEvent(QMouseEvent* e) {
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()))
        on_click_();
}

void ToastButton::keyPressEvent(QKeyEvent* e) { kit::activate_on_key(e, on_click_); }

void ToastButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setOpacity(card_progress(this));
    p.setPen(Qt::NoPen);
    p.setBrush(fill());
    p.drawRoundedRect(QRectF(rect()), 6, 6);
    const QColor ink = kit::qcolor(colors()[Slot::kToastForeground]);
    if (label_.isEmpty()) {
        kit::paint_icon(p, QRectF(rect()), kit::Icon::X, 14, ink);
        return;
    }
    p.setPen(ink);
    p.setFont(kit::TypeScale::body_medium().font());
    p.drawText(rect(), Qt::AlignCenter | Qt::TextSingleLine, label_);
}

ToastCard::ToastCard(const Toast& toast, std::uint64_t id, QWidget* window, QWidget* parent)
    : QWidget(parent), id_(id), sticky_(toast.sticky), message_(kit::qt(toast.message)) {
    setObjectName("toast");
    setAttribute(Qt::WA_NoMousePropagation);
    QPointer<QWidget> owner(window);
    if (toast.action) {
        // Copies the shared pointer into the click, because clear_toast() destroys the stored
        // toast before the handler runs. A null pointer or an empty function is skipped, and the
        // window argument is null if the window is gone.
        auto handler = toast.action->handler;
        action_ = new ToastButton("toast-action", kit::qt(toast.action->label), [owner, handler] {
            // Cleared first, so a toast the handler shows stays.
            clear_toast();
            if (handler && *handler)
                (*handler)(owner.data());
        }, this);
    }
    close_ = new ToastButton("toast-close", {}, [] { clear_toast(); }, this);
}

// Everything in the width except the message. A timed toast without an action takes 14 + 8 + 28 +
// 12 = 62 px, a sticky one 12 + 8 + 28 + 12 + 28 = 88 px.
int ToastCard::fixed_width() const {
    int w = left_padding() + 8 + kButton + kGap;
    if (sticky_)
        w += 16 + kGap;
    if (action_)
        w += action_->sizeHint().width() + kGap;
    return w;
}

// In a room of 268 px a long sticky message without an action has 268 - 88 = 180 px to wrap in.
// One line gives a height of max(28, 26) + 16 = 44 px, two lines give 44 + 16 = 60 px.
QSize ToastCard::size_within(int room) const {
    const int natural = fixed_width() + int(std::ceil(one_line_width(message_, kit::TypeScale::body().font())));
    const int width = std::max(0, std::min({natural, room, kMaxWidth}));
    const int text = std::max(0, width - fixed_width());
    const int lines = line_count(message_, kit::TypeScale::body().font(), text);
    return {width, std::max(kButton, lines * 18 + 8) + 16};
}

// The width must come out as in size_within(), or message_lines() would disagree with the card's
// height. Text starts at x = 14, or at 12 + 28 = 40 after the sticky icon.
QRectF ToastCard::message_box() const {
    const double x = left_padding() + (sticky_ ? 16 + kGap : 0);
    const double w = std::max(0, width() - fixed_width());
    return {x, 8 + 4.0, w, double(height() - kRise - 16 - 8)};
}

int ToastCard::message_lines() const {
    return line_count(message_, kit::TypeScale::body().font(), message_box().width());
}

// Places from the right edge inwards. In a card 200 px wide and 44 px high the cross stands at x =
// 164 and y = 8 plus the rounded offset, and the action ends at x = 152, leaving the 12 px gap.
void ToastCard::place_children(float offset) {
    const int visible = height() - kRise;
    const int y = int(std::round(offset)) + (visible - kButton) / 2;
    int right = width() - 8;
    close_->move(right - kButton, y);
    right -= kButton + kGap;
    if (action_)
        action_->move(right - action_->width(), y);
    offset_ = offset;
}

void ToastCard::paintEvent(QPaintEvent*) {
    progress_ = kit::animate(this, animation_key().toStdString(), kEntrance);
    const float offset = kit::AppFlags::instance().reduced_motion() ? 0.0f : (1 - progress_) * kRise;
    // The painter's translation does not carry child widgets, so the buttons are moved separately.
    // At progress 0.25 the offset is 0.75 * 12 = 9 px.
    if (offset != offset_)
        place_children(offset);
    const auto& c = colors();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setOpacity(progress_);
    p.translate(0, offset);
    const QRectF card(0, 0, width(), height() - kRise);
    p.setPen(sticky_ ? QPen(kit::qcolor(c[Slot::kToastAlert]), 1) : Qt::NoPen);
    p.setBrush(kit::qcolor(c[Slot::kToastBackground]));
    // A 1 px pen straddles its path, so the half pixel inset puts the border on whole pixels
    // inside the card.
    p.drawRoundedRect(sticky_ ? card.adjusted(0.5, 0.5, -0.5, -0.5) : card, 12, 12);
    if (sticky_)
        kit::paint_icon(p, QRectF(left_padding(), (card.height() - 16) / 2, 16, 16), kit::Icon::CircleAlert, 16,
                        kit::qcolor(c[Slot::kToastAlert]));
    p.setPen(kit::qcolor(c[Slot::kToastForeground]));
    p.setFont(kit::TypeScale::body().font());
    const QRectF box = message_box();
    // Centres the block of lines: one line in a 44 px card starts at y = 13. The wrap mode below
    // must match the one in line_count(), or the drawn lines would not fit this height.
    const double text_height = message_lines() * 18.0;
    QTextOption option(Qt::AlignLeft | Qt::AlignVCenter);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    p.drawText(QRectF(box.x(), (card.height() - text_height) / 2, box.width(), text_height), message_, option);
}

ToastOverlay::ToastOverlay(QWidget* window) : QWidget(window), window_(window) {
    setObjectName("toast-overlay");
    // Only the shadow is drawn here; the card above it takes the pointer.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    window->installEventFilter(this);
    connect(&ToastState::instance(), &ToastState::changed, this, &ToastOverlay::rebuild);
    // Picks up a toast that was already showing when the window got its overlay.
    rebuild();
}

// The event is only observed and still reaches the window.
bool ToastOverlay::eventFilter(QObject* watched, QEvent* e) {
    if (watched == window_ && (e->type() == QEvent::Resize || e->type() == QEvent::LayoutRequest))
        place();
    return QWidget::eventFilter(watched, e);
}

void ToastOverlay::rebuild() {
    // The card may be running its own button's click right now.
    if (card_) {
        card_->hide();
        card_->deleteLater();
        // deleteLater() leaves the pointer set until the deletion happens, so it is cleared by
        // hand.
        card_ = nullptr;
    }
    const auto& state = ToastState::instance();
    if (!state.current()) {
        hide();
        return;
    }
    // The card is a child of the window, not of this overlay, since a widget transparent for mouse
    // events makes its children transparent too.
    card_ = new ToastCard(*state.current(), state.next_id(), window_, window_);
    place();
    show();
    card_->show();
}

void ToastOverlay::place() {
    if (!card_ || !window_)
        return;
    const int room = std::max(0, window_->width() - 2 * kSide);
    const QSize size = card_->size_within(room);
    // In an 800 by 500 window a 200 by 44 card lands at (300, 436).
    const QRect visible((window_->width() - size.width()) / 2, window_->height() - kBottom - size.height(),
                        size.width(), size.height());
    card_->setGeometry(visible.adjusted(0, 0, 0, ToastCard::kRise));
    // Room for the two shadows, the larger one blurring 60 px below a 20 px drop.
    setGeometry(visible.adjusted(-60, -60, 60, 80) & window_->rect());
    // The order matters: the card must end up above its shadow.
    raise();
    card_->raise();
}

void ToastOverlay::paintEvent(QPaintEvent*) {
    if (!card_)
        return;
    const float p = kit::animate(this, card_->animation_key().toStdString(), kEntrance);
    QPainter painter(this);
    const float offset = kit::AppFlags::instance().reduced_motion() ? 0.0f : (1 - p) * ToastCard::kRise;
    // Both widgets share the window as parent, so subtracting pos() turns the card's geometry into
    // overlay coordinates. The rise room is cut off, as the shadow belongs to the visible card.
    const QRectF card =
        QRectF(card_->geometry().adjusted(0, 0, 0, -ToastCard::kRise)).translated(-pos()).translated(0, offset);
    kit::paint_card_shadow(painter, card, colors().is_dark, p);
}

// Looks only at direct children, so an overlay deeper in the widget tree is not mistaken for this
// window's own.
ToastOverlay* attach_toast(QWidget* window) {
    if (auto* existing = dynamic_cast<ToastOverlay*>(window->findChild<QWidget*>("toast-overlay", Qt::FindDirectChildrenOnly)))
        return existing;
    return new ToastOverlay(window);
}

// Also null when attach_toast() was not called for the window, even while a toast is current.
ToastCard* render_toast(QWidget* window) {
    if (!ToastState::instance().current())
        return nullptr;
    auto* overlay = dynamic_cast<ToastOverlay*>(window->findChild<QWidget*>("toast-overlay", Qt::FindDirectChildrenOnly));
    return overlay ? overlay->card() : nullptr;
}

}  // namespace ui::components::toast
