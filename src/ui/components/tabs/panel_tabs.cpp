/*
 * Shows a row of tabs and folds those that do not fit into a menu. set() stores the record and
 * matches the child tabs to it, then refold() estimates label widths, lets fold_tabs() choose the
 * visible tabs and has lay_out() place them; a resize enters the same path at refold(). The child
 * tabs read the row's record_, so it is replaced before they are refreshed. A press, a key or a
 * menu item only calls on_select: the selection moves when the owner calls set() again.
 */
#include "ui/components/tabs/panel_tabs.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <cmath>

#include "l10n/catalogue.h"
#include "ui/components/menu/menu.h"
#include "ui/components/tabs/index_navigation.h"
#include "ui/components/tooltip/tip.h"
#include "ui/fit/fit_label.h"
#include "ui/kit/accessibility.h"
#include "ui/kit/focus_ring.h"
#include "ui/kit/icons.h"
#include "ui/kit/popover.h"
#include "ui/kit/theme.h"
#include "ui/kit/views.h"
#include "ui/kit/type_scale.h"
#include "ui/kit/flags.h"
#include "ui/palette/palette.h"

namespace ui::components::tabs {
namespace {

using palette::Role;

// fold_tabs() and lay_out() share this gap; with two values a row judged to fit would be laid out
// too wide.
constexpr float kGap = 4;  // the gap the row draws
constexpr int kPadX = 12, kPadTop = 8, kTabHeight = 36;

const palette::BrandPalette& colors() { return palette::theme_variant_style(kit::current_theme().dark); }
QColor color(Role r) { return kit::qcolor(colors()[r]); }

std::string more_text() { return std::string(l10n::text(l10n::ComponentsText::More)); }

float total_of(const std::vector<float>& estimates, const std::vector<bool>& visible) {
    float sum = 0;
    int count = 0;
    for (std::size_t i = 0; i < estimates.size(); ++i)
        if (visible[i]) {
            sum += estimates[i];
            ++count;
        }
    return sum + kGap * static_cast<float>(std::max(0, count - 1));
}

// Without on_select no key gives an index, so the keys travel on and the choose callback can call
// on_select unchecked. The count includes folded tabs, so an arrow can reach a tab that is in the
// menu.
std::optional<std::size_t> row_step(const QKeyEvent* key, const PanelTabsRecord& r) {
    if (!r.on_select)
        return std::nullopt;
    return navigate_index(navigation_key(key), r.selected, r.tabs.size());
}

}  // namespace

float panel_tab_estimate(const std::string& label) { return kit::label_width(label, 13, 500, 10); }

std::vector<bool> fold_tabs(const std::vector<float>& estimates, std::optional<float> room, std::size_t selected,
                            float more_estimate) {
    const std::size_t n = estimates.size();
    std::vector<bool> visible(n, true);
    // Without a measured room nothing folds. The whole row is tried first without "More", since
    // only a row that folds needs space for it.
    if (!room || total_of(estimates, visible) <= *room + 0.5f)
        return visible;
    const float reserve = more_estimate + 18 + kGap;
    std::fill(visible.begin(), visible.end(), false);
    // Tabs are taken from the left until one does not fit. Stopping there keeps the order: a
    // narrower tab further on is not pulled ahead of a folded one.
    for (std::size_t i = 0; i < n; ++i) {
        visible[i] = true;
        if (total_of(estimates, visible) + reserve > *room + 0.5f) {
            visible[i] = false;
            break;
        }
    }
    // The selected tab goes back in and others drop out from the right until the row fits. Three
    // tabs of 60 in 186 with a reserve of 62: the loop above keeps 0 and 1 (124 + 62 = 186). If 2
    // is selected, the need is 188 + 62 = 250, so 1 goes and 0 and 2 stay. A selected tab too wide
    // on its own is left as the only one.
    if (selected < n && !visible[selected]) {
        visible[selected] = true;
        for (std::size_t i = n; i-- > 0 && total_of(estimates, visible) + reserve > *room + 0.5f;)
            if (i != selected)
                visible[i] = false;
    }
    return visible;
}

// Where every tab's label is drawn: the 18 px line centred on the tab, so labels with and
// without a tooltip and "More" share one baseline.
namespace {
QRect label_line(const QWidget* tab, int left, int right) {
    return QRect(left, (tab->height() - 18) / 2, std::max(0, tab->width() - left - right), 18);
}
}  // namespace

class PanelTab : public QWidget {
public:
    PanelTab(PanelTabs* row, std::size_t index) : QWidget(row), row_(row), index_(index) {
        setObjectName(QString::number(index));
        setCursor(Qt::PointingHandCursor);
        fit_ = new fit::FitLabel(0, "label", this);
        // Presses must reach the tab, not the label lying over it.
        fit_->setAttribute(Qt::WA_TransparentForMouseEvents);
    }

