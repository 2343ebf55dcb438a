/*
 * Shows a titled section whose header opens and closes a body of widgets supplied by the caller.
 * Section::set takes a record, retires the widgets that dropped out, rebuilds the header row and
 * moves the current widgets into the body. A click or key on the header calls toggle(), which
 * either asks the caller's handler or flips the section's own state. lay_out() then shows or hides
 * the widgets, and it also runs when the application's advanced flag changes.
 */
#include "ui/components/section/section.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

#include "l10n/catalogue.h"
#include "ui/components/tooltip/tip.h"
#include "ui/fit/fit_label.h"
#include "ui/kit/accessibility.h"
#include "ui/kit/controls.h"
#include "ui/kit/flags.h"
#include "ui/kit/focus_ring.h"
#include "ui/kit/icons.h"
#include "ui/kit/theme.h"
#include "ui/kit/type_scale.h"
#include "ui/palette/palette.h"
#include "ui/kit/layouts.h"

namespace ui::components::section {
namespace {

using palette::Role;

const palette::BrandPalette& colors() { return palette::theme_variant_style(kit::current_theme().dark); }

// Keeps its place in the header row at all times but paints only while the mouse is over the row,
// so the title does not shift when it appears.
class ResetButton : public QWidget {
public:
    ResetButton(std::function<void()> on_click, QWidget* parent) : QWidget(parent), on_click_(std::move(on_click)) {
        setObjectName("reset");
        setFixedHeight(24);
        setCursor(Qt::PointingHandCursor);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        const QString label = kit::qt(l10n::text(l10n::ComponentsText::Reset));
        kit::set_accessible(this, QAccessible::Button, label);
        tooltip::install_tip(this, tooltip::TipContent{label.toStdString(), {}, {}, {}});
        const QFontMetricsF fm(kit::TypeScale::small().with_weight(500).font());
        // Rounded up so that the text is not clipped; the 12 leaves about 6 px on each side of the
        // centred label.
        setFixedWidth(int(std::ceil(fm.horizontalAdvance(label))) + 12);
    }
    // The parent is the header, so this stays true while the mouse moves from the title onto the
    // button.
    bool shown() const {
        const QWidget* row = parentWidget();
        return row && row->underMouse();
    }

protected:
    void enterEvent(QEnterEvent*) override { update(); }
    void leaveEvent(QEvent*) override { update(); }
    // Accepted so that Qt does not pass the press on to the header.
    void mousePressEvent(QMouseEvent* e) override { e->accept(); }
    void mouseReleaseEvent(QMouseEvent* e) override {
        // Taken here, so the header does not toggle.
        e->accept();
        // Letting go outside the button cancels the click. The callback comes last because it may
        // lead to Section::set, which replaces this button.
        if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()))
            on_click_();
    }
    void paintEvent(QPaintEvent*) override {
        if (!shown())
            return;
        const auto& c = colors();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        if (underMouse()) {
            p.setPen(Qt::NoPen);
            p.setBrush(kit::qcolor(c[Role::hover_overlay]));
            p.drawRoundedRect(QRectF(rect()), 4, 4);
        }
        p.setPen(kit::qcolor(underMouse() ? c[Role::text] : c[Role::faint_text]));
        p.setFont(kit::TypeScale::small().with_weight(500).font());
        p.drawText(rect(), Qt::AlignCenter | Qt::TextSingleLine, kit::qt(l10n::text(l10n::ComponentsText::Reset)));
    }

private:
    std::function<void()> on_click_;
};

// One line cut with an ellipsis; the hint's tooltip stands in for the full text.
class ElidedTitle : public QWidget {
public:
    ElidedTitle(QString text, QWidget* parent) : QWidget(parent), text_(std::move(text)) {
        setObjectName("title");
        setMinimumWidth(0);
        // With the width hint ignored and a minimum of 0, a long title cannot widen the section;
        // it takes what the row leaves over.
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        setFixedHeight(18);
        // Lets clicks and hovering over the title reach the header beneath, which does the
        // toggling.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    // Worked out from the current width on each call, so a resize needs no stored text to be
    // refreshed.
    QString shown_text() const {
        return QFontMetrics(kit::TypeScale::body_strong().font()).elidedText(text_, Qt::ElideRight, width());
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setFont(kit::TypeScale::body_strong().font());
        p.setPen(kit::qcolor(colors()[Role::text]));
        p.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shown_text());
    }

private:
    QString text_;
};

}  // namespace

// Acts as one large button for the section. It keeps no open state of its own but asks the owner
// each time it paints, so the owner has to call update() after a change.
class SectionHeader : public QWidget {
public:
    explicit SectionHeader(Section* owner) : QWidget(owner), owner_(owner) {
        setObjectName("header");
        setFixedHeight(36);
        setFocusPolicy(Qt::TabFocus);
        setCursor(Qt::PointingHandCursor);
        setAttribute(Qt::WA_Hover);
        kit::show_focus_ring(this);
        auto* row = new QHBoxLayout(this);
        // The left margin of 36 is the 16 px inset, the 14 px chevron and a 6 px gap. The chevron
        // is painted rather than laid out, so this sum must stay in step with paintEvent.
        row->setContentsMargins(16 + 14 + 6, 0, 16, 0);
        row->setSpacing(6);
    }
    QHBoxLayout* row() const { return static_cast<QHBoxLayout*>(layout()); }
    // Null when the record has no reset handler. Section::set renews it with the row, so that
    // event() does not update a button that is gone.
    QWidget* reset = nullptr;

protected:
    bool event(QEvent* e) override {
        if (kit::claim_activation_key(e))
            return true;
        if (e->type() == QEvent::HoverEnter || e->type() == QEvent::HoverLeave) {
            // The button's visibility depends on the mouse being over the header, and its own
            // enter and leave events do not cover that, so the repaint is requested here.
            if (reset)
                reset->update();
        }
        return QWidget::event(e);
    }
    void mouseReleaseEvent(QMouseEvent* e) override {
        if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()))
            owner_->toggle();
    }
    void keyPressEvent(QKeyEvent* e) override {
        kit::activate_on_key(e, [this] { owner_->toggle(); });
    }
    void paintEvent(QPaintEvent*) override {
        const auto& c = colors();
        QPainter p(this);
        kit::paint_icon(p, QRectF(16, (height() - 14) / 2.0, 14, 14),
                        owner_->is_open() ? kit::Icon::ChevronDown : kit::Icon::ChevronRight, 14,
                        kit::qcolor(c[Role::faint_text]));
    }

