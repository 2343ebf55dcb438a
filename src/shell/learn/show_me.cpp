/*
 * Polls on a timer until a guide's sample is open. run stores the request, notes the tab count and
 * asks for the sample; step waits for a further tab or the last step, then passes the request to
 * prepare_and_point. A vanished window ends the wait with nothing pointed at.
 */
#include "shell/learn/show_me.h"

#include "logging/log.h"

namespace shell::learn {

ShowMeRunner::ShowMeRunner(ShowMeHooks hooks, QObject* parent) : QObject(parent), hooks_(std::move(hooks)) {
    timer_.setInterval(kStepMs);
    connect(&timer_, &QTimer::timeout, this, [this] { step(); });
}

void ShowMeRunner::run(std::shared_ptr<const ShowMe> show_me) {
    if (!show_me || !hooks_.window_alive || !hooks_.window_alive())
        return;
    timer_.stop();
    show_me_ = std::move(show_me);
    steps_ = 0;
    // Counted before the copy is asked for, so the tab it opens is seen as new.
    tabs_before_ = hooks_.tab_count ? hooks_.tab_count() : 0;
    if (!hooks_.copy_out_sample || !hooks_.copy_out_sample(show_me_->sample))
        logging::log(logging::Level::Warn, "shell::learn", "no sample {}", show_me_->sample);
    timer_.start();
}

void ShowMeRunner::step() {
    if (!hooks_.window_alive || !hooks_.window_alive()) {
        timer_.stop();
        show_me_.reset();
        return;
    }
    ++steps_;
    const bool opened = hooks_.tab_count && hooks_.tab_count() > tabs_before_;
    if (!opened && steps_ < kMaxSteps)
        return;
    timer_.stop();
    // Moved to a local first, so the request outlives the hook even if that calls run again.
    const auto show_me = std::move(show_me_);
    if (hooks_.prepare_and_point)
        hooks_.prepare_and_point(*show_me);
}

}  // namespace shell::learn
