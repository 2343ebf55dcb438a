/*
 * Keeps one set of application menus for the process, with two lists of callbacks: followers, told
 * when the menus are replaced, and entry watchers, told when an entry is chosen in their window.
 * Owners are held by guarded pointers, and entries of dead owners are swept out on later calls,
 * not at the moment the owner dies.
 */
#include "ui/kit/app_menus.h"

#include <QObject>
#include <QPointer>
#include <QWidget>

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

struct EntryWatcher {
    QPointer<QWidget> owner;
    std::function<void()> chosen;
};

std::vector<EntryWatcher>& entry_watchers() {
    static std::vector<EntryWatcher> list;
    return list;
}
}  // namespace

void set_app_menus(std::vector<AppMenu> menus) {
    // Stored before the followers are called, so they already read the new menus through
    // app_menus().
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

void on_app_menu_entry(QWidget* owner, std::function<void()> chosen) {
    std::erase_if(entry_watchers(), [](const EntryWatcher& w) { return w.owner.isNull(); });
    entry_watchers().push_back({owner, std::move(chosen)});
}

void app_menu_entry_chosen(const QWidget* window) {
    std::erase_if(entry_watchers(), [](const EntryWatcher& w) { return w.owner.isNull(); });
    const std::vector<EntryWatcher> now = entry_watchers();
    // The owner is tested again inside the loop because an earlier callback may have deleted or
    // hidden it. Watchers in other windows are passed over.
    for (const EntryWatcher& w : now)
        if (w.owner && w.owner->isVisible() && w.owner->window() == window)
            w.chosen();
}

}  // namespace ui::kit
