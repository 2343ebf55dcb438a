/*
 * Draws a strip of closable tabs. TabStrip::set() stores the record, matches the number of
 * StripTab children to it, refreshes them and then lays them out from their natural widths; a
 * resize repeats only the layout. Each tab and its close button reach the strip's record_ through
 * back pointers, so they act on the latest callbacks. Clicks and keys merely report an index
 * through on_select or on_close, and nothing moves or disappears until the owner calls set() with
 * a new record.
 */
#include "ui/components/tabs/tab_strip.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

#include "l10n/catalogue.h"
#include "ui/components/tabs/index_navigation.h"
#include "ui/components/tooltip/tip.h"
#include "ui/fit/fit_label.h"
#include "ui/kit/accessibility.h"
#include "ui/kit/focus_ring.h"
#include "ui/kit/icons.h"
#include "ui/kit/theme.h"
#include "ui/kit/views.h"
#include "ui/kit/type_scale.h"
#include "ui/kit/flags.h"
#include "ui/palette/palette.h"

namespace ui::components::tabs {
namespace {

using palette::Role;

constexpr int kHeight = 36, kTabHeight = 30, kMinTab = 64, kMaxTab = 220, kGap = 2, kPad = 8;

const palette::BrandPalette& colors() { return palette::theme_variant_style(kit::current_theme().dark); }
QColor color(Role r) { return kit::qcolor(colors()[r]); }

// A missing on_select is caught here, so the choose callback in the constructor can call it
// unchecked.
std::optional<std::size_t> strip_step(const QKeyEvent* key, const TabStripRecord& r) {
    if (!r.on_select)
        return std::nullopt;
    return navigate_index(navigation_key(key), r.selected, r.tabs.size());
}

}  // namespace

// StripTab::refresh() writes the public fields and asks for the repaint. The methods that use the
// tab's members are defined after StripTab, where its type is complete.
class CloseButton : public QWidget {
public:
    CloseButton(StripTab* tab, QWidget* parent);
    bool unsaved = false, selected = false;
    std::string label;

protected:
    void enterEvent(QEnterEvent*) override;
    void leaveEvent(QEvent*) override;
    // Accepted so that the press stays off the tab and the release comes back to this button.
    void mousePressEvent(QMouseEvent* e) override { e->accept(); }
    void mouseReleaseEvent(QMouseEvent* e) override;
    void paintEvent(QPaintEvent*) override;

private:
    StripTab* tab_;
};

class StripTab : public QWidget {
public:
    StripTab(TabStrip* strip, std::size_t index) : QWidget(strip), strip_(strip), index_(index) {
        setCursor(Qt::PointingHandCursor);
        label_ = new fit::FitLabel(0, "label", this);
        close_ = new CloseButton(this, this);
    }

    // Must run before lay_out(): natural_width() measures the label set here, and the selected tab
    // uses another type style, which can change its width. Hover runs it again for the label's
    // colour and the close button's sign.
    void refresh() {
        const TabStripRecord& r = strip_->record_;
        const TabItem& item = r.tabs[index_];
        const bool selected = index_ == r.selected;
        setObjectName(kit::qt(r.id + "-" + item.key));
        kit::set_accessible(this, QAccessible::PageTab, kit::qt(item.label));
        kit::set_accessible_selected(this, selected);
        label_->set({item.label, std::nullopt,
                     selected ? kit::TypeScale::body_medium() : kit::TypeScale::body(),
                     color(selected || underMouse() ? Role::text : Role::muted_text)});
        close_->unsaved = item.unsaved;
        close_->selected = selected;
        close_->label = item.label;
        const std::string close_tab(l10n::text(l10n::ComponentsText::CloseTab));
        kit::set_accessible(close_, QAccessible::Button, kit::qt(close_tab + ": " + item.label));
        tooltip::install_tip(close_, tooltip::TipContent{
                                         close_tab,
                                         item.unsaved ? std::optional(std::string(l10n::text(l10n::ComponentsText::NotSaved)))
                                                      : std::nullopt,
                                         "secondary-w", std::nullopt});
        update();
        close_->update();
    }

    // Adds up the same parts that resizeEvent places: a label of 100 px gives 144, one of 10 px
    // gives 54, which is raised to 64.
    int natural_width() const {
        return std::clamp(12 + label_->sizeHint().width() + 6 + 22 + 4, kMinTab, kMaxTab);
    }

    std::size_t index() const { return index_; }

protected:
    void resizeEvent(QResizeEvent*) override {
        close_->setGeometry(width() - 4 - 22, (height() - 22) / 2, 22, 22);
        label_->setGeometry(12, (height() - 18) / 2, std::max(0, width() - 12 - 6 - 22 - 4), 18);
    }
    void enterEvent(QEnterEvent*) override { refresh(); }
    void leaveEvent(QEvent*) override { refresh(); }
    void mousePressEvent(QMouseEvent* e) override { e->accept(); }
    // Selects on a release inside the tab, so a press dragged off it does nothing. The tab already
    // selected reports as well.
    void mouseReleaseEvent(QMouseEvent* e) override {
        const TabStripRecord& r = strip_->record_;
        if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()) && r.on_select)
            r.on_select(index_);
    }
    void paintEvent(QPaintEvent*) override {
        const bool selected = index_ == strip_->record_.selected;
        if (!selected && !underMouse())
            return;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        const QRectF box(rect());
        // Only the top corners are round, with radius 8: each 16 px box gives a quarter arc drawn
        // clockwise, from 180 to 90 degrees on the left and from 90 to 0 on the right. The square
        // bottom stands on the border row.
        path.moveTo(box.bottomLeft());
        path.lineTo(box.left(), 8);
        path.arcTo(QRectF(box.left(), 0, 16, 16), 180, -90);
        path.lineTo(box.right() - 8, 0);
        path.arcTo(QRectF(box.right() - 16, 0, 16, 16), 90, -90);
        path.lineTo(box.bottomRight());
        path.closeSubpath();
        p.fillPath(path, color(selected ? Role::panel : Role::hover_overlay));
    }

