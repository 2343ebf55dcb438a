#pragma once

#include <cstddef>
#include <vector>

class QLayout;

namespace ui::kit {

// Empties the layout and the layouts inside it, deleting their widgets once control returns to the
// event loop: a control may be clearing its own row from its handler.
void clear_layout(QLayout* layout);

// Keeps one child view per item of a record: drops the surplus from the end, makes the missing
// ones with make(index) and shows them. Views that stay keep their state (hover, focus).
template <typename View, typename Make>
void resize_views(std::vector<View*>& views, std::size_t count, Make make) {
    while (views.size() > count) {
        delete views.back();
        views.pop_back();
    }
    while (views.size() < count) {
        views.push_back(make(views.size()));
        views.back()->show();
    }
}

}  // namespace ui::kit
