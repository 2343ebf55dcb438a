// The editor's headers come before Qt's: Qt's keywords are macros that the sound engine's names
// would meet.
#include "tavel_app/editor/core/guide_progress.h"
#include "tavel_app/editor/core/test_support.h"
#include "tavel_app/editor/window/editor_window.h"

#include "shell/run/editor_home.h"

#include <QApplication>
#include <QDialog>

#include <gtest/gtest.h>

#include <cstdlib>

#include "l10n/language.h"

namespace shell::run {
namespace {

// A start screen's task card and its Custom tile reach the main window's editor once the current
// round of updates is over: the card's project with its guide, the new-project sheet.
TEST(EditorHome, ATaskCardAndCustomSizeOpenTheirProjectAndSheetInTheEditor) {
    ::setenv("TAVEL_NO_AUDIO", "", 1);
    l10n::set_language(l10n::Language::English);
    tavel_app::editor::window::WindowServices services;
    auto dialogs = std::make_unique<tavel_app::editor::core::testing::ScriptedDialogs>();
    auto* asked = dialogs.get();
    services.dialogs = std::move(dialogs);
    services.tick_timer = false;
    auto window = std::make_unique<tavel_app::editor::window::EditorWindow>(std::move(services));
    window->resize(1280, 800);
    window->show();
    auto home = editor_home_content([&] { return window.get(); });

    const auto cards = home->tasks();
    ASSERT_EQ(cards.size(), 7u);
    cards[0].action();
    EXPECT_TRUE(window->entity().editor().tabs().empty()) << "not before the round of updates is over";
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
    ASSERT_EQ(window->entity().editor().tabs().size(), 1u);
    EXPECT_EQ(window->entity().editor().tabs()[0].name, "Make a short for social media.ztav");
    EXPECT_EQ(window->entity().editor().tabs()[0].guide_template, 0);
    ASSERT_TRUE(tavel_app::editor::core::GuideProgress::instance().guide());
    EXPECT_EQ(tavel_app::editor::core::GuideProgress::instance().guide()->key, "tavel-short");
    EXPECT_EQ(asked->asked, std::vector<std::string>{"open: Import Media…"});

    home->custom_size()();
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
    ASSERT_NE(window->sheet(), nullptr);
    EXPECT_EQ(window->sheet()->width(), 560);
    window->sheet()->reject();
    tavel_app::editor::core::GuideProgress::instance().end();
    window.reset();
    ::unsetenv("TAVEL_NO_AUDIO");
}

}  // namespace
}  // namespace shell::run
