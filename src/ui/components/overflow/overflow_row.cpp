/*
 * Lays out a row of widgets and folds those that do not fit behind a More button, which opens a
 * menu of their entries or a panel of the caller's. set adopts the items, measures them and
 * prepares the popover; refold works out the room, lets fold_items choose and hands over to
 * lay_out, which places or hides the widgets. A layout request measures the items again and
 * refolds. Items, widths and fold flags share one index, so widths_ must match the items before
 * refold runs.
 */
#include "ui/components/overflow/overflow_row.h"

#include <QEvent>
#include <QHBoxLayout>

#include <algorithm>
#include <cmath>

#include "l10n/catalogue.h"
#include "ui/kit/popover.h"
#include "ui/kit/type_scale.h"
#include "ui/widgets/icon_button.h"
#include "ui/kit/layouts.h"

namespace ui::components::overflow {
namespace {

// A missing width counts as 0 but still takes a gap. Widths 100, 80 and 60 with gap 8 make 240 +
// 16 = 256; once an item is folded, the More button and its gap are added to what is left.
float total_width(const std::vector<std::optional<float>>& widths, const std::vector<bool>& folded, float gap) {
    float sum = 0;
    int shown = 0;
    bool any_folded = false;
    for (std::size_t i = 0; i < widths.size(); ++i) {
        if (folded[i]) {
            any_folded = true;
            continue;
        }
        sum += widths[i].value_or(0);
        ++shown;
    }
    if (shown > 0)
        sum += gap * float(shown - 1);
    if (any_folded)
        sum += gap + kMoreButton;
    return sum;
}

// What an item asks for, within the bounds it was given.
float measured_width(const QWidget* w) {
    return float(std::clamp(w->sizeHint().width(), w->minimumWidth(), w->maximumWidth()));
}

}  // namespace

// Folds one item at a time from the chosen end until the row fits. Items that cannot fold are
// passed over, and overflows reports that the rest is still too wide. Without a known room nothing
// folds. foldable needs an entry for each width.
Fold fold_items(const std::vector<std::optional<float>>& widths, const std::vector<bool>& foldable,
                std::optional<float> available, float gap, bool from_last) {
    Fold out{std::vector<bool>(widths.size(), false), false};
    if (!available)
        return out;
    const std::size_t n = widths.size();
    for (std::size_t k = 0; k < n; ++k) {
        const std::size_t i = from_last ? n - 1 - k : k;
        // Summed anew each turn, as the first fold also brings in the More button. With a total of
        // 256, room for 255.6 folds nothing, while 250 folds an item and tests again.
        if (total_width(widths, out.folded, gap) <= *available + 0.5f)
            break;
        if (foldable[i])
            out.folded[i] = true;
    }
    out.overflows = total_width(widths, out.folded, gap) > *available + 0.5f;
    return out;
}

OverflowRow::OverflowRow(QWidget* parent) : QWidget(parent) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    more_ = new widgets::IconButton(this);
    more_->hide();
    // Held by pointer so that its address stays put: attach stores it in the popover's callback.
    trigger_ = std::make_unique<menu::Trigger>(more_);
}

OverflowRow::~OverflowRow() = default;

void OverflowRow::set(OverflowRecord record) {
    // Runs before record_ is replaced, while the old items can still be compared; widgets found in
    // both records are kept.
    for (const auto& old : record_.items)
        if (std::none_of(record.items.begin(), record.items.end(), [&](const auto& n) { return n.element == old.element; }))
            kit::retire(old.element);
    record_ = std::move(record);
    setObjectName(kit::qt(record_.id + "-group"));
    // setParent hides a widget; lay_out shows it again unless its item is folded.
    for (const auto& item : record_.items)
        if (item.element && item.element->parentWidget() != this)
            item.element->setParent(this);
    widths_.resize(record_.items.size());
    widgets::IconButtonRecord more;
    more.icon = kit::Icon::MoreHorizontal;
    more.id = record_.id + "-more-button";
    more.tip = tooltip::TipContent{std::string(l10n::text(l10n::ComponentsText::More)), {}, {}, {}};
    more_->set(std::move(more));
    // The popover's name carries the id, so a set under the same id keeps it. That works because
    // the content function reads record_ and fold_ when it runs, not when it is stored.
    if (!popover_ || popover_->objectName() != kit::qt(record_.id + "-more")) {
        delete popover_.data();
        popover_ = new kit::Popover(more_, record_.id + "-more");
        popover_->set_content([this](kit::Popover& pop) -> QWidget* {
            if (record_.more_panel) {
                auto* panel = new QWidget;
                panel->setObjectName(kit::qt(record_.id + "-more-panel"));
                auto* row = new QHBoxLayout(panel);
                row->setContentsMargins(8, 8, 8, 8);
                row->setSpacing(8);
                if (QWidget* built = record_.more_panel())
                    row->addWidget(built);
                const QWidget* win = window();
                panel->setMaximumWidth(std::min(win->width() - 32, 560));
                return panel;
            }
            std::vector<menu::MenuEntry> entries;
            for (std::size_t i = 0; i < record_.items.size(); ++i) {
                if (!fold_.folded[i] || !record_.items[i].entry)
                    continue;
                // A copy, so the closing step wraps the callback for this menu alone and does not
                // pile up in record_ with each opening.
                menu::MenuEntry entry = *record_.items[i].entry;
                if (auto* item = std::get_if<menu::MenuItem>(&entry))
                    item->on_select = [&pop, chosen = item->on_select] {
                        if (chosen)
                            chosen();
                        pop.close_popover();
                    };
                entries.push_back(std::move(entry));
            }
            auto* m = new menu::Menu;
            m->set(std::move(entries));
            return m;
        });
        trigger_->attach(*popover_);
    }
    for (std::size_t i = 0; i < record_.items.size(); ++i)
        if (QWidget* e = record_.items[i].element)
            widths_[i] = measured_width(e);
    updateGeometry();
    refold();
}

