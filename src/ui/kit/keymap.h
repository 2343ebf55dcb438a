#pragma once

#include <QKeySequence>

#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ui/kit/action.h"

class QWidget;

namespace ui::kit {

// One key stroke: "ctrl-", "alt-", "shift-" (and "secondary-" for Ctrl, "cmd-" for the Super key)
// each followed by a hyphen, in any order, then one key name.
struct Keystroke {
    bool ctrl = false, alt = false, shift = false, meta = false;
    std::string key;  // "s", "1", ",", "\\", "backspace", "space", "left", "enter", ...
    bool operator==(const Keystroke&) const = default;
};

std::expected<Keystroke, std::string> parse_keystroke(std::string_view text);
// The stroke in the framework's own form.
QKeySequence to_key_sequence(const Keystroke& stroke);
// "Ctrl+Shift+S", "Alt+→", "Win+K", "Esc": how a binding text reads in a tooltip or menu.
std::string format_keystroke(std::string_view text);

struct KeyBinding {
    std::string text;  // the stroke as written
    Keystroke stroke;
    Action action;
    std::string context;  // empty: everywhere in the application
};

// A binding, or why its stroke or context does not read.
std::expected<KeyBinding, std::string> key_binding(std::string_view text, Action action, std::string_view context);

// Marks a widget as the area of a key context; its bindings apply while the focus is inside it.
void set_key_context(QWidget* widget, std::string_view context);
std::string key_context(const QWidget* widget);

// Adds bindings to the application's key map: each stroke becomes a shortcut on every widget of
// its context, now or later, or application-wide without a context; it sends its action from the
// focus.
void install_key_map(std::vector<KeyBinding> bindings);

// The stroke text of the first binding for the action that applies at the widget.
std::optional<std::string> binding_text_for(const Action& action, const QWidget* widget);
// The first binding's stroke for the action, in whatever context it applies.
std::optional<QKeySequence> key_sequence_for(const Action& action);

}  // namespace ui::kit
