#include "tavel_app/editor/window/editor_window.h"

#include <QApplication>
#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdlib>
#include <thread>

#include "l10n/language.h"
#include "tavel_app/editor/core/readouts.h"
#include "tavel_app/editor/core/test_support.h"
#include "tavel_app/editor/tab/test_fixture.h"
#include "tavel_app/editor/window/monitor_canvas.h"
#include "ui/chrome/doc_title.h"
#include "ui/components/button/button.h"
#include "ui/chrome/title_bar.h"
#include "ui/components/segmented/segmented_control.h"
#include "ui/components/tabs/tab_strip.h"
#include "ui/kit/action.h"
#include "ui/kit/flags.h"
#include "ui/kit/keymap.h"
#include "ui/kit/theme.h"
#include "ui/palette/palette.h"
#include "ui/widgets/icon_button.h"

namespace tavel_app::editor::window {
namespace {

namespace fs = std::filesystem;
using core::testing::FolderRecovery;
using core::testing::ScriptedDialogs;

void register_names() {
    static bool done = false;
    if (done) return;
    done = true;
    for (const char* name : {"tavel::PlayPause", "tavel::Undo", "tavel::Redo", "tavel::ShowStart", "tavel::Export",
                             "tavel::SplitAtPlayhead", "tavel::ToggleSnap", "shell::CloseDocument"})
        ui::kit::register_action_name(name);
    ui::kit::install_key_map({*ui::kit::key_binding("space", {"tavel::PlayPause", ""}, "TavelArea"),
                              *ui::kit::key_binding("ctrl-w", {"shell::CloseDocument", ""}, "")});
}

class Window : public ::testing::Test {
  protected:
    Window() {
        ::setenv("TAVEL_NO_AUDIO", "", 1);
        l10n::set_language(l10n::Language::English);
        ui::kit::AppFlags::instance().set_advanced(false);
        register_names();
        std::error_code error;
        fs::remove_all(folder, error);
        fs::create_directories(folder);
        WindowServices s;
        s.recovery = &recovery;
        auto owned = std::make_unique<ScriptedDialogs>();
        dialogs = owned.get();
        s.dialogs = std::move(owned);
        s.clock = [this] { return now; };
        s.tick_timer = false;
        // An export that runs until it is asked to stop.
        s.export_body = [](export_::movie::ExportJob, jobs::JobHandle& handle) {
            while (!handle.is_cancelled()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
            return jobs::BodyResult<export_::movie::ExportJobOutcome>{
                jobs::BodyEnd::Cancelled, {}, std::unexpected(export_::movie::ExportFailure{true, {}})};
        };
        s.set_advanced = [](bool on) { ui::kit::AppFlags::instance().set_advanced(on); };
        window = std::make_unique<EditorWindow>(std::move(s));
        window->resize(1280, 800);
        window->show();
    }
    ~Window() override { ui::kit::AppFlags::instance().set_advanced(false); }

    void settle() {
        for (int i = 0; i < 5; ++i) QApplication::processEvents();
        window->entity().executor().wait_idle();
        for (int i = 0; i < 5; ++i) QApplication::processEvents();
    }
    tab::DocumentTab& add_sample() {
        tab::DocumentTab& tab = window->ops().add_tab(
            tab::DocumentTab::opened(tab::testing::sample_document(), "Demo"), tab::kNoGuideTemplate);
        settle();
        return tab;
    }
    template <class T>
    T* find(const char* name) const {
        return window->findChild<T*>(name);
    }

    const fs::path folder = fs::path(ZVP_TEST_OUTPUT) / "window";
    history::Instant now = tab::testing::at_ms(100000);
    FolderRecovery recovery{folder};
    ScriptedDialogs* dialogs = nullptr;
    std::unique_ptr<EditorWindow> window;
};

TEST_F(Window, EmptyStateUntilATabOpensThenTheTitleBarShowsIt) {
    EXPECT_TRUE(find<QWidget>("start-empty")->isVisible());
    EXPECT_EQ(find<QWidget>("home"), nullptr);
    add_sample();
    EXPECT_TRUE(find<QWidget>("workspace")->isVisible());
    auto* title = find<ui::chrome::DocTitle>("save-state");
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->record().title, "Demo");
    EXPECT_EQ(title->record().status, "Not saved yet");
    auto* undo = find<ui::widgets::IconButton>("undo");
    ASSERT_NE(undo, nullptr);
    EXPECT_TRUE(undo->record().disabled);
    EXPECT_EQ(undo->record().tip->title, "Undo");
    EXPECT_EQ(window->tab_strip()->record().tabs.size(), 1u);

