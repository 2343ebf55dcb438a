#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "ui/kit/action.h"
#include "ui/kit/app_menus.h"

namespace shell::menus {

struct MenuItem;

struct ActionItem {
    std::string label;
    ui::kit::Action action;
    bool checked = false;
    // Greyed: the screen in view cannot do it (most of them while no document is open).
    bool disabled = false;
};
struct Separator {};
struct Submenu {
    std::string title;
    std::vector<MenuItem> items;
};

struct MenuItem {
    std::variant<ActionItem, Separator, Submenu> item;
};

struct Menu {
    std::string title;
    std::vector<MenuItem> items;
};

// What the menus show besides their texts: the snap and linked settings, the appearance and,
// while an assistant session exists, whether it is on.
struct MenuState {
    bool snap = true;
    bool linked = true;
    std::uint8_t appearance = 0;
    std::optional<bool> assistant_on;
    // A document is in view; without one only what starts or opens work can be done.
    bool document_open = true;
};

// The eight menus in the current language, built afresh.
std::vector<Menu> build_app_menus(const MenuState& state, std::string_view product_name);

// The menus in the kit's form, as the title bar's menu strip shows them, each entry with the key of
// the installed key map that does the same, in the platform's text.
std::vector<ui::kit::AppMenu> kit_menus(const std::vector<Menu>& bar);

}  // namespace shell::menus
