#include "ui/chrome/menu_strip.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QMenu>

#include "l10n/catalogue.h"
#include "ui/components/button/button.h"
#include "ui/kit/layouts.h"
#include "ui/kit/type_scale.h"
#include "ui/widgets/icon_button.h"

namespace ui::chrome {

void fill_menu(QMenu* menu, const std::vector<kit::AppMenuItem>& items, QWidget* window, QPointer<QWidget> context) {
    menu->setMaximumHeight(std::max(0, window->height() - 56));
    menu->setStyleSheet("QMenu { menu-scrollable: 1; }");
    QPointer<QWidget> owner(window);
    for (const kit::AppMenuItem& item : items) {
        if (std::holds_alternative<kit::AppMenuSeparator>(item.item)) {
            const auto actions = menu->actions();
            if (!actions.isEmpty() && !actions.back()->isSeparator())
                menu->addSeparator();
        } else if (const auto* sub = std::get_if<kit::AppSubmenu>(&item.item)) {
            auto* nested = new QMenu(kit::qt(sub->name), menu);
            fill_menu(nested, sub->items, window, context);
            menu->addMenu(nested);
        } else if (const auto* entry = std::get_if<kit::AppMenuAction>(&item.item)) {
            // After a tab the menu draws the key in its own column; the key map already acts on it.
            QAction* a = menu->addAction(kit::qt(entry->shortcut.empty() ? entry->label
                                                                         : entry->label + "\t" + entry->shortcut));
            a->setCheckable(entry->checked);
            a->setChecked(entry->checked);
            a->setEnabled(!entry->disabled);
            QObject::connect(a, &QAction::triggered, menu, [action = entry->action, context, owner] {
                if (owner)
                    kit::app_menu_entry_chosen(owner);
                QWidget* from = context ? context.data() : owner.data();
                if (from)
                    kit::dispatch(action, from);
            });
        }
    }
}

MenuStrip::MenuStrip(bool compact, QWidget* parent) : QWidget(parent), compact_(compact) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(2);
    refresh();
    // The strip may be built before the shell fills the menus, and the menus change with the
    // preferences: it always shows the current ones.
    kit::on_app_menus_change(this, [this] { refresh(); });
}

void MenuStrip::refresh() {
    menus_ = kit::app_menus();
    for (QWidget* b : buttons_)
        kit::retire(b);
    buttons_.clear();
    if (compact_) {
        auto* button = new widgets::IconButton(this);
        widgets::IconButtonRecord r;
        r.icon = kit::Icon::Menu;
        r.id = "app-menu";
        r.tooltip = std::string(l10n::text(l10n::ComponentsText::Menu));
        r.on_click = [this] { open(0); };
        button->set(std::move(r));
        buttons_.push_back(button);
    } else {
        for (std::size_t i = 0; i < menus_.size(); ++i) {
            auto* button = new components::button::Button(this);
            components::button::ButtonRecord r;
            r.id = "app-menu" + std::to_string(i);
            r.label = menus_[i].name;
            r.kind = components::button::ButtonKind::Ghost;
            r.size = components::button::ButtonSize::Small;
            r.on_click = [this, i] { open(int(i)); };
            button->set(std::move(r));
            buttons_.push_back(button);
        }
    }
    for (QWidget* b : buttons_)
        layout()->addWidget(b);
}

QMenu* MenuStrip::build_popup(int index) {
    QWidget* win = window();
    // The widget focused at opening is where the chosen action starts; with the focus nowhere in
    // the window, the strip itself, so that the view it stands in hears it before the window.
    QPointer<QWidget> context(this);
    if (QWidget* focus = QApplication::focusWidget(); focus && focus->window() == win)
        context = focus;
    auto* menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    if (compact_) {
        for (const kit::AppMenu& m : menus_) {
            auto* nested = new QMenu(kit::qt(m.name), menu);
            fill_menu(nested, m.items, win, context);
            menu->addMenu(nested);
        }
        menu->setMinimumWidth(200);
    } else if (index >= 0 && std::size_t(index) < menus_.size()) {
        fill_menu(menu, menus_[std::size_t(index)].items, win, context);
        menu->setMinimumWidth(220);
    }
    return menu;
}

void MenuStrip::open(int index) {
    // An empty popup would take the pointer and the keys without ever showing.
    if (menus_.empty())
        return;
    QMenu* menu = build_popup(index);
    const QWidget* anchor = buttons_.at(std::size_t(compact_ ? 0 : index));
    menu->popup(anchor->mapToGlobal(QPoint(0, anchor->height())));
}

}  // namespace ui::chrome
