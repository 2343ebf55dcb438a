/*
 * Moves an index through a row of items with the arrow, Home and End keys. A key event becomes a
 * name, and the name with the current index and count becomes a new index or nothing. An event
 * filter connects this to a widget, with the caller supplying both the step and what to do with
 * its result.
 */
#include "ui/components/tabs/index_navigation.h"

#include <QKeyEvent>
#include <QWidget>

namespace ui::components::tabs {

std::optional<std::size_t> navigate_index(std::string_view key, std::size_t current, std::size_t count) {
    if (count == 0)
        return std::nullopt;
    const std::size_t last = count - 1;
    // An index past the end is pulled back: with 3 items and current 7, both "up" and "down" give
    // 2.
    std::size_t next = current;
    if (key == "up" || key == "left")
        next = current == 0 ? 0 : std::min(current - 1, last);
    else if (key == "down" || key == "right")
        next = current >= last ? last : current + 1;
    else if (key == "home")
        next = 0;
    else if (key == "end")
        next = last;
    // No wrapping: "down" on the last item gives nothing, so the key is left unclaimed.
    return next == current ? std::nullopt : std::optional(next);
}

std::string_view navigation_key(const QKeyEvent* key) {
    switch (key->key()) {
    case Qt::Key_Left:
        return "left";
    case Qt::Key_Right:
        return "right";
    case Qt::Key_Up:
        return "up";
    case Qt::Key_Down:
        return "down";
    case Qt::Key_Home:
        return "home";
    case Qt::Key_End:
        return "end";
    default:
        // An empty name matches no branch of navigate_index, so other keys do not move.
        return {};
    }
}

namespace {

class IndexKeys : public QObject {
public:
    IndexKeys(QWidget* widget, std::function<std::optional<std::size_t>(const QKeyEvent*)> step,
              std::function<void(std::size_t)> choose)
        : QObject(widget), step_(std::move(step)), choose_(std::move(choose)) {
        widget->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() != QEvent::ShortcutOverride && e->type() != QEvent::KeyPress)
            return false;
        // The step runs for the override and again for the press, so it should just compute;
        // choose_ runs on the press alone.
        auto next = step_(static_cast<QKeyEvent*>(e));
        if (!next)
            return false;
        e->accept();
        if (e->type() == QEvent::KeyPress)
            choose_(*next);
        return true;
    }

private:
    std::function<std::optional<std::size_t>(const QKeyEvent*)> step_;
    std::function<void(std::size_t)> choose_;
};

}  // namespace

void handle_index_keys(QWidget* widget, std::function<std::optional<std::size_t>(const QKeyEvent*)> step,
                       std::function<void(std::size_t)> choose) {
    // The widget is the filter's parent and deletes it.
    new IndexKeys(widget, std::move(step), std::move(choose));
}

}  // namespace ui::components::tabs
