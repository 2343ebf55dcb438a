#pragma once

#include <QObject>
#include <QPointer>
#include <QRectF>
#include <QWidget>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace ui::components::tour {

struct TourStep {
    std::string anchor;
    std::string title;
    std::string body;
};

// Where each view's tour targets were last painted, by window and anchor name, in window
// coordinates. Entries are replaced, never removed.
namespace anchors {
void record(std::string_view name, const QRectF& bounds, const QWidget* window);
std::optional<QRectF> lookup(std::string_view name, const QWidget* window);
// From a view's paintEvent: its own rectangle in its window's coordinates.
void record_widget(std::string_view name, const QWidget* widget);
}  // namespace anchors

// The guided tour of one main window.
class Tour : public QObject {
    Q_OBJECT
public:
    explicit Tour(QWidget* window);

    bool running() const { return current_.has_value(); }
    std::optional<std::size_t> current() const { return current_; }
    const std::vector<TourStep>& steps() const { return steps_; }
    std::uint8_t missed_frames() const { return missed_frames_; }
    QWidget* window() const { return window_; }
    // The widget that holds the keyboard focus while the tour runs (the overlay, once attached).
    void set_focus_target(QWidget* target) { focus_target_ = target; }

    // An empty list changes nothing, so a running tour goes on.
    void start(std::vector<TourStep> steps);
    void next();
    void back();
    void skip() { finish(true); }

    // One render of the running tour: the current target, or none when its anchor is missing
    // (the fourth miss in a row passes over the step once this cycle is done).
    std::optional<QRectF> render_target();

    // Back, Next or Skip for the four keys, whatever modifiers are held; true when the key is one
    // of them (consumed even when nothing changes).
    bool handle_key(int key);

signals:
    void changed();
    void finished(bool skipped);

private:
    void finish(bool skipped);
    QPointer<QWidget> window_;
    QPointer<QWidget> focus_target_;
    std::optional<std::size_t> current_;
    std::vector<TourStep> steps_;
    QPointer<QWidget> return_focus_;
    std::uint8_t missed_frames_ = 0;
};

}  // namespace ui::components::tour