    // index_ must lie within record_.tabs, so set() matches the number of tabs before calling
    // this. Hover comes here too, because the label is handed a fixed colour and cannot follow the
    // pointer itself.
    void refresh() {
        const PanelTabsRecord& r = row_->record_;
        const std::string& label = r.tabs[index_];
        const bool selected = index_ == r.selected;
        tip_ = index_ < r.tips.size() ? r.tips[index_] : std::nullopt;
        kit::set_accessible(this, QAccessible::PageTab, kit::qt(label));
        kit::set_accessible_selected(this, selected);
        tooltip::install_tip(this, tip_ ? std::optional(tooltip::TipContent{label, tip_}) : std::nullopt);
        // A tab with a tip hides the label and paints elided text in paintEvent, so only one of
        // the two draws.
        fit_->setVisible(!tip_);
        fit_->set({label, std::nullopt, kit::TypeScale::body_medium(), ink()});
        update();
    }

    bool has_tip() const { return tip_.has_value(); }

protected:
    void resizeEvent(QResizeEvent*) override { fit_->setGeometry(label_line(this, 4, 4)); }
    void enterEvent(QEnterEvent*) override { refresh(); }
    void leaveEvent(QEvent*) override { refresh(); }
    void mousePressEvent(QMouseEvent* e) override {
        e->accept();
        const PanelTabsRecord& r = row_->record_;
        if (e->button() == Qt::LeftButton && r.on_select)
            r.on_select(index_);
    }
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        const bool selected = index_ == row_->record_.selected;
        if (selected)
            p.fillRect(QRect(0, height() - 2, width(), 2), color(Role::text));
        if (tip_) {
            const QFont font = kit::TypeScale::body_medium().font();
            p.setFont(font);
            p.setPen(ink());
            const QRect box = label_line(this, 4, 4);
            p.drawText(box, Qt::AlignCenter,
                       QFontMetrics(font).elidedText(kit::qt(row_->record_.tabs[index_]), Qt::ElideRight, box.width()));
        }
    }

private:
    QColor ink() const { return color(index_ == row_->record_.selected || underMouse() ? Role::text : Role::muted_text); }
    PanelTabs* row_;
    std::size_t index_;
    fit::FitLabel* fit_;
    std::optional<std::string> tip_;
};

namespace {

class MoreTab : public QWidget {
public:
    explicit MoreTab(QWidget* parent) : QWidget(parent) {
        setObjectName("more");
        setCursor(Qt::PointingHandCursor);
        setFixedHeight(kTabHeight);
    }
    // Margin 4, text, gap 4, chevron 14, margin 4: a text of 30 px gives 56. paintEvent places its
    // parts by the same numbers, so change both together.
    int natural_width() const {
        return 4 + static_cast<int>(std::ceil(QFontMetricsF(kit::TypeScale::body_medium().font()).horizontalAdvance(kit::qt(more_text())))) + 4 + 14 + 4;
    }
    // Has to run before refold(), as lay_out() reads the width fixed here. The text is fetched
    // anew, so a changed language shows after the next set().
    void refresh() {
        kit::set_accessible(this, QAccessible::PageTab, kit::qt(more_text()));
        setFixedWidth(natural_width());
        update();
    }

protected:
    void enterEvent(QEnterEvent*) override { update(); }
    void leaveEvent(QEvent*) override { update(); }
    void mousePressEvent(QMouseEvent* e) override { e->accept(); }
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QColor ink = color(underMouse() ? Role::text : Role::muted_text);
        const QFont font = kit::TypeScale::body_medium().font();
        p.setFont(font);
        p.setPen(ink);
        p.drawText(label_line(this, 4, 4 + 14 + 4), Qt::AlignVCenter | Qt::AlignLeft, kit::qt(more_text()));
        kit::paint_icon(p, QRectF(width() - 4 - 14, 0, 14, height()), kit::Icon::ChevronDown, 14, ink);
    }
};

}  // namespace

PanelTabs::PanelTabs(QWidget* parent) : QWidget(parent) {
    setFixedHeight(kPadTop + kTabHeight + 1);
    setMinimumWidth(0);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFocusPolicy(Qt::TabFocus);
    kit::show_focus_ring(this);
    kit::set_accessible(this, QAccessible::PageTabList, QString());
    more_ = new MoreTab(this);
    more_->hide();
    trigger_ = std::make_unique<menu::Trigger>(more_);
    handle_index_keys(
        this, [this](const QKeyEvent* key) { return row_step(key, record_); },
        [this](std::size_t index) { record_.on_select(index); });
    // The labels hold the theme's colour of the moment: given again at a switch.
    connect(&kit::AppFlags::instance(), &kit::AppFlags::theme_changed, this, [this] {
        for (PanelTab* tab : tabs_) tab->refresh();
    });
}

