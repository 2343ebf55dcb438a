#pragma once

#include "tavel_app/editor/monitor/services.h"

#include <QObject>
#include <QPointer>
#include <QThreadPool>

namespace tavel_app::editor::window {

// Background work on a thread pool of its own; continuations come back queued to the UI thread
// and are dropped once the context object is gone. The pool's work is waited for on destruction.
class QtExecutor final : public monitor::Executor {
  public:
    explicit QtExecutor(QObject* context);
    ~QtExecutor() override;
    void run_in_background(std::function<void()> work) override;
    void post_to_ui(std::function<void()> continuation) override;
    void wait_idle() { pool_.waitForDone(); }

  private:
    QPointer<QObject> context_;
    QThreadPool pool_;
};

}  // namespace tavel_app::editor::window
