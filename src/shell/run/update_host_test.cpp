/*
 * Checks the wording of each manual check's result, then the whole way from the action to the
 * prompt. The second test installs the updates with a real window, sends the action, waits for the
 * prompt, closes it with OK and sends the action again without a main window. It has to let events
 * run in between, as the prompt is opened from the event loop.
 */
#include "shell/run/update_host.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "ui/components/button/button.h"
#include "ui/components/prompt/prompt.h"
#include "ui/kit/action.h"

#include "l10n/language.h"
#include "shell/app/app_info.h"

namespace shell::run {
namespace {

TEST(UpdateReport, TheMessagesAfterAManualCheck) {
    set_app(zorvik_app_info());
    // The language is shared by the whole process, so it is put back at the end.
    const l10n::Language before = l10n::current_language();
    l10n::set_language(l10n::Language::English);
    const ReportText up = report_text(update::CheckReport::UpToDate);
    EXPECT_EQ(up.title, std::string(app().product_name) + " is up to date");
    EXPECT_EQ(up.detail, "Version 1.2.1 is the newest one.");
    const ReportText failed = report_text(update::CheckReport::Failed);
    EXPECT_EQ(failed.title, "Couldn’t check for updates");
    EXPECT_EQ(failed.detail, "Check your internet connection and try again.");
    const ReportText none = report_text(update::CheckReport::NoFeed);
    EXPECT_EQ(none.title, "This version doesn’t check for updates.");
    EXPECT_TRUE(none.detail.empty());
    // report_text looks its texts up at each call, so the new language shows without any other
    // step.
    l10n::set_language(l10n::Language::Magyar);
    EXPECT_EQ(report_text(update::CheckReport::UpToDate).detail, "A(z) 1.2.1 a legújabb verzió.");
    l10n::set_language(before);
}

// The action without a feed, as in this build: one prompt in the main window, nothing checked.
TEST(UpdateReport, TheActionShowsThePromptInTheMainWindow) {
    set_app(zorvik_app_info());
    l10n::set_language(l10n::Language::English);
    auto window = std::make_unique<QWidget>();
    window->resize(800, 600);
    window->show();
    QWidget* main_window = window.get();
    // Captured by reference, so that setting main_window to null further down changes what the
    // listener gets.
    auto updates = install_updates({.main_window = [&main_window] { return main_window; },
                                    .check_updates_allowed = [] { return std::optional<bool>(true); }});
    ASSERT_EQ(update::updates_handle(), updates);
    EXPECT_FALSE(updates->scheduled());
    ASSERT_TRUE(ui::kit::dispatch({"shell::CheckForUpdates", ""}, window.get()));
    EXPECT_EQ(updates->state().kind, update::UpdateStateKind::Idle);
    QPointer<ui::components::prompt::Prompt> box;
    // The prompt comes from a zero timer, so events must run before it exists: at most 50 rounds
    // of 10 ms, half a second in all.
    for (int i = 0; i < 50 && !box; ++i) {
        QTest::qWait(10);
        box = window->findChild<ui::components::prompt::Prompt*>("update-prompt");
    }
    ASSERT_TRUE(box);
    EXPECT_EQ(box->record().message, "This version doesn’t check for updates.");
    EXPECT_EQ(box->windowTitle().toStdString(), app().product_name);
    ASSERT_EQ(box->buttons().size(), 1u);
    EXPECT_EQ(box->buttons()[0]->record().label, "OK");
    std::filesystem::create_directories(ZVP_TEST_OUTPUT);
    box->grab().save(QString::fromStdString(std::string(ZVP_TEST_OUTPUT) + "/update-prompt.png"));
    QTest::mouseClick(box->buttons()[0], Qt::LeftButton);
    // The QPointer turns null once the prompt is deleted, which ends the loop early.
    for (int i = 0; i < 50 && box; ++i) QTest::qWait(10);
    EXPECT_FALSE(box) << "OK closes it";

    // Without a main window the action does nothing.
    main_window = nullptr;
    // The action still counts as handled: its listener is there and merely returns.
    ASSERT_TRUE(ui::kit::dispatch({"shell::CheckForUpdates", ""}, window.get()));
    // Gives a queued prompt time to appear; checked at once, its absence would prove nothing.
    QTest::qWait(20);
    EXPECT_FALSE(window->findChild<ui::components::prompt::Prompt*>("update-prompt"));
    updates.reset();
}

}  // namespace
}  // namespace shell::run