    // An edit: the title bar follows, undo names the step.
    tab::DocumentTab& tab = *window->entity().editor().active_tab();
    tab.history.push("Move clips", tab::testing::moved_clip(tab.current_project()), {}, {});
    tab.revision += 1;
    window->entity().notify();
    settle();
    EXPECT_EQ(find<ui::chrome::DocTitle>("save-state")->record().status, "Edited");
    EXPECT_EQ(find<ui::widgets::IconButton>("undo")->record().tip->title, "Undo Move clips");
    EXPECT_TRUE(window->tab_strip()->record().tabs[0].unsaved);
}

TEST_F(Window, ToolsInBothModes) {
    add_sample();
    struct Case {
        bool advanced;
        size_t segments;
        const char* first_label;
    };
    for (const Case c : {Case{false, 2, "Select"}, Case{true, 10, nullptr}, Case{false, 2, "Select"}}) {
        ui::kit::AppFlags::instance().set_advanced(c.advanced);
        settle();
        const auto& record = window->tools()->record();
        ASSERT_EQ(record.segments.size(), c.segments) << c.advanced;
        if (c.first_label) EXPECT_EQ(record.segments[0].label, c.first_label);
        EXPECT_EQ(find<QWidget>("split-here") != nullptr, !c.advanced);
    }
    // Simple mode: the second tool is Split (the razor); choosing it sets the editor's tool.
    window->tools()->record().on_change(1);
    settle();
    EXPECT_EQ(window->ops().view.tool, ops::EditTool::Razor);
    EXPECT_EQ(window->tools()->record().selected, 1u);
    // A tool simple mode does not offer shows Select chosen and stays the editor's.
    window->ops().set_tool(ops::EditTool::Ripple);
    settle();
    EXPECT_EQ(window->tools()->record().selected, 0u);
    EXPECT_EQ(window->ops().view.tool, ops::EditTool::Ripple);
}

TEST_F(Window, MeterColours) {
    const auto& palette = ui::palette::theme_variant_style(ui::kit::current_theme().dark);
    const std::pair<float, ui::palette::Slot> cases[] = {
        {1.0f, ui::palette::kRed}, {0.5f, ui::palette::kAmber}, {0.05f, ui::palette::kGreen}, {0.001f, ui::palette::kGreen}};
    for (const auto& [level, slot] : cases) EXPECT_EQ(MeterView::colour_at(level), ui::kit::qcolor(palette[slot])) << level;
    EXPECT_FLOAT_EQ(core::meter_bar(0.001f).fill, 0.0f);
    EXPECT_NEAR(core::meter_bar(0.5f).fill, 0.9f, 0.001f);
}

TEST_F(Window, TheCanvasPaintsTheFrameSlotsPicture) {
    add_sample();
    auto& monitor = window->entity().monitor();
    monitor.frame_slot = std::make_shared<monitor::FrameSlot>();
    monitor.frame_slot->picture = monitor::MonitorPicture{std::vector<uint8_t>(4 * 3 * 2, 0x80), 4, 3};
    monitor.frame_slot->picture->bgra.resize(4 * 4 * 3);
    monitor.frame_slot->request = 7;
    window->refresh();
    EXPECT_EQ(window->canvas()->image().size(), QSize(4, 3));
    EXPECT_EQ(window->canvas()->shown_request(), 7u);
    // A damaged picture (too few bytes) is not shown.
    monitor.frame_slot->picture = monitor::MonitorPicture{std::vector<uint8_t>(5, 0), 4, 3};
    monitor.frame_slot->request = 8;
    window->refresh();
    EXPECT_EQ(window->canvas()->shown_request(), 7u);
}

TEST_F(Window, KeysPlayAndCloseTheActiveTab) {
    add_sample();
    window->canvas()->setFocus();
    QApplication::setActiveWindow(window.get());
    settle();
    QTest::keyClick(window->canvas(), Qt::Key_Space);
    settle();
    EXPECT_TRUE(window->entity().monitor().playing());
    EXPECT_EQ(find<ui::widgets::IconButton>("play")->record().icon, ui::kit::Icon::Pause);
    QTest::keyClick(window->canvas(), Qt::Key_Space);
    settle();
    EXPECT_FALSE(window->entity().monitor().playing());

    QTest::keyClick(window->canvas(), Qt::Key_W, Qt::ControlModifier);
    settle();
    EXPECT_TRUE(window->entity().editor().tabs().empty());
    EXPECT_TRUE(find<QWidget>("start-empty")->isVisible());
}

TEST_F(Window, ChangesInOneTurnBecomeOneRefresh) {
    int changes = 0;
    QObject::connect(&window->entity(), &EditorEntity::changed, [&] { ++changes; });
    for (int i = 0; i < 5; ++i) window->entity().notify();
    settle();
    EXPECT_EQ(changes, 1);
}

TEST_F(Window, TheTickPaintsTheProgramPicture) {
    add_sample();
    window->ops().set_view_size(480);
    window->entity().monitor().tick();
    settle();
    // The sample's media file is missing: the frame is the sequence on black, 960 wide.
    EXPECT_EQ(window->canvas()->image().size(), QSize(960, 540));
    EXPECT_EQ(window->canvas()->image().pixelColor(10, 10), QColor(0, 0, 0));
}

TEST_F(Window, TwoSecondsOfPlayMoveThePlayheadTwoSeconds) {
    add_sample();
    auto& monitor = window->entity().monitor();
    window->ops().play_pause();
    ASSERT_TRUE(monitor.playing());
    for (int i = 0; i < 125; ++i) {
        now += std::chrono::milliseconds(16);
        monitor.tick();
    }
    settle();
    const double at = window->entity().editor().active_tab()->playhead.to_seconds();
    EXPECT_NEAR(at, 2.0, 0.016 + 1e-6);
    EXPECT_EQ(window->timecode()->text(), "00:00:02:00");
    // The sample sequence is 4 s long: playing on stops at its end.
    for (int i = 0; i < 200; ++i) {
        now += std::chrono::milliseconds(16);
        monitor.tick();
    }
    EXPECT_FALSE(monitor.playing());
    EXPECT_EQ(window->entity().editor().active_tab()->playhead, tab::testing::r(4));
}

TEST_F(Window, TheTitleBarShowsTheRunningExport) {
    add_sample();
    EXPECT_EQ(find<QWidget>("export-progress"), nullptr);
    window->entity().exports().queue_export(*window->entity().editor().active_tab(),
                                            *export_::presets::export_choice_by_id("youtube_1080p"), folder / "a.mp4",
                                            false, false, false);
    settle();
    auto* pill = find<ui::components::button::Button>("export-progress");
    ASSERT_NE(pill, nullptr);
    EXPECT_EQ(pill->record().label, "Exporting 0%");
    window->ops().cancel_export(1);
    for (int i = 0; i < 200 && find<QWidget>("export-progress"); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        settle();
    }
    EXPECT_EQ(find<QWidget>("export-progress"), nullptr);
}

}  // namespace
}  // namespace tavel_app::editor::window
