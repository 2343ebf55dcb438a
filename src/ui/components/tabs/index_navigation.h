#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string_view>

class QKeyEvent;
class QWidget;

namespace ui::components::tabs {

// The arrow, Home and End rule of the tab strip, the panel tabs and the segmented control: the
// new index when the key changes it, no wrap-around.
std::optional<std::size_t> navigate_index(std::string_view key, std::size_t current, std::size_t count);

// "left", "right", "up", "down", "home", "end", or empty for any other key.
std::string_view navigation_key(const QKeyEvent* key);

// Makes the widget act on the keys for which step gives a new index: it keeps them from the key
// bindings and hands the index to choose. Every other key travels on.
void handle_index_keys(QWidget* widget, std::function<std::optional<std::size_t>(const QKeyEvent*)> step,
                       std::function<void(std::size_t)> choose);

}  // namespace ui::components::tabs
