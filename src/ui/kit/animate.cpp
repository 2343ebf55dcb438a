/*
 * Turns repaints into an animation clock. animate finds or makes the single Animation child of a
 * widget, and its timer asks for the next repaint, whose paintEvent calls animate again until the
 * end is reached. As there is one clock for each widget, a new key replaces the running animation.
 */
#include "ui/kit/animate.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <string>

#include "ui/kit/flags.h"
#include "ui/palette/palette.h"

namespace ui::kit {
namespace {

class Animation : public QObject {
public:
    explicit Animation(QWidget* owner) : QObject(owner), owner_(owner) {
        setObjectName("kit-animation");
        timer_.setInterval(16);
        connect(&timer_, &QTimer::timeout, this, [this] {
            if (owner_)
                owner_->update();
        });
    }

    float progress(std::string_view key, std::chrono::milliseconds duration) {
        if (key != key_ || !clock_.isValid()) {
            key_ = std::string(key);
            clock_.start();
        }
        const auto elapsed = clock_.elapsed();
        // At the end the timer stops, so a resting widget is not repainted, while the clock stays
        // valid and the same key keeps giving 1. Catching a zero duration here also avoids the
        // division below; 75 of 150 ms eases 0.5.
        if (duration.count() <= 0 || elapsed >= duration.count()) {
            timer_.stop();
            return 1;
        }
        if (!timer_.isActive())
            timer_.start();
        return palette::ease_standard(static_cast<float>(elapsed) / static_cast<float>(duration.count()));
    }

private:
    QPointer<QWidget> owner_;
    std::string key_;
    QElapsedTimer clock_;
    QTimer timer_;
};

}  // namespace

float animate(QWidget* widget, std::string_view key, std::chrono::milliseconds duration,
              std::chrono::milliseconds reduced) {
    // Direct children only, or a parent could pick up the clock of a widget inside it.
    auto* animation = widget->findChild<Animation*>("kit-animation", Qt::FindDirectChildrenOnly);
    if (!animation)
        animation = new Animation(widget);
    return animation->progress(key, AppFlags::instance().reduced_motion() ? reduced : duration);
}

}  // namespace ui::kit
