#pragma once

class QLayout;
class QWidget;

namespace ui::kit {

// Takes every item out of the layout, inner layouts' items too, and deletes them; a widget is
// hidden at once and deleted once control is back in the event loop, so a control may clear the
// row it sits in from its own click.
void clear_layout(QLayout* layout);

// Takes the widget out of its window at once and deletes it once control is back in the event
// loop: a rebuild reached from the widget's own click, key or menu (or one of its children's)
// must not free it while that event is still running on it.
void retire(QWidget* widget);

}  // namespace ui::kit
