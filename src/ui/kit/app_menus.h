#pragma once

#include <functional>
#include <string>
#include <variant>
#include <vector>

#include "ui/kit/action.h"

class QObject;
class QWidget;

namespace ui::kit {

// The application menus as the shell registers them, for the menu strip to show: plain values,
// copied by whoever reads them.
struct AppMenuItem;

struct AppMenuSeparator {
    bool operator==(const AppMenuSeparator&) const = default;
};
// A platform-provided menu (services and the like): not shown in-window.
struct AppMenuSystem {
    bool operator==(const AppMenuSystem&) const = default;
};
struct AppMenuAction {
    bool operator==(const AppMenuAction&) const = default;

    std::string label;
    Action action;
    bool checked = false;
    // Greyed: the screen in view cannot do it now.
    bool disabled = false;
    // The key that does the same, in the platform's words ("Ctrl+S"); empty without one.
    std::string shortcut = {};
};
struct AppSubmenu {
    bool operator==(const AppSubmenu&) const = default;

    std::string name;
    std::vector<AppMenuItem> items;
};
struct AppMenuItem {
    bool operator==(const AppMenuItem&) const = default;

    std::variant<AppMenuSeparator, AppSubmenu, AppMenuSystem, AppMenuAction> item;
};
struct AppMenu {
    bool operator==(const AppMenu&) const = default;

    std::string name;
    std::vector<AppMenuItem> items;
};

void set_app_menus(std::vector<AppMenu> menus);
const std::vector<AppMenu>& app_menus();
// Calls `changed` after every set_app_menus for as long as `owner` lives: whoever shows a copy of
// the menus takes a fresh one, also when it was built before the menus were first filled.
void on_app_menus_change(QObject* owner, std::function<void()> changed);
// Calls `chosen` when an entry of the app menus is chosen in the window that shows `owner`, before
// the entry runs, while `owner` lives and is shown: what stands over the window's content (the
// first start's question) steps aside instead of being covered by what the entry opens.
void on_app_menu_entry(QWidget* owner, std::function<void()> chosen);
// Told by whoever shows the app menus, once an entry was chosen in `window` and before it runs.
void app_menu_entry_chosen(const QWidget* window);

}  // namespace ui::kit
