/*
 * Builds and paints a card that lists steps, with a title row, a scrolling body and, once no step
 * is left open, a Done button. set() throws the old contents away and builds all rows again from
 * the record, then calls fit(), which sizes the card to its content within the last height limit
 * and scrolls to the current step. The first step not done decides which marker stands out, where
 * the hint goes and whether the footer appears. Rows and items share one index, which the
 * scrolling relies on.
 */
#include "ui/components/checklist/checklist.h"

#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include "l10n/catalogue.h"
#include "ui/components/button/button.h"
#include "ui/components/tooltip/tip.h"
#include "ui/kit/accessibility.h"
#include "ui/kit/controls.h"
#include "ui/kit/focus_ring.h"
#include "ui/kit/icons.h"
#include "ui/kit/theme.h"
#include "ui/kit/type_scale.h"
#include "ui/palette/palette.h"
#include "ui/kit/layouts.h"

namespace ui::components::checklist {
namespace {

using palette::Role;

const palette::BrandPalette& colors() { return palette::theme_variant_style(kit::current_theme().dark); }

QLabel* text_label(const std::string& text, kit::TypeScale style, Role color, const char* id, QWidget* parent) {
    auto* label = new QLabel(kit::qt(text), parent);
    label->setObjectName(id);
    label->setWordWrap(true);
    label->setMinimumWidth(0);
    // Ignored makes the layout disregard the text's own width, so a long label wraps inside the
    // fixed card instead of asking for more room.
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    label->setFont(style.font());
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, kit::qcolor(colors()[color]));
    label->setPalette(pal);
    return label;
}

// A widget's height at the width, wrapped text included.
int height_at(const QWidget* widget, int width) {
    // heightForWidth() is negative for a widget whose height does not depend on its width; the
    // size hint serves then.
    const int h = widget->heightForWidth(width);
    return h >= 0 ? h : widget->sizeHint().height();
}

// The round badge before a step: a tick when done, otherwise its number. Done and current never
// meet in one marker, as the current step is by definition not done.
class Marker : public QWidget {
public:
    Marker(std::size_t index, bool done, bool current, QWidget* parent)
        : QWidget(parent), index_(index), done_(done), current_(current) {
        setObjectName("marker");
        setFixedSize(20, 20);
    }
    bool current() const { return current_; }
    bool done() const { return done_; }

protected:
    void paintEvent(QPaintEvent*) override {
        const auto& c = colors();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QColor ink = kit::qcolor(current_ ? c[Role::text] : c[Role::muted_text]);
        if (current_) {
            p.setPen(QPen(ink, 2));
            p.setBrush(Qt::NoBrush);
            // The pen is centred on the outline, so the inset is half its width: 2 px around 1 to
            // 19 covers exactly 0 to 20. The thinner ring below uses 0.5 for the same reason.
            p.drawEllipse(QRectF(1, 1, 18, 18));
        } else {
            p.setPen(QPen(kit::qcolor(c[Role::control_edge]), 1));
            p.setBrush(kit::qcolor(c[Role::subtle_fill]));
            p.drawEllipse(QRectF(0.5, 0.5, 19, 19));
        }
        if (done_) {
            kit::paint_icon(p, QRectF(rect()), kit::Icon::Check, 12, ink);
            return;
        }
        p.setPen(ink);
        p.setFont(kit::TypeScale::small().with_weight(600).font());
        p.drawText(rect(), Qt::AlignCenter, QString::number(index_ + 1));
    }

private:
    std::size_t index_;
    bool done_, current_;
};

class CloseButton : public QWidget {
public:
    // on_close must not be empty, since the release handler calls it unchecked. Checklist::set()
    // keeps to this by making the button only when the record has a handler.
    CloseButton(std::function<void()> on_close, QWidget* parent) : QWidget(parent), on_close_(std::move(on_close)) {
        setObjectName("close");
        setFixedSize(28, 28);
        setFocusPolicy(Qt::TabFocus);
        setCursor(Qt::PointingHandCursor);
        kit::show_focus_ring(this);
        const std::string name(l10n::text(l10n::ComponentsText::CloseGuide));
        kit::set_accessible(this, QAccessible::Button, kit::qt(name));
        tooltip::install_tip(this, tooltip::TipContent{name, std::nullopt, "escape", std::nullopt});
    }

protected:
    bool event(QEvent* e) override {
        if (kit::claim_activation_key(e))
            return true;
        return QWidget::event(e);
    }
    void keyPressEvent(QKeyEvent* e) override { kit::activate_on_key(e, on_close_); }
    void mouseReleaseEvent(QMouseEvent* e) override {
        // Qt sends the release to the widget that was pressed, so no pressed flag is needed; the
        // position check lets the user slide off to cancel.
        if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()))
            on_close_();
    }
    void enterEvent(QEnterEvent*) override { update(); }
    void leaveEvent(QEvent*) override { update(); }
    void paintEvent(QPaintEvent*) override {
        const auto& c = colors();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        if (underMouse()) {
            p.setPen(Qt::NoPen);
            p.setBrush(kit::qcolor(c[Role::hover_overlay]));
            p.drawRoundedRect(QRectF(rect()), 6, 6);
        }
        kit::paint_icon(p, QRectF(rect()), kit::Icon::X, 16, kit::qcolor(underMouse() ? c[Role::text] : c[Role::muted_text]));
    }

