#pragma once

#include <QRect>
#include <QSize>

#include <optional>
#include <span>

#include "shell/prefs/settings.h"

class QLabel;
class QWidget;

namespace shell::run {

// The first main window's size when nothing was saved: 1440 by 900, cut to the area and centred.
QRect default_window_geometry(const QRect& available);

// Where the saved placement opens, given the available areas of the screens (the primary first):
// on the screen it overlaps most, cut to that screen's available area and moved fully onto it. A
// placement that overlaps no screen, or none saved, gives the centred default on the primary.
QRect place_saved_window(const std::optional<prefs::WindowState>& saved, std::span<const QRect> screens);

// The main window's least size, 1100 by 700, cut to the screen's available area: a window that
// cannot shrink to the screen hides its own title bar and controls.
QSize minimum_window_size(const QRect& available);
// A first window on a screen smaller than the default size opens maximised; a saved placement
// keeps its own choice.
bool opens_maximized(const std::optional<prefs::WindowState>& saved, const QRect& available);

// The placement to write at quit: the window's own, except that a saved placement the window
// opened cut down to a smaller screen stays as saved while the window keeps the size and the
// maximised state it opened with, so that a run on a small screen does not shrink the big one.
prefs::WindowState placement_to_keep(const std::optional<prefs::WindowState>& saved, const QRect& opened,
                                     bool opened_maximized, const prefs::WindowState& now);

// place_saved_window over the screens the platform reports.
QRect saved_window_geometry(const std::optional<prefs::WindowState>& saved);

// The program's icon (drawn from its SVG) on the window and the application, and the desktop-file
// name and application name (the class of X11's WM_CLASS) set to the program's identifier, so the
// desktop matches the window to its entry. Call it before the window is first shown.
void set_window_identity(QWidget* window);

// Keeps the label's text in the current theme's foreground colour, checked whenever it paints,
// so a theme switch never leaves it in the old theme's colour.
void follow_theme_text(QLabel* label);

}  // namespace shell::run
