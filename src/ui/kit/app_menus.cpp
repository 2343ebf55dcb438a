#include "ui/kit/app_menus.h"

namespace ui::kit {
namespace {
std::vector<AppMenu>& menus_slot() {
    static std::vector<AppMenu> menus;
    return menus;
}
}  // namespace

void set_app_menus(std::vector<AppMenu> menus) { menus_slot() = std::move(menus); }
const std::vector<AppMenu>& app_menus() { return menus_slot(); }

}  // namespace ui::kit
