#pragma once

class QLayout;

namespace ui::kit {

// Takes every item out of the layout, inner layouts' items too, and deletes them; a widget is
// hidden at once and deleted once control is back in the event loop, so a control may clear the
// row it sits in from its own click.
void clear_layout(QLayout* layout);

}  // namespace ui::kit
