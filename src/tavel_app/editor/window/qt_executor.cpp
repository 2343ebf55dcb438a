/*
 * Runs work on a pool of its own and queues continuations to the context object's thread.
 */
#include "tavel_app/editor/window/qt_executor.h"

#include <QMetaObject>

namespace tavel_app::editor::window {

QtExecutor::QtExecutor(QObject* context) : context_(context) {
    // 8 ideal threads give 4; 1 gives 2, so one long job can't hold up all others.
    pool_.setMaxThreadCount(std::max(2, QThread::idealThreadCount() / 2));
}

QtExecutor::~QtExecutor() { pool_.waitForDone(); }

void QtExecutor::run_in_background(std::function<void()> work) { pool_.start(std::move(work)); }

void QtExecutor::post_to_ui(std::function<void()> continuation) {
    QObject* context = context_.data();
    if (context == nullptr) return;
    QMetaObject::invokeMethod(context, std::move(continuation), Qt::QueuedConnection);
}

}  // namespace tavel_app::editor::window
