/*
 * Gives the update check what it needs from the program: time, timers, background work, files and
 * a prompt. install_updates creates the host, starts the check with it and listens for the manual
 * action. A result comes back through report, which has report_text word it and shows it in the
 * main window.
 */
#include "shell/run/update_host.h"

#include <QApplication>
#include <QThreadPool>
#include <QTimer>

#include <chrono>

#include "l10n/catalogue.h"
#include "l10n/placeholders.h"
#include "shell/app/app_info.h"
#include "shell/app/folders.h"
#include "shell/prefs/settings.h"
#include "shell/prefs/settings_writer.h"
#include "ui/components/prompt/prompt.h"
#include "ui/kit/action.h"

namespace shell::run {
namespace {

class QtUpdateHost final : public update::UpdateHost {
public:
    explicit QtUpdateHost(UpdateHostServices services) : services_(std::move(services)) {}

    std::optional<std::uint64_t> now() override {
        // A clock set before the epoch gives no value, since a negative count would turn into a
        // huge unsigned one.
        const auto seconds =
            std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
        return seconds < 0 ? std::nullopt : std::optional<std::uint64_t>(static_cast<std::uint64_t>(seconds));
    }
    void after(std::uint32_t seconds, std::function<void()> then) override {
        // With qApp as the context the callback runs on the application's thread, and is dropped
        // if the application object goes first.
        QTimer::singleShot(std::chrono::seconds(seconds), qApp, std::move(then));
    }
    void in_background(std::function<update::CheckOutcome()> work,
                       std::function<void(update::CheckOutcome)> done) override {
        QThreadPool::globalInstance()->start([work = std::move(work), done = std::move(done)]() mutable {
            // This part runs on a pool thread. done is queued to qApp only after work() has
            // returned, so done may touch widgets while work must not.
            auto outcome = std::make_shared<update::CheckOutcome>(work());
            QMetaObject::invokeMethod(qApp, [done = std::move(done), outcome] { done(std::move(*outcome)); },
                                      Qt::QueuedConnection);
        });
    }
    std::optional<bool> check_updates_allowed() override {
        // Without a callback the preference counts as unknown, not as a refusal.
        return services_.check_updates_allowed ? services_.check_updates_allowed() : std::nullopt;
    }
    std::optional<std::filesystem::path> data_folder() override { return app_data_dir(); }
    std::optional<std::string> read_file(const std::filesystem::path& path) override {
        return prefs::read_settings_file(path);
    }
    void write_file(const std::filesystem::path& path, std::string text) override {
        prefs::settings_writer().submit(path, std::move(text));
    }
    void report(update::CheckReport report) override {
        // Even at zero delay the prompt opens from the event loop, after the caller has returned.
        // The window is asked for at that point because it may have closed by then. Capturing this
        // relies on the host never being deleted.
        QTimer::singleShot(0, qApp, [this, report] {
            QWidget* window = services_.main_window ? services_.main_window() : nullptr;
            if (!window)
                return;
            const ReportText text = report_text(report);
            ui::components::prompt::open_prompt(window,
                                                {.id = "update-prompt",
                                                 .title = std::string(app().product_name),
                                                 .message = text.title,
                                                 .detail = text.detail,
                                                 .answers = {std::string(l10n::text(l10n::ComponentsText::Ok))},
                                                 .level = ui::components::prompt::PromptLevel::Information},
                                                [](std::size_t) {});
        });
    }

private:
    UpdateHostServices services_;
};

}  // namespace

ReportText report_text(update::CheckReport report) {
    using l10n::ShellText;
    switch (report) {
        case update::CheckReport::UpToDate:
            return {l10n::fill_placeholders(l10n::text(ShellText::UpToDateTitle), {{"app", app().product_name}}),
                    l10n::fill_placeholders(l10n::text(ShellText::UpToDateDetail), {{"version", update::kRunningVersion}})};
        case update::CheckReport::Failed:
            return {std::string(l10n::text(ShellText::CheckFailedTitle)), std::string(l10n::text(ShellText::CheckFailedDetail))};
        case update::CheckReport::NoFeed:
            break;
    }
    // Reached for NoFeed; the empty detail leaves the prompt with its title text alone.
    return {std::string(l10n::text(ShellText::NoUpdateChecks)), {}};
}

std::shared_ptr<update::Updates> install_updates(UpdateHostServices services) {
    // Copied before services is moved into the host, because the listener below needs it too.
    auto main_window = services.main_window;
    static QtUpdateHost* host = new QtUpdateHost(std::move(services));  // as long as the program
    auto updates = update::start_updates(*host);
    ui::kit::listen_app("shell::CheckForUpdates", [main_window](const ui::kit::Action&) {
        // Without a main window there is nowhere to show an answer, so no check is started.
        if (!main_window || !main_window())
            return;
        // Looked up at each action, so the listener itself holds no share in the entity.
        if (auto entity = update::updates_handle())
            entity->check_for_updates();
    });
    return updates;
}

}  // namespace shell::run
