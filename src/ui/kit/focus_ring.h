#pragma once

class QWidget;

namespace ui::kit {

// Marks a widget whose keyboard focus shows the ring: 2 px in the palette's focus_ring colour,
// then 4 px in focus_ring_outer, drawn outside the widget by one mouse-transparent overlay of its
// window, so the ring never changes a layout. Only focus reached by Tab, Backtab or a shortcut
// shows it.
void show_focus_ring(QWidget* widget);

// The widget whose ring is showing now, if any.
QWidget* ringed_widget();

}  // namespace ui::kit
