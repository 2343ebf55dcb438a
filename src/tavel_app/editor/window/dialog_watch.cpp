/*
 * Keeps a list of the dialogs now shown in the application and tells whether one of them belongs
 * to a given window. The constructor gathers those already visible, the application-wide event
 * filter adds and removes dialogs as they show and hide, and any_open follows the parents of the
 * listed ones.
 */
#include "tavel_app/editor/window/dialog_watch.h"

#include <QCoreApplication>
#include <QDialog>
#include <QEvent>
#include <QWidget>

#include <algorithm>

namespace tavel_app::editor::window {

DialogWatch::DialogWatch(QWidget* window) : QObject(window), window_(window) {
    for (QDialog* dialog : window->window()->findChildren<QDialog*>())
        if (dialog->isVisible())
            shown_.emplace_back(dialog);
    QCoreApplication::instance()->installEventFilter(this);
}

bool DialogWatch::any_open() {
    // A dialog deleted while listed leaves a null pointer, which a search by address no longer
    // finds, so such entries are dropped here before any parent is read.
    std::erase_if(shown_, [](const QPointer<QDialog>& d) { return d.isNull() || !d->isVisible(); });
    if (!window_ || shown_.empty())
        return false;
    // The top level is asked each time: the window may be placed into another after the watch began.
    const QObject* top = window_->window();
    for (const QPointer<QDialog>& dialog : shown_)
        for (const QObject* up = dialog->parent(); up != nullptr; up = up->parent())
            if (up == top)
                return true;
    return false;
}

bool DialogWatch::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type != QEvent::Show && type != QEvent::Hide)
        return false;
    auto* dialog = qobject_cast<QDialog*>(watched);
    if (dialog == nullptr)
        return false;
    const auto at = std::find(shown_.begin(), shown_.end(), dialog);
    if (type == QEvent::Show && at == shown_.end())
        shown_.emplace_back(dialog);
    else if (type == QEvent::Hide && at != shown_.end())
        shown_.erase(at);
    return false;
}

}  // namespace tavel_app::editor::window