// Defined here because the header only declares menu::Trigger, and the unique_ptr needs the full
// type to destroy it.
PanelTabs::~PanelTabs() = default;

void PanelTabs::set(PanelTabsRecord record) {
    record_ = std::move(record);
    setObjectName(kit::qt(record_.id));
    // The popover carries the record's id in its name: it is kept while the id stays the same and
    // rebuilt when it changes. A new one must be attached to the trigger again.
    if (!popover_ || popover_->objectName() != kit::qt(record_.id + "-more")) {
        delete popover_;
        popover_ = new kit::Popover(more_, record_.id + "-more");
        // Reads record_ and visible_ when it runs, so it lists the tabs folded at that moment. i
        // counts in the full list, which is what on_select expects.
        popover_->set_content([this](kit::Popover& pop) {
            std::vector<menu::MenuEntry> items;
            for (std::size_t i = 0; i < record_.tabs.size(); ++i)
                if (!visible_[i])
                    items.push_back(menu::MenuItem{.id = record_.id + "-more: " + std::to_string(i),
                                                   .label = record_.tabs[i],
                                                   .on_select = [this, &pop, i] {
                                                       pop.close_popover();
                                                       if (record_.on_select)
                                                           record_.on_select(i);
                                                   }});
            auto* m = new menu::Menu;
            m->set(std::move(items));
            return m;
        });
        trigger_->attach(*popover_);
    }
    kit::resize_views(tabs_, record_.tabs.size(), [this](std::size_t i) { return new PanelTab(this, i); });
    for (PanelTab* tab : tabs_)
        tab->refresh();
    static_cast<MoreTab*>(more_)->refresh();
    refold();
}

void PanelTabs::resizeEvent(QResizeEvent*) {
    // A 200 px row measures 200 - 24 = 176. room_ stays empty until the first resize event.
    const float measured = static_cast<float>(width() - 2 * kPadX);
    if (!room_ || std::abs(*room_ - measured) > 0.5f)
        room_ = measured;
    refold();
}

void PanelTabs::refold() {
    std::vector<float> estimates;
    for (const std::string& label : record_.tabs)
        estimates.push_back(panel_tab_estimate(label));
    visible_ = fold_tabs(estimates, room_, record_.selected, panel_tab_estimate(more_text()));
    lay_out();
    update();
}

void PanelTabs::lay_out() {
    // Visible tabs start at their estimates and shrink together, none below 40 px.
    std::vector<double> widths;
    double total = 0;
    int shown = 0;
    for (std::size_t i = 0; i < tabs_.size(); ++i)
        if (visible_[i]) {
            widths.push_back(panel_tab_estimate(record_.tabs[i]));
            total += widths.back();
            ++shown;
        }
    const bool folded = shown < static_cast<int>(tabs_.size());
    const double more_width = folded ? more_->width() + kGap : 0;
    const double room = width() - 2.0 * kPadX - more_width - kGap * std::max(0, shown - 1);
    // Needed even after folding, because a selected tab stays when it is too wide. One of 120 px
    // in a room of 90 has 80 px above 40, so the cut is 30 and it ends at 90; in a room of 20 the
    // cut stops at 80 and leaves 40.
    if (total > room && total > 0) {
        double shrinkable = 0;
        for (double w : widths)
            shrinkable += w - 40;
        const double cut = std::min(total - room, shrinkable);
        for (double& w : widths)
            w -= shrinkable > 0 ? cut * (w - 40) / shrinkable : 0;
    }
    double x = kPadX;
    std::size_t k = 0;
    for (std::size_t i = 0; i < tabs_.size(); ++i) {
        tabs_[i]->setVisible(visible_[i]);
        if (!visible_[i])
            continue;
        // widths holds the shown tabs only, so k advances apart from i. Rounding down keeps x on
        // whole pixels.
        const int w = static_cast<int>(std::floor(widths[k++]));
        tabs_[i]->setGeometry(static_cast<int>(x), kPadTop, w, kTabHeight);
        x += w + kGap;
    }
    more_->setVisible(folded);
    if (folded)
        more_->move(static_cast<int>(x), kPadTop);
}

void PanelTabs::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), color(Role::panel));
    // This is row 44; the tabs cover rows 8 to 43, so the selected tab's underline sits right
    // above the border.
    p.fillRect(QRect(0, height() - 1, width(), 1), color(Role::border));
}

}  // namespace ui::components::tabs
