#include "ui/kit/app_menus.h"

#include <QObject>
#include <QPointer>

#include <utility>

namespace ui::kit {
namespace {
std::vector<AppMenu>& menus_slot() {
    static std::vector<AppMenu> menus;
    return menus;
}

struct Follower {
    QPointer<QObject> owner;
    std::function<void()> changed;
};

std::vector<Follower>& followers() {
    static std::vector<Follower> list;
    return list;
}
}  // namespace

void set_app_menus(std::vector<AppMenu> menus) {
    menus_slot() = std::move(menus);
    std::erase_if(followers(), [](const Follower& f) { return f.owner.isNull(); });
    // A follower may add others or go away while it is told: each is called from a copy, and only
    // while its owner still lives.
    const std::vector<Follower> now = followers();
    for (const Follower& f : now)
        if (f.owner)
            f.changed();
}

const std::vector<AppMenu>& app_menus() { return menus_slot(); }

void on_app_menus_change(QObject* owner, std::function<void()> changed) {
    followers().push_back({owner, std::move(changed)});
}

}  // namespace ui::kit