private:
    Section* owner_;
};

Section::Section(QWidget* parent) : QWidget(parent) {
    auto* column = new QVBoxLayout(this);
    // The one pixel at the bottom is kept free for the line that paintEvent draws.
    column->setContentsMargins(0, 0, 0, 1);
    column->setSpacing(0);
    header_ = new SectionHeader(this);
    column->addWidget(header_);
    body_ = new QWidget(this);
    body_layout_ = new QVBoxLayout(body_);
    body_layout_->setContentsMargins(16, 2, 16, 14);
    body_layout_->setSpacing(8);
    column->addWidget(body_);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // Passing `this` as the context ends the connection when the section is destroyed.
    connect(&kit::AppFlags::instance(), &kit::AppFlags::advanced_changed, this, [this] { lay_out(); });
}

QWidget* Section::header() const { return header_; }
QWidget* Section::reset_button() const { return header_->reset; }
std::string Section::chevron() const {
    return std::string(kit::icon_name(is_open() ? kit::Icon::ChevronDown : kit::Icon::ChevronRight));
}

// A widget is retired only if it is in neither list of the new record. With old children A and B,
// new children A and advanced child C, B goes and A stays; moving A to the advanced list would
// keep it as well.
void Section::set(SectionRecord record) {
    for (QWidget* w : record_.children)
        if (std::find(record.children.begin(), record.children.end(), w) == record.children.end() &&
            std::find(record.advanced_children.begin(), record.advanced_children.end(), w) == record.advanced_children.end())
            kit::retire(w);
    for (QWidget* w : record_.advanced_children)
        if (std::find(record.children.begin(), record.children.end(), w) == record.children.end() &&
            std::find(record.advanced_children.begin(), record.advanced_children.end(), w) == record.advanced_children.end())
            kit::retire(w);
    // Replaced only after both loops, since they need the old lists.
    record_ = std::move(record);
    setObjectName(kit::qt(record_.id));

    auto* row = header_->row();
    // The reset button's own click sets the section anew.
    kit::clear_layout(row);
    header_->reset = nullptr;
    const QString title = kit::qt(record_.title);
    // Only a hint brings a tooltip that repeats the whole title, so only then is the title cut
    // with an ellipsis.
    if (record_.hint) {
        row->addWidget(new ElidedTitle(title, header_), 1);
    } else {
        auto* label = new fit::FitLabel(0, "title", header_);
        fit::FitLabelRecord fit;
        fit.text = record_.title;
        fit.style = kit::TypeScale::body_strong();
        label->set(fit);
        row->addWidget(label, 1);
    }
    if (record_.on_reset) {
        header_->reset = new ResetButton(record_.on_reset, header_);
        row->addWidget(header_->reset);
    }
    kit::set_accessible(header_, QAccessible::Button, title);
    // Without a hint the empty text clears a description left by an earlier record.
    header_->setAccessibleDescription(record_.hint ? kit::qt(*record_.hint) : QString());
    tooltip::install_tip(header_, record_.hint ? std::optional(tooltip::TipContent{record_.title, record_.hint, {}, {}})
                                               : std::nullopt);
    // Qt hides a widget when its parent changes, so lay_out() has to follow to show it again. The
    // body then owns the widgets.
    for (QWidget* w : record_.children)
        w->setParent(body_);
    for (QWidget* w : record_.advanced_children)
        w->setParent(body_);
    lay_out();
}

void Section::toggle() {
    const bool next = !is_open();
    // With a handler the caller decides: the section reports the wanted state and changes nothing
    // itself. Without one it records the new state and lays itself out.
    if (record_.on_toggle) {
        record_.on_toggle(next);
        return;
    }
    own_open_ = next;
    lay_out();
}

void Section::lay_out() {
    // takeAt hands over the layout item, and deleting that leaves the widget itself alive, ready
    // to be added again below.
    while (QLayoutItem* item = body_layout_->takeAt(0))
        delete item;
    const bool open = is_open();
    const bool advanced = kit::AppFlags::instance().advanced();
    for (QWidget* w : record_.children) {
        w->setVisible(open);
        if (open)
            body_layout_->addWidget(w);
    }
    for (QWidget* w : record_.advanced_children) {
        // Advanced widgets need both conditions: in an open section with the flag off they stay
        // hidden and out of the layout.
        w->setVisible(open && advanced);
        if (open && advanced)
            body_layout_->addWidget(w);
    }
    // A body left visible would still take up its margins, 2 + 14 = 16 px, in a closed section.
    body_->setVisible(open);
    header_->update();
    // Tells the surrounding layout that the section's preferred height has changed.
    updateGeometry();
}

void Section::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(QRect(0, height() - 1, width(), 1), kit::qcolor(colors()[Role::border]));
}

}  // namespace ui::components::section