private:
    std::function<void()> on_close_;
};

}  // namespace

// Steps may be finished out of order: done, open, done gives 1, the open one in the middle.
std::optional<std::size_t> current_step(const std::vector<ChecklistItem>& items) {
    for (std::size_t i = 0; i < items.size(); ++i)
        if (!items[i].done)
            return i;
    return std::nullopt;
}

Checklist::Checklist(QWidget* parent) : QWidget(parent) {
    setFixedWidth(288);
    // The card takes the pointer over its whole area.
    setAttribute(Qt::WA_NoMousePropagation);
    // The layout and the shadow are made once here and kept for good, because set() casts layout()
    // and graphicsEffect() back to these exact types.
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(14, 14, 14, 14);
    column->setSpacing(6);
    auto* shadow = new QGraphicsDropShadowEffect(this);
    setGraphicsEffect(shadow);
}

void Checklist::set(ChecklistRecord record) {
    record_ = std::move(record);
    setObjectName(kit::qt(record_.id));
    auto* column = static_cast<QVBoxLayout*>(layout());
    // A row's or a button's own click may set the list anew.
    kit::clear_layout(column);
    // The old widgets are gone from the layout, so every pointer to them is dropped before the
    // rebuild. Those not set again, such as the footer with steps still open, must stay null
    // because natural_height() tests them.
    rows_.clear();
    close_ = done_ = nullptr;
    header_ = footer_ = nullptr;
    steps_ = nullptr;
    const auto& c = colors();
    auto* shadow = static_cast<QGraphicsDropShadowEffect*>(graphicsEffect());
    shadow->setBlurRadius(c.is_dark ? 20 : 16);
    shadow->setOffset(0, c.is_dark ? 6 : 4);
    shadow->setColor(QColor(0, 0, 0, c.is_dark ? 128 : 26));

    auto* header = new QWidget(this);
    auto* header_row = new QHBoxLayout(header);
    header_row->setContentsMargins(0, 0, 0, 0);
    header_row->setSpacing(8);
    header_row->addWidget(text_label(record_.title, kit::TypeScale::body_strong(), Role::text, "title", header), 1);
    if (record_.on_close) {
        close_ = new CloseButton(record_.on_close, header);
        header_row->addWidget(close_, 0, Qt::AlignVCenter);
    }
    column->addWidget(header);
    header_ = header;

    steps_ = new QScrollArea(this);
    steps_->setObjectName("steps");
    steps_->setFrameShape(QFrame::NoFrame);
    steps_->setWidgetResizable(true);
    steps_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    steps_->setAutoFillBackground(false);
    steps_->viewport()->setAutoFillBackground(false);
    // Needs no parent here: the scroll area takes ownership in setWidget().
    auto* body = new QWidget;
    auto* body_column = new QVBoxLayout(body);
    body_column->setContentsMargins(0, 0, 0, 0);
    body_column->setSpacing(column->spacing());
    const auto current = current_step(record_.items);
    for (std::size_t i = 0; i < record_.items.size(); ++i) {
        const auto& item = record_.items[i];
        // With every step done, current is empty and equals no index, so no row is marked and no
        // hint is shown.
        const bool is_current = current == i;
        auto* row = new QWidget(body);
        // Names count from 0 while the marker shows index + 1, so "step-0" is the row numbered 1.
        row->setObjectName(QStringLiteral("step-%1").arg(i));
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(0, 5, 0, 5);
        line->setSpacing(10);
        // Top alignment keeps the marker beside the first line when the label wraps or a hint
        // follows.
        line->addWidget(new Marker(i, item.done, is_current, row), 0, Qt::AlignTop);
        auto* text = new QVBoxLayout;
        text->setSpacing(2);
        text->addWidget(text_label(item.label, kit::TypeScale::body(), item.done ? Role::muted_text : Role::text, "label", row));
        if (is_current && record_.hint)
            text->addWidget(text_label(*record_.hint, kit::TypeScale::small(), Role::muted_text, "hint", row));
        line->addLayout(text, 1);
        body_column->addWidget(row);
        rows_.push_back(row);
    }
    // Takes up spare height, so a few rows stay together at the top instead of spreading out.
    body_column->addStretch(1);
    steps_->setWidget(body);
    // The scroll area fills what it holds; the card's own colour shows through.
    body->setAutoFillBackground(false);
    column->addWidget(steps_, 1);
    // An empty list gets the footer too, since it has no current step. Done runs the same handler
    // as the close button.
    if (!current && record_.on_close) {
        button::ButtonRecord done;
        done.id = record_.id + "-done";
        done.label = std::string(l10n::text(l10n::ComponentsText::Done));
        done.size = button::ButtonSize::Small;
        done.kind = button::ButtonKind::Primary;
        done.on_click = record_.on_close;
        auto* button = new button::Button(this);
        button->set(std::move(done));
        done_ = button;
        footer_ = new QWidget(this);
        auto* footer = new QHBoxLayout(footer_);
        footer->setContentsMargins(0, 6, 0, 0);
        footer->addStretch(1);
        footer->addWidget(button);
        column->addWidget(footer_);
    }
    // The new rows may need another height, so the limit from the last fit() is applied again.
    fit(max_height_);
    update();
}

