#pragma once

#include <string>
#include <variant>
#include <vector>

#include "ui/kit/action.h"

namespace ui::kit {

// The application menus as the shell registers them, for the menu strip to show: plain values,
// copied by whoever reads them.
struct AppMenuItem;

struct AppMenuSeparator {};
struct AppMenuSystem {};  // a platform-provided menu (services and the like): not shown in-window
struct AppMenuAction {
    std::string label;
    Action action;
    bool checked = false;
    bool disabled = false;
};
struct AppSubmenu {
    std::string name;
    std::vector<AppMenuItem> items;
};
struct AppMenuItem {
    std::variant<AppMenuSeparator, AppSubmenu, AppMenuSystem, AppMenuAction> item;
};
struct AppMenu {
    std::string name;
    std::vector<AppMenuItem> items;
};

void set_app_menus(std::vector<AppMenu> menus);
const std::vector<AppMenu>& app_menus();

}  // namespace ui::kit
