#pragma once

#include <QWidget>

#include <memory>


namespace ui::gallery {

// One window with every kit component in its states, in the theme showing now; the owner state
// lives in the window, so choices, drags and typing work as in the program.
std::unique_ptr<QWidget> make_showcase();
// A frameless window with the full title bar, a sticky toast and a timed one's card, a running
// tour, sections, a checklist and an empty state.
std::unique_ptr<QWidget> make_chrome_showcase();

}  // namespace ui::gallery
