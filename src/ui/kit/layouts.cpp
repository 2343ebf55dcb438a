/*
 * Takes a layout apart item by item from index 0; retire gets the widgets, while inner layouts are
 * emptied first and then deleted as items themselves.
 */
#include "ui/kit/layouts.h"

#include <QLayout>
#include <QWidget>

namespace ui::kit {

void clear_layout(QLayout* layout) {
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            retire(w);
        } else if (QLayout* inner = item->layout()) {
            clear_layout(inner);
        }
        delete item;
    }
}

void retire(QWidget* widget) {
    if (!widget)
        return;
    widget->hide();
    widget->setParent(nullptr);
    widget->deleteLater();
}

}  // namespace ui::kit