int Checklist::natural_height() const {
    const QMargins m = layout()->contentsMargins();
    const int inner = width() - m.left() - m.right();
    const int gap = layout()->spacing();
    // Adds up what the column layout will place, and must change with it. With a header of 20, a
    // body of 120 and a footer of 34 the card needs 28 + 20 + (6 + 120) + (6 + 34) = 214 px.
    int h = m.top() + m.bottom();
    if (header_) h += height_at(header_, inner);
    // The body is measured rather than the scroll area, whose own size hint does not tell how tall
    // its content is.
    if (steps_ && steps_->widget()) h += gap + height_at(steps_->widget(), inner);
    if (footer_) h += gap + footer_->sizeHint().height();
    return h;
}

QSize Checklist::sizeHint() const { return {width(), std::min(natural_height(), max_height_)}; }

void Checklist::fit(int max_height) {
    max_height_ = max_height;
    // The minimum wins over the limit: with 214 px wanted and at most 150 allowed the card is 150
    // high, but 170 if its layout cannot go below that.
    resize(width(), std::max(std::min(natural_height(), max_height_), minimumSizeHint().height()));
    // Places the children now, so that the scrolling below works with the new sizes instead of the
    // old ones.
    layout()->activate();
    // A hidden card's scroll area lays out when shown.
    if (isVisible()) show_current();
}

void Checklist::show_current() {
    const auto current = current_step(record_.items);
    // Margins of 0 scroll just far enough to bring the row into view. Before the first set() there
    // are no items, so nothing is looked up.
    if (current && steps_) steps_->ensureWidgetVisible(rows_[*current], 0, 0);
}

void Checklist::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Makes up for the scrolling that fit() leaves out while the card is hidden.
    show_current();
}

void Checklist::paintEvent(QPaintEvent*) {
    const auto& c = colors();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    QColor ring = c.is_dark ? QColor(255, 255, 255) : QColor(0, 0, 0);
    ring.setAlphaF(c.is_dark ? 0.08f : 0.06f);
    p.setBrush(ring);
    // The faint ring fills the whole card and the surface then covers all but its outermost pixel,
    // which leaves a 1 px edge. The inner radius is 11, one less than 12, so that edge stays even
    // round the corners.
    p.drawRoundedRect(QRectF(rect()), 12, 12);
    p.setBrush(kit::qcolor(c[Role::surface]));
    p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 11, 11);
}

}  // namespace ui::components::checklist
