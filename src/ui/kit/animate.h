#pragma once

#include <chrono>
#include <string_view>

class QWidget;

namespace ui::kit {

// The eased progress (0..1, the standard easing) of the widget's animation named key, for its
// paintEvent. A call with a new key starts again from 0; calls with the same key, as every repaint
// makes, read the running one. While it runs the widget is repainted each frame. Under reduced
// motion the reduced duration applies (0: the end at once).
float animate(QWidget* widget, std::string_view key, std::chrono::milliseconds duration,
              std::chrono::milliseconds reduced = std::chrono::milliseconds(0));

}  // namespace ui::kit
