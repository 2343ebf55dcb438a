#pragma once

#include <functional>
#include <optional>
#include <string>

class QWidget;

namespace ui::kit {

// Makes the view a widget shows while hovered: a new top-level widget each time, or null for no
// tooltip now.
using TipBuilder = std::function<QWidget*()>;

// The widget's tooltip: asked for on the framework's tooltip event, shown beside the pointer, never
// taking the pointer itself, gone on leave, press or hide. A null builder removes it.
void set_tip(QWidget* widget, TipBuilder builder);
bool has_tip(const QWidget* widget);

// The kit's plain tooltip: one text and, when given, a key binding after it.
QWidget* plain_tip(std::string text, std::optional<std::string> binding = std::nullopt);

// The tooltip showing now, if any.
QWidget* showing_tip();
void hide_tip();

}  // namespace ui::kit
