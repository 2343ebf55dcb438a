/*
 * Keeps a tour's place in its step list and the registry of painted rectangles it is looked up in.
 * Views record their bounds, and render_target() finds the current step's anchor among them. An
 * empty current_ means no tour is running; each change of it is announced with changed(), on which
 * the overlay rebuilds itself.
 */
#include "ui/components/tour/tour.h"

#include <QApplication>
#include <QHash>
#include <QTimer>

#include <map>
#include <utility>

namespace ui::components::tour {

namespace anchors {
namespace {
using Key = std::pair<const QWidget*, std::string>;
// The window pointer serves only as a key and is not dereferenced.
std::map<Key, QRectF, std::less<>>& registry() {
    static std::map<Key, QRectF, std::less<>> map;
    return map;
}
}  // namespace

void record(std::string_view name, const QRectF& bounds, const QWidget* window) {
    registry()[Key{window, std::string(name)}] = bounds;
}

std::optional<QRectF> lookup(std::string_view name, const QWidget* window) {
    const auto it = registry().find(Key{window, std::string(name)});
    if (it == registry().end())
        return std::nullopt;
    return it->second;
}

void record_widget(std::string_view name, const QWidget* widget) {
    const QWidget* win = widget->window();
    record(name, QRectF(QPointF(widget->mapTo(win, QPoint(0, 0))), QSizeF(widget->size())), win);
}
}  // namespace anchors

Tour::Tour(QWidget* window) : QObject(window), window_(window) {}

void Tour::start(std::vector<TourStep> steps) {
    if (steps.empty())
        return;
    steps_ = std::move(steps);
    current_ = 0;
    missed_frames_ = 0;
    QWidget* focus = QApplication::focusWidget();
    // Read before the focus moves below; a widget of another window is not remembered.
    return_focus_ = focus && window_ && focus->window() == window_ ? focus : nullptr;
    if (focus_target_)
        focus_target_->setFocus(Qt::OtherFocusReason);
    // Sent last, as the overlay reads the steps and index at once.
    emit changed();
}

void Tour::next() {
    if (!current_)
        return;
    if (*current_ + 1 < steps_.size()) {
        ++*current_;
        missed_frames_ = 0;
        emit changed();
        return;
    }
    finish(false);
}

void Tour::back() {
    if (!current_ || *current_ == 0)
        return;
    --*current_;
    missed_frames_ = 0;
    emit changed();
}

void Tour::finish(bool skipped) {
    if (!current_)
        return;
    // Cleared first, so a call made from a slot finds no tour and cannot finish it twice.
    current_.reset();
    // The focus returns before changed() hides the overlay, so Qt need not pick another widget.
    if (QPointer<QWidget> back = std::exchange(return_focus_, nullptr))
        back->setFocus(Qt::OtherFocusReason);
    emit finished(skipped);
    emit changed();
}

std::optional<QRectF> Tour::render_target() {
    if (!current_ || *current_ >= steps_.size() || !window_)
        return std::nullopt;
    if (auto found = anchors::lookup(steps_[*current_].anchor, window_))
        return found;
    if (++missed_frames_ >= 4) {
        // Restarting the count keeps the next misses from queuing a second step at once.
        missed_frames_ = 0;
        // Passed over once this round is done, unless the window is gone by then.
        QTimer::singleShot(0, window_.data(), [this] { next(); });
    }
    return std::nullopt;
}

bool Tour::handle_key(int key) {
    switch (key) {
    case Qt::Key_Left:
        back();
        return true;
    case Qt::Key_Right:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        next();
        return true;
    case Qt::Key_Escape:
        skip();
        return true;
    default:
        return false;
    }
}

}  // namespace ui::components::tour
