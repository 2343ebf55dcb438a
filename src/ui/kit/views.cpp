/*
 * Empties a layout recursively, detaching its widgets at once and deferring only their deletion.
 */
#include "ui/kit/views.h"

#include <QLayout>
#include <QWidget>

namespace ui::kit {

void clear_layout(QLayout* layout) {
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            w->hide();
            w->setParent(nullptr);
            w->deleteLater();
        } else if (QLayout* inner = item->layout()) {
            clear_layout(inner);
        }
        // Frees the item, not its widget; a nested layout is its own item and is deleted here.
        delete item;
    }
}

}  // namespace ui::kit