bool OverflowRow::event(QEvent* e) {
    // An item that changes its size asks its parent to lay out again: measure anew.
    if (e->type() == QEvent::LayoutRequest) {
        for (std::size_t i = 0; i < record_.items.size(); ++i)
            if (QWidget* w = record_.items[i].element) {
                const float measured = measured_width(w);
                if (!widths_[i] || std::abs(*widths_[i] - measured) > 0.5f)
                    widths_[i] = measured;
            }
        refold();
    }
    return QWidget::event(e);
}

QSize OverflowRow::sizeHint() const {
    int w = 0, h = 0;
    for (std::size_t i = 0; i < record_.items.size(); ++i) {
        if (QWidget* e = record_.items[i].element) {
            // Folded items count too: the hint is the width at which nothing needs folding, so the
            // row can ask for its full room again.
            w += int(measured_width(e)) + (i ? int(record_.gap) : 0);
            h = std::max(h, e->sizeHint().height());
        }
    }
    return {w, std::max(h, int(kMoreButton))};
}

void OverflowRow::refold() {
    float room = float(width());
    if (record_.limit) {
        const QWidget* win = window();
        // limit is an x position in the window, so the row's own left edge comes off: limit 800, a
        // row at 120 and 40 reserved leave 640.
        room = *record_.limit - float(mapTo(win, QPoint(0, 0)).x());
    }
    room -= record_.reserved;
    if (!available_ || std::abs(*available_ - room) > 0.5f)
        available_ = room;
    std::vector<bool> foldable;
    // With a panel each item may fold; otherwise one without a menu entry stays in the row, as the
    // menu could not offer it.
    for (const auto& item : record_.items)
        foldable.push_back(record_.more_panel != nullptr || item.entry.has_value());
    // A row aligned to its start, or one with a panel, folds from the last item; others fold from
    // the first.
    fold_ = fold_items(widths_, foldable, available_, record_.gap, record_.align_start || record_.more_panel);
    lay_out();
}

void OverflowRow::lay_out() {
    const auto& items = record_.items;
    const int gap = int(std::round(record_.gap));
    bool any_folded = false, menu_has_entry = false;
    std::vector<int> shown;
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (fold_.folded[i]) {
            any_folded = true;
            menu_has_entry = menu_has_entry || items[i].entry.has_value();
            // Kept at the corner, hidden, so its width stays measured.
            if (items[i].element) {
                items[i].element->hide();
                items[i].element->move(0, 0);
            }
        } else {
            shown.push_back(int(i));
        }
    }
    const bool show_more = any_folded && (record_.more_panel || menu_has_entry);
    std::vector<int> widths;
    int total = 0;
    for (int i : shown) {
        widths.push_back(int(std::round(widths_[i].value_or(0))));
        total += widths.back();
    }
    total += gap * std::max(0, int(shown.size()) - 1);
    if (show_more)
        total += gap + int(kMoreButton);
    // An overflowing row squeezes its shown items alike.
    const int room = width();
    if (fold_.overflows && total > room && !widths.empty()) {
        const int excess = total - room;
        // Rounded up so that the cut covers the excess: 31 px over three items takes 11 from each,
        // 33 in all.
        const int each = (excess + int(widths.size()) - 1) / int(widths.size());
        for (int& w : widths)
            w = std::max(0, w - each);
        // With total set to the room, an end-aligned row starts at 0 instead of left of its own
        // edge.
        total = room;
    }
    int x = record_.align_start ? 0 : room - total;
    for (std::size_t k = 0; k < shown.size(); ++k) {
        QWidget* e = items[shown[k]].element;
        if (!e)
            continue;
        const int h = std::min(height(), e->sizeHint().height());
        e->setGeometry(x, (height() - h) / 2, widths[k], h);
        e->show();
        x += widths[k] + gap;
    }
    more_->setVisible(show_more);
    if (show_more)
        more_->move(x, (height() - more_->height()) / 2);
}

}  // namespace ui::components::overflow
