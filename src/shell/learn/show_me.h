#pragma once

#include <QObject>
#include <QPointer>
#include <QTimer>

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "shell/learn/guide.h"

namespace shell::learn {

// What "Show me" needs of the editor window it runs in.
struct ShowMeHooks {
    // The window's editor, or none when it is gone; asked at every step.
    std::function<bool()> window_alive;
    std::function<std::size_t()> tab_count;
    // Copies the sample out and asks the editor to open it; false when no sample has that key.
    std::function<bool(const std::string& sample)> copy_out_sample;
    // Runs the preparation and points the tour's one step at the anchor.
    std::function<void(const ShowMe&)> prepare_and_point;
};

// Opens a guide's practice copy, waits until the editor shows it (50 ms steps, at most 100) and
// then prepares the editor and points at where the guide begins. A later press cancels a
// waiting earlier one, so two callouts never fight over the tour.
class ShowMeRunner : public QObject {
  public:
    static constexpr int kStepMs = 50;
    static constexpr int kMaxSteps = 100;

    explicit ShowMeRunner(ShowMeHooks hooks, QObject* parent = nullptr);
    void run(std::shared_ptr<const ShowMe> show_me);
    bool waiting() const { return timer_.isActive(); }

  private:
    void step();

    ShowMeHooks hooks_;
    QTimer timer_;
    std::shared_ptr<const ShowMe> show_me_;
    std::size_t tabs_before_ = 0;
    int steps_ = 0;
};

}  // namespace shell::learn
