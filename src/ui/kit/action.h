#pragma once

#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>

class QWidget;

namespace ui::kit {

// A command a control, a key or a menu entry asks for: a registered name ("tavel::Save") and, for
// the few that carry one, a data text (shell::SetAppearance's appearance). Compared by value.
struct Action {
    std::string name;
    std::string data;
    bool operator==(const Action&) const = default;
};

// Names are registered once, before the first window; registering a name twice is a broken
// invariant.
void register_action_names(std::initializer_list<std::string_view> names);
void register_action_name(std::string_view name);
bool is_registered(std::string_view name);

// Listeners answer actions by name: on a widget (for the focus inside it) or for the whole
// application.
using Listener = std::function<void(const Action&)>;
void listen(QWidget* widget, std::string_view name, Listener listener);
void listen_app(std::string_view name, Listener listener);

// Sends the action from the widget (default: the focus) up through its parents to the innermost
// listener for its name, else to the application-wide one. True when someone answered.
bool dispatch(const Action& action, QWidget* from = nullptr);

}  // namespace ui::kit