private:
    friend class CloseButton;
    TabStrip* strip_;
    std::size_t index_;
    fit::FitLabel* label_;
    CloseButton* close_;
};

CloseButton::CloseButton(StripTab* tab, QWidget* parent) : QWidget(parent), tab_(tab) {
    setObjectName("close");
    setCursor(Qt::PointingHandCursor);
}

void CloseButton::enterEvent(QEnterEvent*) { update(); }
void CloseButton::leaveEvent(QEvent*) { update(); }

void CloseButton::mouseReleaseEvent(QMouseEvent* e) {
    // The tab's own click must not fire: the event stops here.
    e->accept();
    const TabStripRecord& r = tab_->strip_->record_;
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()) && r.on_close)
        r.on_close(tab_->index_);
}

void CloseButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool here = underMouse();
    // Stays true while the pointer is over this button, a child of the tab. An unsaved tab shows
    // the dot until it is hovered, then the cross; a saved one shows the cross when hovered or
    // selected, and otherwise nothing.
    const bool tab_hovered = tab_->underMouse();
    if (here) {
        p.setPen(Qt::NoPen);
        p.setBrush(color(Role::pressed_overlay));
        p.drawRoundedRect(QRectF(rect()), 4, 4);
    }
    const QColor ink = color(here ? Role::text : Role::muted_text);
    if (unsaved && !tab_hovered) {
        p.setPen(Qt::NoPen);
        p.setBrush(color(Role::muted_text));
        // Centred in the 22 px button: 7 + 8 + 7.
        p.drawEllipse(QRectF(7, 7, 8, 8));
    }
    if (tab_hovered || (selected && !unsaved))
        kit::paint_icon(p, QRectF(rect()), kit::Icon::X, 14, ink);
}

TabStrip::TabStrip(QWidget* parent) : QWidget(parent) {
    setFixedHeight(kHeight);
    setMinimumWidth(0);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFocusPolicy(Qt::TabFocus);
    kit::show_focus_ring(this);
    kit::set_accessible(this, QAccessible::PageTabList, QString());
    handle_index_keys(
        this, [this](const QKeyEvent* key) { return strip_step(key, record_); },
        [this](std::size_t index) { record_.on_select(index); });
    // The labels hold the theme's colour of the moment: given again at a switch.
    connect(&kit::AppFlags::instance(), &kit::AppFlags::theme_changed, this, [this] {
        for (StripTab* tab : tabs_) tab->refresh();
    });
}

void TabStrip::set(TabStripRecord record) {
    record_ = std::move(record);
    setObjectName(kit::qt(record_.id));
    // The count is matched first because refresh() indexes record_.tabs; lay_out() comes after the
    // refreshes because it measures the labels.
    kit::resize_views(tabs_, record_.tabs.size(), [this](std::size_t i) { return new StripTab(this, i); });
    for (StripTab* tab : tabs_)
        tab->refresh();
    lay_out();
    update();
}

// Sums the natural widths, not the shrunk ones, so the hint does not follow the strip's current
// size.
QSize TabStrip::sizeHint() const {
    int w = 2 * kPad;
    for (const StripTab* tab : tabs_)
        w += tab->natural_width() + kGap;
    return {w, kHeight};
}

void TabStrip::lay_out() {
    // Tabs shrink in proportion to their natural widths, none below 64 px; past that the strip
    // clips them.
    std::vector<double> widths;
    double total = 0;
    for (const StripTab* tab : tabs_) {
        widths.push_back(tab->natural_width());
        total += widths.back();
    }
    const double room = width() - 2.0 * kPad - kGap * std::max<double>(0, static_cast<double>(tabs_.size()) - 1);
    // A tab stopped at 64 gives up less than its share, so later passes take the rest from wider
    // tabs. With 80 and 160 in a room of 180 the excess is 60: the first pass gives 60, raised to
    // 64, and 120, in total 184; the second takes the last 4 from the wide tab and ends at 64 and
    // 116.
    for (int pass = 0; pass < 4 && total > room + 0.5; ++pass) {
        double shrinkable = 0;
        for (double w : widths)
            if (w > kMinTab)
                shrinkable += w;
        // No tab is above the minimum, so another pass could take nothing.
        if (shrinkable <= 0)
            break;
        const double excess = total - room;
        total = 0;
        for (double& w : widths) {
            if (w > kMinTab)
                w = std::max<double>(kMinTab, w - excess * w / shrinkable);
            total += w;
        }
    }
    double x = kPad;
    for (std::size_t i = 0; i < tabs_.size(); ++i) {
        const int w = static_cast<int>(std::floor(widths[i]));
        // The top is 36 - 1 - 30 = 5, so a tab ends right above the border row that paintEvent
        // draws.
        tabs_[i]->setGeometry(static_cast<int>(x), kHeight - 1 - kTabHeight, w, kTabHeight);
        x += w + kGap;
    }
}

void TabStrip::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), color(Role::chrome));
    p.fillRect(QRect(0, height() - 1, width(), 1), color(Role::border));
}

}  // namespace ui::components::tabs
