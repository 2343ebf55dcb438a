/*
 * Joins the assistant session to the running Qt program. install builds the one session from a
 * tool host and a set of callbacks; the session then calls these to start its endpoint, post work,
 * run timers and ask the user. The other static functions pass on to that session and do nothing
 * before install.
 */
#include "shell/run/ai_connect.h"

#include <QApplication>
#include <QPointer>
#include <QTimer>

#include "shell/ai/approval/approval_view.h"
#include "shell/ai/identity.h"
#include "shell/ai/paths.h"
#include "shell/ai/peer.h"

namespace shell::run {
namespace {

std::shared_ptr<ai::session::Session> g_session;

ai::session::SessionServices services_for(AiConnectWindow window) {
    ai::session::SessionServices s;
    s.start_endpoint = [](ai::EventSender events) -> std::expected<std::function<void()>, std::string> {
        const ai::AppIdentity identity = ai::app_identity();
        auto paths = ai::locate_ai_connect(identity.app_id);
        if (!paths)
            return std::unexpected(std::string("no data folder"));
        auto allowed = ai::allowed_peer();
        if (!allowed)
            return std::unexpected(common::to_string(allowed.error()));
        // Every failure up to here is handed back as text; on success the caller gets a function
        // that holds the endpoint and shuts it down when called.
        auto endpoint = ai::AiEndpoint::turn_on(
            {*paths, *allowed, identity.product_name, identity.version, tavel_app::ai::tool_table(), std::move(events)});
        if (!endpoint)
            return std::unexpected(endpoint.error());
        return [endpoint = *endpoint] { endpoint->shutdown(); };
    };
    s.post = [](std::function<void()> task) {
        // Queued even when called from the application's own thread, so the task runs later from
        // the event loop and never inside the caller.
        QMetaObject::invokeMethod(qApp, std::move(task), Qt::QueuedConnection);
    };
    s.start_timer = [](std::chrono::milliseconds after, std::function<void()> fire) -> std::function<void()> {
        // QPointer turns null when the timer is deleted, so the cancel function returned below
        // does nothing if called long after the timer fired.
        QPointer<QTimer> timer = new QTimer(qApp);
        timer->setSingleShot(true);
        QObject::connect(timer, &QTimer::timeout, qApp, [timer, fire = std::move(fire)] {
            fire();
            // Checked again because fire() may itself have led to the timer's deletion.
            if (timer)
                timer->deleteLater();
        });
        timer->start(after);
        return [timer] {
            if (timer) {
                timer->stop();
                timer->deleteLater();
            }
        };
    };
    // Copied out because the callbacks live on in the session after this parameter is gone.
    auto find_window = window.window;
    auto on_asked = window.asked;
    s.ask = [find_window, on_asked](const tavel_app::ai::ChangePreview& change, std::string_view client,
                          tavel_app::ai::ToolKind kind, ai::approval::DecisionSender answer)
        -> std::expected<ai::session::AskedQuestion, tavel_app::ai::ToolError> {
        auto asked = ai::approval::ask_approval(find_window ? find_window() : nullptr, change, client, kind,
                                                std::move(answer));
        if (!asked)
            return std::unexpected(asked.error());
        // Must run before the question is moved into shared storage below.
        if (on_asked)
            on_asked(*asked);
        // std::function needs a copyable callable, so its copies share one pending question and
        // keep it alive until the last is dropped.
        auto pending = std::make_shared<ai::approval::PendingApproval>(std::move(*asked));
        return ai::session::AskedQuestion{[pending](ai::approval::ApprovalDecision d) { return pending->resolve(d); }};
    };
    // The busy check is the tool host's: it asks the same window for its dialogs.
    s.redraw = window.redraw;
    return s;
}

}  // namespace

void AiConnect::install(AiConnectWindow window) {
    // Copies window.tools before the next line moves the whole window away.
    auto host = std::make_shared<tavel_app::ai::tools::EditorToolHost>(window.tools);
    g_session = std::make_shared<ai::session::Session>(std::move(host), services_for(std::move(window)));
}

// The pointer is borrowed: g_session keeps ownership.
ai::session::Session* AiConnect::session() {
    return g_session.get();
}

bool AiConnect::is_on() {
    return g_session && g_session->is_on();
}

void AiConnect::set_on(bool on) {
    if (g_session)
        g_session->set_on(on);
}

void AiConnect::toggle() {
    if (g_session)
        g_session->toggle();
}

void AiConnect::turn_off_at_quit() {
    if (g_session)
        g_session->turn_off();
}

}  // namespace shell::run
