#pragma once

#include <QWidget>

#include <memory>


namespace ui::gallery {

// One window with every kit component in its states, in the theme showing now; the owner state
// lives in the window, so choices, drags and typing work as in the program.
std::unique_ptr<QWidget> make_showcase();

}  // namespace ui::gallery
