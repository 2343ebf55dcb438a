/*
 * Routes a named action to one listener. Listeners sit in two tables, one keyed by widget and one
 * for the whole application; dispatch climbs from the starting widget through its parents and
 * turns to the application table only when none of them listens for the name. The set of
 * registered names stands apart and answers is_registered.
 */
#include "ui/kit/action.h"

#include <QApplication>
#include <QPointer>
#include <QVariant>
#include <QWidget>

#include <map>
#include <mutex>
#include <set>
#include <string>

#include "common/fatal.h"

namespace ui::kit {
namespace {

std::set<std::string, std::less<>>& names() {
    static std::set<std::string, std::less<>> registered;
    return registered;
}

// Listeners of widgets live in a side table, dropped with the widget.
std::map<const QWidget*, std::map<std::string, Listener, std::less<>>>& widget_listeners() {
    static std::map<const QWidget*, std::map<std::string, Listener, std::less<>>> table;
    return table;
}

std::map<std::string, Listener, std::less<>>& app_listeners() {
    static std::map<std::string, Listener, std::less<>> table;
    return table;
}

}  // namespace

void register_action_name(std::string_view name) {
    if (!names().emplace(name).second)
        common::fatal("an action name is registered once");
}

void register_action_names(std::initializer_list<std::string_view> list) {
    for (auto name : list)
        register_action_name(name);
}

bool is_registered(std::string_view name) { return names().contains(name); }

void listen(QWidget* widget, std::string_view name, Listener listener) {
    auto& table = widget_listeners();
    // Connected only for a widget's first listener, so one cleanup serves all its names. Without
    // it a later widget at the same address would inherit the listeners.
    if (!table.contains(widget))
        QObject::connect(widget, &QObject::destroyed, [widget] { widget_listeners().erase(widget); });
    // A second listener for the same name on the same widget replaces the first.
    table[widget][std::string(name)] = std::move(listener);
}

void listen_app(std::string_view name, Listener listener) { app_listeners()[std::string(name)] = std::move(listener); }

bool dispatch(const Action& action, QWidget* from) {
    if (!from)
        from = QApplication::focusWidget();
    // With neither a given widget nor a focused one the loop does not run and only the application
    // table is asked. parentWidget also leads from a child window to its parent, so a dialog's
    // action can reach the window behind it.
    for (QWidget* w = from; w; w = w->parentWidget()) {
        auto found = widget_listeners().find(w);
        if (found == widget_listeners().end())
            continue;
        auto listener = found->second.find(action.name);
        if (listener != found->second.end()) {
            Listener copy = listener->second;  // the listener may remove itself
            copy(action);
            return true;
        }
    }
    auto app = app_listeners().find(action.name);
    if (app == app_listeners().end())
        return false;
    Listener copy = app->second;
    copy(action);
    return true;
}

}  // namespace ui::kit
