/*
 * Builds the functions through which the model states reach Qt; members it does not set, such as
 * catalogue and start_job, keep the defaults of ModelServices.
 */
#include "shell/ml/app/program_services.h"

#include <QApplication>
#include <QMetaObject>
#include <QTimer>
#include <QWidget>

#include "shell/app/app_info.h"
#include "ui/components/toast/toast.h"

namespace shell::ml::app {

ModelServices program_model_services(std::function<WindowRef()> front_window) {
    ModelServices s;
    s.notice = [](std::string text, bool sticky) {
        ui::components::toast::show_toast({std::move(text), std::nullopt, sticky});
    };
    s.withdraw_notice = [](const std::string& text) {
        const auto& current = ui::components::toast::ToastState::instance().current();
        // Cleared just while the toast still shows this text, so a different, newer message stays
        // up.
        if (current && current->message == text) ui::components::toast::clear_toast();
    };
    s.redraw = [] {
        for (QWidget* window : QApplication::topLevelWidgets()) window->update();
    };
    s.post_to_ui = [](std::function<void()> step) {
        // Queued even when called on the UI thread, so the step runs after the caller returns.
        QMetaObject::invokeMethod(qApp, std::move(step), Qt::QueuedConnection);
    };
    s.defer = [](std::function<void()> step) { QTimer::singleShot(0, qApp, std::move(step)); };
    s.front_window = std::move(front_window);
    s.product = std::string(shell::app().product_id);
    return s;
}

}  // namespace shell::ml::app
