/*
 * Drives a whole EditorWindow through its editor operations, dispatched actions and synthetic
 * mouse, key and wheel events, then checks the widgets, the document and the saved pictures that
 * result. The Window fixture supplies scripted dialogs, a hand-moved clock and an export that runs
 * until cancelled, and TimelineWindow adds a fuller document and lane geometry. A change reaches
 * the widgets through the entity's queued refresh, so a test changes something, settles, then
 * looks. Language, theme, advanced mode and guide progress are shared by the whole process, so
 * tests that change them put them back.
 */
#include "tavel_app/editor/window/editor_window.h"

#include <QApplication>
#include <QFileDialog>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <map>
#include <fstream>
#include <thread>

#include "fmt/format.h"
#include "fmt/ranges.h"
#include "tavel_app/editor/commands/edited.h"
#include "tavel_app/editor/timeline/paint_list.h"
#include "platform/media/testing/test_media.h"
#include "ui/components/button/button.h"
#include "ui/components/prompt/prompt.h"
#include "ui/components/tooltip/tip.h"
#include "ui/kit/tip_host.h"

#include "l10n/language.h"
#include "tavel_app/editor/core/readouts.h"
#include "tavel_app/editor/core/test_support.h"
#include "tavel_app/editor/tab/test_fixture.h"
#include "tavel_app/editor/tab/recording.h"
#include "tavel_app/editor/panels/media_bin.h"
#include "document/transcript.h"
#include <QContextMenuEvent>
#include "tavel_app/editor/ops/recording_ops.h"
#include "tavel_app/editor/window/assistant_tools.h"
#include "tavel_app/editor/window/monitor_canvas.h"
#include "tavel_app/editor/window/qt_dialogs.h"
#include "tavel_app/editor/window/timeline_area.h"
#include "tavel_app/editor/window/track_headers.h"
#include "tavel_app/editor/window/context_menus.h"
#include "tavel_app/editor/core/guide_progress.h"
#include "tavel_app/editor/timeline/lanes.h"
#include "ui/components/checklist/checklist.h"
#include "ui/components/menu/menu.h"
#include "ui/components/slider/slider.h"
#include "ui/fit/fit_label.h"
#include "ui/kit/popover.h"
#include <QLineEdit>
#include "ui/chrome/doc_title.h"
#include "ui/components/button/button.h"
#include "ui/chrome/menu_strip.h"
#include "ui/chrome/title_bar.h"
#include "ui/kit/app_menus.h"
#include "ui/components/segmented/segmented_control.h"
#include "ui/components/tabs/tab_strip.h"
#include "ui/components/tour/tour.h"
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

// Action names and the key map belong to the process while the fixture is built anew for each
// test, so the static flag lets the work happen once. Names that something else registered first
// are skipped by the is_registered check.
void register_names() {
    static bool done = false;
    if (done) return;
    done = true;
    for (const char* name : {"tavel::PlayPause", "tavel::Undo", "tavel::Redo", "tavel::ShowStart", "tavel::Export",
                             "tavel::SplitAtPlayhead", "tavel::ToggleSnap", "shell::CloseDocument", "tavel::Relink",
                             "tavel::Cancel", "tavel::CloseMenu", "tavel::Transcribe",
                             "tavel::CopyColour"})
        if (!ui::kit::is_registered(name)) ui::kit::register_action_name(name);
    // Space plays only where the key context is TavelArea, which is why the key tests first give
    // the focus to the canvas or the timeline. Ctrl+W is the second stroke, used to show that a
    // tab closes by key and that an open time entry holds the stroke back.
    ui::kit::install_key_map({*ui::kit::key_binding("space", {"tavel::PlayPause", ""}, "TavelArea"),
                              *ui::kit::key_binding("ctrl-w", {"shell::CloseDocument", ""}, "")});
}

// Owns one shown window of 1280 by 800 and everything its services point back to. The services
// hold pointers to, and lambdas capturing, members of this object, so the members have to outlive
// the window.
class Window : public ::testing::Test {
  protected:
    // Puts the process-wide language and mode back to English and simple before building the
    // window, since an earlier test may have ended early and left others. The output folder is
    // emptied first too, so no file of an earlier test, such as a kept trip.mov, can change what a
    // test is asked or finds.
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
        // The raw pointer is taken before ownership moves into the services. It stays good while
        // the window lives and lets a test read what was asked and give the answers.
        dialogs = owned.get();
        s.dialogs = std::move(owned);
        // The clock reads the fixture's member at each call, so a test moves time by adding to
        // now, without sleeping. With the tick timer off in the next line, playback advances only
        // where a test calls tick itself.
        s.clock = [this] { return now; };
        s.tick_timer = false;
        // An export that runs until it is asked to stop, at the progress the test sets.
        s.export_body = [progress = export_progress](export_::movie::ExportJob, jobs::JobHandle& handle) {
            // Polls every 5 ms, so a cancel is noticed within about that time and a changed
            // progress value is passed on just as quickly. Nothing but a cancel ends the loop: a
            // test that queues an export has to cancel it.
            while (!handle.is_cancelled()) {
                handle.set_progress(progress->load());
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
            return jobs::BodyResult<export_::movie::ExportJobOutcome>{
                jobs::BodyEnd::Cancelled, {}, std::unexpected(export_::movie::ExportFailure{true, {}})};
        };
        s.set_advanced = [](bool on) { ui::kit::AppFlags::instance().set_advanced(on); };
        s.store_export_preset = [this](uint8_t value) { stored_presets.push_back(value); };
        // Reporting no speech model as installed sends a transcribe request down the path that
        // offers a download. The offer below notes the model's id and leaves the callback
        // uncalled, so nothing is fetched.
        s.speech.model_installed = [](std::string_view) { return false; };
        s.speech.offer_model = [this](std::string_view id, std::function<void(bool)>) { offered.emplace_back(id); };
        window = std::make_unique<EditorWindow>(std::move(s));
        window->resize(1280, 800);
        window->show();
    }
    ~Window() override { ui::kit::AppFlags::instance().set_advanced(false); }

    // Lets queued work finish in three stages: events that may start background jobs, the wait for
    // those jobs, then events that carry their results to the widgets. Several passes are made on
    // both sides because handling one event can post another. Checking a widget right after a
    // change, without this, would see the state before the queued refresh.
    void settle() {
        for (int i = 0; i < 5; ++i) QApplication::processEvents();
        window->entity().executor().wait_idle();
        for (int i = 0; i < 5; ++i) QApplication::processEvents();
    }
    // Opens the small sample document as a tab named Demo with no guide attached, and settles so
    // that the workspace is already built when the tab is returned.
    tab::DocumentTab& add_sample() {
        tab::DocumentTab& tab = window->ops().add_tab(
            tab::DocumentTab::opened(tab::testing::sample_document(), "Demo"), tab::kNoGuideTemplate);
        settle();
        return tab;
    }
    // Searches the whole widget tree by object name and type and gives null when there is no
    // match. Hidden widgets are found as well, so a test about what the user sees has to ask
    // isVisible too.
    template <class T>
    T* find(const char* name) const {
        return window->findChild<T*>(name);
    }
    // For a person to look at: a picture that cannot be written fails the test.
    // The prompt of that name showing over the window; one being answered may still wait for its deletion.
    ui::components::prompt::Prompt* shown_prompt(const char* id) {
        for (auto* prompt : window->findChildren<ui::components::prompt::Prompt*>(id))
            if (prompt->isVisible()) return prompt;
        return nullptr;
    }
    // An error while making the folder is ignored here because the save that follows then fails
    // and reports the path. The widget is drawn into a pixmap of its own, so other windows lying
    // over it do not show.
    static void save_picture(QWidget* widget, const fs::path& path) {
        std::error_code error;
        fs::create_directories(path.parent_path(), error);
        EXPECT_TRUE(widget->grab().save(QString::fromStdString(path.string()))) << path;
    }

    const fs::path folder = fs::path(ZVP_TEST_OUTPUT) / "window";
    // Outside the folder above, which every test empties.
    const fs::path picture_folder = fs::path(ZVP_TEST_OUTPUT) / "window-pictures";
    history::Instant now = tab::testing::at_ms(100000);
    // Shared with the export's thread, which may end after the test.
    std::shared_ptr<std::atomic<float>> export_progress = std::make_shared<std::atomic<float>>(0.0f);
    // Built from folder, so folder has to be declared above it: members are initialised in the
    // order of declaration, whatever order a constructor uses them in.
    FolderRecovery recovery{folder};
    ScriptedDialogs* dialogs = nullptr;
    std::vector<uint8_t> stored_presets;
    std::vector<std::string> offered;
    // Declared last so that it is destroyed first. Its services still refer to the clock, the
    // recovery and the two lists above while it closes, and moving it up would leave them pointing
    // at members already gone.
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

    // An edit: the title bar follows, undo names the step; only the widgets whose content
    // changed are touched, the others are the same widgets as before.
    const QPointer<QWidget> workspace = find<QWidget>("workspace");
    const QPointer<QWidget> exporter = find<QWidget>("export");
    tab::DocumentTab& tab = *window->entity().editor().active_tab();
    // The step is pushed straight into the history, past the editor's operations, so the test
    // itself has to raise the revision and call notify. Without the notify no refresh would be
    // queued by this edit and the title would go on showing the old state.
    tab.history.push("Move clips", tab::testing::moved_clip(tab.current_project()), {}, {});
    tab.revision += 1;
    window->entity().notify();
    settle();
    EXPECT_EQ(find<ui::chrome::DocTitle>("save-state"), title);
    EXPECT_EQ(title->record().status, "Edited");
    EXPECT_EQ(find<ui::widgets::IconButton>("undo"), undo);
    EXPECT_FALSE(undo->record().disabled);
    EXPECT_EQ(undo->record().tip->title, "Undo Move clips");
    EXPECT_TRUE(window->tab_strip()->record().tabs[0].unsaved);
    // Undone: redo names the step.
    ui::kit::dispatch({"tavel::Undo", ""}, window.get());
    settle();
    EXPECT_TRUE(undo->record().disabled);
    EXPECT_EQ(find<ui::widgets::IconButton>("redo")->record().tip->title, "Redo Move clips");
    EXPECT_FALSE(find<ui::widgets::IconButton>("redo")->record().disabled);
    EXPECT_EQ(find<QWidget>("workspace"), workspace.data());
    EXPECT_EQ(find<QWidget>("export"), exporter.data());
}

TEST_F(Window, ToolsInBothModes) {
    add_sample();
    struct Case {
        bool advanced;
        size_t segments;
        const char* first_label;
    };
    // Simple mode comes both first and last, which shows that the two-segment row returns after
    // the ten tools of advanced mode. The advanced case has no label to compare and checks the
    // count alone. The record is fetched again in each round because a change of mode may replace
    // what it describes.
    for (const Case c : {Case{false, 2, "Select"}, Case{true, 10, nullptr}, Case{false, 2, "Select"}}) {
        ui::kit::AppFlags::instance().set_advanced(c.advanced);
        settle();
        const auto& record = window->tools()->record();
        ASSERT_EQ(record.segments.size(), c.segments) << c.advanced;
        if (c.first_label) { EXPECT_EQ(record.segments[0].label, c.first_label); }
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

TEST_F(Window, RowsFollowASwitchOfTheme) {
    add_sample();
    for (bool dark : {true, false}) {
        ui::kit::show_dark_theme(dark);
        settle();
        const QColor background = ui::kit::current_theme().color("background");
        for (const char* row : {"transport", "tool-row"}) {
            // The pixel at (1, 1) lies in the row's corner, clear of its buttons, so it shows the
            // ground the row paints for itself. Dark comes first and light second, so a row that
            // kept its first colours fails in one of the two rounds, and the theme is left light.
            const QImage image = find<QWidget>(row)->grab().toImage();
            EXPECT_EQ(image.pixelColor(1, 1), background) << row << (dark ? " dark" : " light");
        }
        EXPECT_EQ(window->timecode()->palette().color(QPalette::WindowText),
                  ui::kit::current_theme().color("foreground"));
    }
}

// On the smallest screen the program fills, the project's name stays readable in every language:
// whole when short, and never cut below what tells one project from another; what gives way is
// the row on the right, whose items fold into its menu. A new project keeps Export in view.
TEST_F(Window, TheTitleBarKeepsTheProjectsNameReadableAt1024) {
    // As the program's window on a screen of 1024 by 600: never larger than the screen.
    window->setMinimumSize(1024, 600);
    window->resize(1024, 600);
    const std::string long_name = "My holiday trip to the coast with the whole family";
    for (const std::string& name : {std::string("Untitled"), long_name}) {
        window->ops().add_tab(tab::DocumentTab::opened(tab::testing::sample_document(), name), tab::kNoGuideTemplate);
        for (std::uint8_t language = 0; language < 7; ++language) {
            l10n::set_language(static_cast<l10n::Language>(language));
            // Setting the language changes the texts that are looked up but tells no widget. The
            // posted event reaches the window through the application, which passes a language
            // change on to top-level widgets; Qt owns and frees a posted event, hence the new.
            QCoreApplication::postEvent(qApp, new QEvent(QEvent::LanguageChange));
            settle();
            const std::string where = name + ", language " + std::to_string(language);
            ASSERT_EQ(window->width(), 1024) << where;
            auto* title = find<ui::chrome::DocTitle>("save-state");
            ASSERT_TRUE(title) << where;
            ASSERT_EQ(title->record().title, name) << where;
            // The long name may be shortened but must keep at least kReadableName of width, while
            // Untitled has to be shown in full. The long name skips the checks of Export below,
            // since the row on the right may fold to make room for it.
            if (name == long_name)
                EXPECT_GE(title->name()->width(), ui::chrome::kReadableName) << where;
            else
                EXPECT_EQ(title->name()->shown_text().toStdString(), name) << where;
            if (name == long_name) continue;
            auto* exporter = find<QWidget>("export");
            ASSERT_TRUE(exporter) << where;
            EXPECT_TRUE(exporter->isVisible()) << where;
            // Mapped into window coordinates because a button can count as visible and still be
            // partly pushed past the window's edge. The whole rectangle has to lie inside.
            const QRect box(exporter->mapTo(window.get(), QPoint(0, 0)), exporter->size());
            EXPECT_TRUE(window->rect().contains(box)) << where;
        }
    }
    l10n::set_language(l10n::Language::English);
}

TEST_F(Window, TheTitleBarFollowsALanguageChange) {
    add_sample();
    using ui::components::segmented::SegmentedControl;
    ASSERT_EQ(find<SegmentedControl>("mode-switch")->record().segments[0].label, "Simple");
    l10n::set_language(l10n::Language::Deutsch);
    // This is the posted route, where the event waits for the settle. AChangeOfLanguageShowsAtOnce
    // covers the direct route, where the texts have to be new before the event loop runs again.
    QCoreApplication::postEvent(qApp, new QEvent(QEvent::LanguageChange));
    settle();
    EXPECT_EQ(find<SegmentedControl>("mode-switch")->record().segments[0].label, "Einfach");
    EXPECT_EQ(find<SegmentedControl>("mode-switch")->record().segments[1].label, "Erweitert");
    l10n::set_language(l10n::Language::English);
}

TEST_F(Window, MeterColours) {
    const auto& palette = ui::palette::theme_variant_style(ui::kit::current_theme().dark);
    const std::pair<float, ui::palette::Slot> cases[] = {
        {1.0f, ui::palette::kRed}, {0.5f, ui::palette::kAmber}, {0.05f, ui::palette::kGreen}, {0.001f, ui::palette::kGreen}};
    for (const auto& [level, slot] : cases) EXPECT_EQ(MeterView::colour_at(level), ui::kit::qcolor(palette[slot])) << level;
    // The two bar lengths fit a scale of 60 dB. A level of 0.001 is -60 dB and gives an empty bar;
    // 0.5 is about -6.02 dB and gives (60 - 6.02) / 60, close to 0.9. A level can thus have a
    // colour while its bar has no length.
    EXPECT_FLOAT_EQ(core::meter_bar(0.001f).fill, 0.0f);
    EXPECT_NEAR(core::meter_bar(0.5f).fill, 0.9f, 0.001f);
}

TEST_F(Window, TheCanvasPaintsTheFrameSlotsPicture) {
    add_sample();
    auto& monitor = window->entity().monitor();
    // A slot of the test's own replaces the monitor's, so the picture and its request number are
    // known. The calls to refresh below act at once, with no settle in between that could let
    // other work fill the slot.
    monitor.frame_slot = std::make_shared<monitor::FrameSlot>();
    monitor.frame_slot->picture = monitor::MonitorPicture{std::vector<uint8_t>(4 * 3 * 2, 0x80), 4, 3};
    // BGRA takes four bytes a pixel, so 4 by 3 pixels need 48 bytes. The vector starts with 24 and
    // is brought up to 48 here, which makes the picture whole; the later one of 5 bytes for the
    // same size is the damaged case.
    monitor.frame_slot->picture->bgra.resize(4 * 4 * 3);
    monitor.frame_slot->request = 7;
    window->refresh();
    EXPECT_EQ(window->canvas()->image().size(), QSize(4, 3));
    EXPECT_EQ(window->canvas()->shown_request(), 7u);
    // A damaged picture (too few bytes) is not shown.
    monitor.frame_slot->picture = monitor::MonitorPicture{std::vector<uint8_t>(5, 0), 4, 3};
    monitor.frame_slot->request = 8;
    window->refresh();
    // The request number stays at 7 though the slot offers 8, so the canvas kept the last good
    // picture and did not count the damaged one as shown.
    EXPECT_EQ(window->canvas()->shown_request(), 7u);
}

TEST_F(Window, KeysPlayAndCloseTheActiveTab) {
    add_sample();
    // The key map works by where the focus is, and space is bound within the TavelArea context
    // only. The canvas has to hold the focus in an active window before the key is sent, or the
    // stroke may find no binding.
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

TEST_F(Window, FindMissingFilesAsksForOneFolder) {
    // The sample's media file is nowhere: the action asks where to look.
    add_sample();
    // The scripted dialogs write down the question and its title, so this half shows that the
    // action asks for a folder at all. The second half opens the real Qt dialog and checks how it
    // is set up.
    ui::kit::dispatch({"tavel::Relink", ""}, window.get());
    settle();
    ASSERT_FALSE(dialogs->asked.empty());
    EXPECT_EQ(dialogs->asked.back(), "folder: Look in this folder");

    QtDialogs qt(window.get());
    // Two layers keep two facts apart: the outer optional is empty until the callback has run, the
    // inner one is empty when the user chose no folder. A cancel has to give a filled outer and an
    // empty inner value.
    std::optional<std::optional<fs::path>> answer;
    qt.ask_folder("Look in this folder", [&](std::optional<fs::path> chosen) { answer = chosen; });
    settle();
    auto* dialog = window->findChild<QFileDialog*>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowTitle(), "Look in this folder");
    EXPECT_EQ(dialog->fileMode(), QFileDialog::Directory);
    EXPECT_TRUE(dialog->testOption(QFileDialog::ShowDirsOnly));
    save_picture(dialog, picture_folder / "folder-dialog.png");
    dialog->reject();
    settle();
    ASSERT_TRUE(answer);
    EXPECT_FALSE(*answer) << "cancelled";
}

TEST_F(Window, TranscribeOffersTheMissingModelInTheWindowsOwnPrompt) {
    add_sample();
    ui::kit::dispatch({"tavel::Transcribe", ""}, window.get());
    settle();
    EXPECT_EQ(offered, (std::vector<std::string>{"speech-base"}));

    QtDialogs qt(window.get());
    std::vector<bool> answers;
    // The first round presses Download, the second closes the prompt without pressing anything.
    // Both have to call the callback exactly once, and closing has to count as a no, so the
    // answers end as true, false.
    for (bool download : {true, false}) {
        qt.ask_download("Download the quick speech model?",
                        "148 MB, once. It then works offline on this computer, and nothing you open leaves it.",
                        [&](bool yes) { answers.push_back(yes); });
        settle();
        // Looked up by visibility since the prompt of the round before may still exist, hidden,
        // under the same name. A plain search by name could return that one and click a question
        // already answered.
        auto* box = shown_prompt("download-prompt");
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->record().level, ui::components::prompt::PromptLevel::Information);
        ASSERT_EQ(box->buttons().size(), 2u);
        EXPECT_EQ(box->buttons()[0]->record().label, "Download");
        EXPECT_EQ(box->buttons()[1]->record().label, "Cancel");
        save_picture(box, picture_folder / "download-offer.png");
        if (download) {
            QTest::mouseClick(box->buttons()[0], Qt::LeftButton);
        } else {
            box->close();  // closed without an answer
        }
        settle();
    }
    EXPECT_EQ(answers, (std::vector<bool>{true, false}));
}

// The window's questions are the kit's prompts: the texts and answers as asked, Enter the default
// answer and Escape the cancel one, in the colours of the theme showing.
TEST_F(Window, QuestionsAreTheKitsPromptsAnsweredByEnterAndEscape) {
    QtDialogs qt(window.get());
    std::vector<std::string> got;
    const std::string kept = "Zorvik Video Pro closed before trip.ztav was saved. Open what was kept?";
    const struct {
        const char* id;
        std::function<void()> ask;
        std::vector<std::string> texts, labels;
        std::string on_enter, on_escape;
    } cases[] = {
        {"save-changes-prompt",
         [&] {
             qt.ask_save_changes("Save the changes to “Trip”?", [&](core::SaveAnswer a) {
                 got.push_back(a == core::SaveAnswer::Save ? "save" : a == core::SaveAnswer::DontSave ? "don't" : "cancel");
             });
         },
         {"Save the changes to “Trip”?"}, {"Save", "Don’t Save", "Cancel"}, "save", "cancel"},
        {"kept-work-prompt",
         [&] {
             qt.ask_kept_work("Unsaved work was found", kept, [&](core::KeptWorkAnswer a) {
                 got.push_back(a == core::KeptWorkAnswer::Open ? "open" : a == core::KeptWorkAnswer::ThrowAway ? "throw" : "later");
             });
         },
         {"Unsaved work was found", kept}, {"Open", "Throw away", "Decide later"}, "open", "later"},
        {"replace-prompt",
         [&] { qt.ask_replace("Replace “a.mp4”?", [&](bool yes) { got.push_back(yes ? "yes" : "no"); }); },
         {"Replace “a.mp4”?"}, {"Replace", "Cancel"}, "no", "no"},
        {"download-prompt",
         [&] { qt.ask_download("Download it?", "Once.", [&](bool yes) { got.push_back(yes ? "yes" : "no"); }); },
         {"Download it?", "Once."}, {"Download", "Cancel"}, "yes", "no"},
    };
    // Asks every question twice, once for each key. The replace question is the odd one: Enter
    // answers no there as Escape does, so its default is Cancel and a quick Enter does not
    // overwrite a file.
    for (const auto& c : cases)
        for (const bool enter : {true, false}) {
            c.ask();
            settle();
            auto* box = shown_prompt(c.id);
            ASSERT_NE(box, nullptr) << c.id;
            std::vector<std::string> texts, labels;
            // Gathers every label in the prompt, not one by name, so a missing text, an extra one
            // or a changed order all fail the comparison.
            for (const QLabel* label : box->findChildren<QLabel*>()) texts.push_back(label->text().toStdString());
            for (const auto* button : box->buttons()) labels.push_back(button->record().label);
            EXPECT_EQ(texts, c.texts) << c.id;
            EXPECT_EQ(labels, c.labels) << c.id;
            // The key goes to whatever holds the focus instead of to the prompt itself. That also
            // proves that the prompt took the focus when it opened, which a user pressing Enter
            // relies on.
            QTest::keyClick(QApplication::focusWidget(), enter ? Qt::Key_Return : Qt::Key_Escape);
            settle();
            ASSERT_FALSE(got.empty()) << c.id;
            EXPECT_EQ(got.back(), enter ? c.on_enter : c.on_escape) << c.id << (enter ? " Enter" : " Escape");
            // Cleared so that the check for an empty list in the next round means something: an
            // old answer left here would pass for a new one.
            got.clear();
        }

    for (const bool dark : {true, false}) {
        ui::kit::show_dark_theme(dark);
        qt.ask_save_changes("Save the changes to “Trip”?", [](core::SaveAnswer) {});
        settle();
        auto* box = shown_prompt("save-changes-prompt");
        ASSERT_NE(box, nullptr);
        const QImage picture = box->grab().toImage();
        save_picture(box, picture_folder / (dark ? "save-prompt-dark.png" : "save-prompt-light.png"));
        const auto& colors = ui::palette::theme_variant_style(dark);
        // The point is halfway across and 20 pixels above the lower edge, where the prompt has to
        // show its bare surface. It is compared with the palette of the theme just switched to,
        // and the label's colour is read from its palette because its pixels would be blended at
        // the edges of the letters.
        EXPECT_EQ(picture.pixelColor(box->width() / 2, box->height() - 20), ui::kit::qcolor(colors[ui::palette::Role::surface]))
            << dark;
        EXPECT_EQ(box->findChild<QLabel*>()->palette().color(QPalette::WindowText),
                  ui::kit::qcolor(colors[ui::palette::Role::text]))
            << dark;
        box->reject();
        settle();
    }
}

TEST_F(Window, ChangesInOneTurnBecomeOneRefresh) {
    int changes = 0;
    QObject::connect(&window->entity(), &EditorEntity::changed, [&] { ++changes; });
    // Five calls in a row, with no event handled between them, have to be folded into one signal.
    // This is what keeps an operation that reports several changes from refreshing the whole
    // window several times.
    for (int i = 0; i < 5; ++i) window->entity().notify();
    settle();
    EXPECT_EQ(changes, 1);
}

TEST_F(Window, TheTickPaintsTheProgramPicture) {
    add_sample();
    window->ops().set_view_size(480);
    // With the timer off this single call asks for the picture of the current position. The settle
    // after it waits for the work to be done and for the result to reach the canvas.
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
    // 125 ticks of 16 ms make exactly 2000 ms. The playhead may be off by up to one tick, hence
    // the tolerance of 0.016 s, and the timecode has to read two seconds and no frames.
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
    // The job's number is 1 because it is the first one queued in this new window.
    window->ops().cancel_export(1);
    // Cancelling only asks the export's thread to stop, and the button goes once the end has been
    // reported back. The loop allows 200 rounds of at least 5 ms, so a second or more, and leaves
    // as soon as the button is gone.
    for (int i = 0; i < 200 && find<QWidget>("export-progress"); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        settle();
    }
    EXPECT_EQ(find<QWidget>("export-progress"), nullptr);
}

// While playing, the window leaves alone what playing cannot change; a running export's progress
// is not among them.
TEST_F(Window, TheRunningExportsProgressMovesOnWhilePlaying) {
    add_sample();
    window->entity().exports().queue_export(*window->entity().editor().active_tab(),
                                            *export_::presets::export_choice_by_id("youtube_1080p"), folder / "a.mp4",
                                            false, false, false);
    window->ops().play_pause();
    ASSERT_TRUE(window->entity().monitor().playing());
    settle();
    // Finds the button anew at each call because an update may replace it, and gives a readable
    // text when there is none so that a failure says what was wrong.
    const auto shown = [this] {
        auto* pill = find<ui::components::button::Button>("export-progress");
        return pill ? pill->record().label : std::string("no export shown");
    };
    EXPECT_EQ(shown(), "Exporting 0%");
    export_progress->store(0.42f);
    // Each round ticks the monitor as playback would, while the clock stands still. The playhead
    // therefore does not reach the end of the 4 s sequence, however many rounds are needed, and
    // the check that the monitor is still playing holds.
    for (int i = 0; i < 400 && shown() != "Exporting 42%"; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        window->entity().monitor().tick();
        settle();
    }
    EXPECT_EQ(shown(), "Exporting 42%");
    EXPECT_TRUE(window->entity().monitor().playing());
    window->ops().cancel_export(1);
    for (int i = 0; i < 400 && find<QWidget>("export-progress"); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        settle();
    }
    EXPECT_EQ(find<QWidget>("export-progress"), nullptr);
}

// Turning the assistant on or off from the app menu sets the indicator from inside the menu's
// own click, and the mode switch sets the mode from inside its own press: both rebuild the title
// bar they sit in, whose old parts must outlive the event that is still running on them.
TEST_F(Window, TheTitleBarMayBeRebuiltFromItsOwnMenuAndSwitch) {
    add_sample();
    ui::kit::set_app_menus({{"View", {{ui::kit::AppMenuAction{"Assistant", {"window_test::ToggleAssistant", ""}}}}}});
    // Decides by what the title bar shows now: with a chip present it removes it, otherwise it
    // adds one. Either way the title bar is rebuilt while the menu's click is still being handled,
    // which is the situation under test.
    ui::kit::listen_app("window_test::ToggleAssistant", [this](const ui::kit::Action&) {
        window->set_assistant_chip(find<QWidget>("ai-connect-chip") ? std::nullopt
                                                                         : std::optional<AssistantChip>(AssistantChip{"VO Duzuduv on"}));
    });
    auto* bar = window->findChild<ui::chrome::TitleBar*>();
    ASSERT_NE(bar, nullptr);
    // A rebuilt strip holds the menus just set.
    window->set_assistant_chip(AssistantChip{"VO Duzuduv on"});
    window->set_assistant_chip(std::nullopt);
    settle();
    for (bool on : {true, false}) {
        // A guarded pointer, so the test can tell three moments apart: the strip exists before the
        // click, still exists while the click is handled, and is gone some time later.
        QPointer<ui::chrome::MenuStrip> strip = bar->menu_strip();
        ASSERT_TRUE(strip);
        QTest::mouseClick(strip->buttons().at(0), Qt::LeftButton);
        QMenu* top = nullptr;
        ASSERT_TRUE(QTest::qWaitFor([&] { return (top = qobject_cast<QMenu*>(QApplication::activePopupWidget())); }));
        ASSERT_FALSE(top->actions().isEmpty());
        QTest::mouseClick(top, Qt::LeftButton, {}, top->actionGeometry(top->actions().back()).center());
        QMenu* view = nullptr;
        ASSERT_TRUE(QTest::qWaitFor([&] {
            view = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            // Opening the submenu leaves the first popup open, so waiting for any popup would
            // return at once with the wrong one. The wait ends when the active popup is a
            // different menu.
            return view && view != top;
        }));
        QAction* toggle = view->actions().at(0);
        QPointer<QMenu> top_alive(top), view_alive(view);
        bool alive_after_handler = false;
        // Qt runs slots in the order they were connected, so this one comes after those already on
        // the action. At that moment both popups and the old strip have to be alive still, because
        // Qt goes on using them until the click has been handled.
        QObject::connect(toggle, &QAction::triggered, [&] { alive_after_handler = top_alive && view_alive && strip; });
        QTest::mouseClick(view, Qt::LeftButton, {}, view->actionGeometry(toggle).center());
        EXPECT_TRUE(alive_after_handler) << "a popup was freed inside its own click";
        EXPECT_EQ(find<QWidget>("ai-connect-chip") != nullptr, on);
        // The old strip has to be deleted in the end, or each rebuild would leave one behind.
        // qWaitFor turns the event loop and carries out deferred deletions as well, which makes it
        // the right wait here.
        EXPECT_TRUE(QTest::qWaitFor([&] { return strip.isNull(); }));
    }
    QPointer<ui::components::segmented::SegmentedControl> mode = find<ui::components::segmented::SegmentedControl>("mode-switch");
    ASSERT_TRUE(mode);
    // Three quarters of the way across a switch of two segments lies in the second one, Advanced.
    // The child is held apart from the switch because it is the widget that receives the press.
    QPointer<QWidget> segment = mode->childAt(QPoint(mode->width() * 3 / 4, mode->height() / 2));
    ASSERT_TRUE(segment);
    // Press and release are sent separately so the state between them can be checked. The mode
    // changes on the press, and the release still has to find its widget; if that widget were gone
    // the expectation fails and the release is skipped.
    QTest::mousePress(segment, Qt::LeftButton, {}, segment->rect().center());
    EXPECT_TRUE(ui::kit::AppFlags::instance().advanced());
    EXPECT_TRUE(mode && segment) << "the mode switch was freed inside its own press";
    if (segment)
        QTest::mouseRelease(segment, Qt::LeftButton, {}, segment->rect().center());
    EXPECT_TRUE(QTest::qWaitFor([&] { return mode.isNull(); }));
    EXPECT_NE(find<QWidget>("mode-switch"), nullptr);
    // The first listener captures the fixture, which ends with this test. An empty one is
    // registered under the same name so that the action does not lead to a destroyed object
    // afterwards.
    ui::kit::listen_app("window_test::ToggleAssistant", [](const ui::kit::Action&) {});
}

// The assistant's chip: a dot in the state's colour, and a click opens the assistant's settings.
TEST_F(Window, TheAssistantChipShowsItsStateAndOpensItsSettings) {
    if (!ui::kit::is_registered("shell::AiConnectSettings")) ui::kit::register_action_name("shell::AiConnectSettings");
    int opened = 0;
    ui::kit::listen_app("shell::AiConnectSettings", [&](const ui::kit::Action&) { ++opened; });
    EXPECT_EQ(find<QWidget>("ai-connect-chip"), nullptr);
    struct Case {
        AssistantChip chip;
        const char* colour;
    };
    for (const Case& c : {Case{{"VO Duzuduv on", AssistantChip::State::On}, "muted.foreground"},
                          Case{{"Claude connected", AssistantChip::State::Connected}, "success.background"},
                          Case{{"Claude is working", AssistantChip::State::Working}, "primary.background"}}) {
        window->set_assistant_chip(c.chip);
        settle();
        auto* chip = find<QWidget>("ai-connect-chip");
        ASSERT_NE(chip, nullptr) << c.chip.text;
        EXPECT_EQ(chip->height(), 24);
        EXPECT_GE(chip->width(), 28);
        const auto& items = window->title_bar()->trailing()->record().items;
        ASSERT_FALSE(items.empty());
        EXPECT_EQ(items.front().element, chip) << "the chip comes first on the right";
        EXPECT_FALSE(items.front().entry.has_value()) << "the chip has no entry in the overflow menu";
        const QImage shot = chip->grab().toImage();
        // The dot is sampled 17 pixels from the chip's left edge at half its height. The image is
        // in device pixels, so the x has to be multiplied by the pixel ratio; the height is taken
        // from the image and is scaled already.
        const QColor dot = shot.pixelColor(int(17 * shot.devicePixelRatio()), shot.height() / 2);
        const QColor want = ui::kit::current_theme().color(c.colour);
        // Adds up the differences of red, green and blue and allows 24 in all, as the dot's round
        // edge may blend with the chip behind it. The three state colours have to be told apart
        // within that.
        EXPECT_LE(std::abs(dot.red() - want.red()) + std::abs(dot.green() - want.green()) + std::abs(dot.blue() - want.blue()),
                  24)
            << c.chip.text << " " << dot.name().toStdString();
    }
    QTest::mouseClick(find<QWidget>("ai-connect-chip"), Qt::LeftButton);
    EXPECT_EQ(opened, 1);
    window->set_assistant_chip(std::nullopt);
    settle();
    EXPECT_EQ(find<QWidget>("ai-connect-chip"), nullptr);
    // The listener above counts in a local variable of this test by reference, so it is followed
    // by one that touches nothing before the variable goes away.
    ui::kit::listen_app("shell::AiConnectSettings", [](const ui::kit::Action&) {});
}

// The keys reach the editor after a sheet, after a click on a control outside the work area and
// after the focused control went away; a text field keeps them, and so does a move with Tab.
TEST_F(Window, TheKeysComeBackToTheEditorWheneverTheFocusLeavesIt) {
    add_sample();
    QApplication::setActiveWindow(window.get());
    window->timeline()->setFocus();
    settle();
    ASSERT_EQ(QApplication::focusWidget(), window->timeline());
    QPointer<QPushButton> outside = new QPushButton("outside", window->title_bar());
    outside->show();
    // The reason passed with the focus matters: a focus that came by mouse to a control outside
    // the work area is sent back to the timeline, while the same button reached by Tab keeps it
    // further down.
    outside->setFocus(Qt::MouseFocusReason);
    settle();
    EXPECT_EQ(QApplication::focusWidget(), window->timeline()) << "a click on the title bar";

    QPointer<QPushButton> inside = new QPushButton("inside", static_cast<QWidget*>(window->timeline())->parentWidget());
    inside->show();
    inside->setFocus(Qt::MouseFocusReason);
    settle();
    EXPECT_EQ(QApplication::focusWidget(), inside.data()) << "a control of the work area keeps it";
    // Deleting the widget that has the focus leaves the window without one, or with one that Qt
    // picks. After the settle it has to be the timeline again, or space and the other keys would
    // stop working until the next click.
    delete inside.data();
    settle();
    EXPECT_EQ(QApplication::focusWidget(), window->timeline()) << "the focused control went away";

    window->ops().open_sequence_sheet(0);
    settle();
    ASSERT_NE(window->sheet(), nullptr);
    // Moves the focus to the title bar while the sheet is open, so that closing the sheet cannot
    // restore the right place by luck. The editor itself has to bring the focus back to the
    // timeline.
    outside->setFocus(Qt::OtherFocusReason);
    window->sheet()->reject();
    settle();
    EXPECT_EQ(QApplication::focusWidget(), window->timeline()) << "after the sheet";

    QPointer<QLineEdit> field = new QLineEdit(window->title_bar());
    field->show();
    field->setFocus(Qt::MouseFocusReason);
    settle();
    EXPECT_EQ(QApplication::focusWidget(), field.data()) << "a text field keeps the keys";
    // The key stroke tells the window that the user is moving by Tab. Where Tab would lead depends
    // on the layout, so the next line names the target itself and gives Tab as the reason.
    QTest::keyClick(field, Qt::Key_Tab);
    outside->setFocus(Qt::TabFocusReason);
    settle();
    EXPECT_EQ(QApplication::focusWidget(), outside.data()) << "a move by Tab stays";
    delete field.data();
    delete outside.data();
    settle();
    // The last check goes through the keys and not the focus pointer: with both extra widgets
    // deleted, space sent to whatever has the focus has to start playback.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    EXPECT_TRUE(window->ops().read().monitor->playing());
    window->ops().stop_playback();
}

// Contrast as the accessibility guidelines reckon it, of two colours on screen.
double contrast(QColor a, QColor b) {
    auto lum = [](QColor c) {
        auto f = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
        return 0.2126 * f(c.redF()) + 0.7152 * f(c.greenF()) + 0.0722 * f(c.blueF());
    };
    const double x = lum(a), y = lum(b);
    return (std::max(x, y) + 0.05) / (std::min(x, y) + 0.05);
}

// The text of a label against what it stands on, as drawn: the commonest colour of its box is the
// ground, the colour farthest from it the ink.
double drawn_contrast(const QImage& shot, QRect box) {
    std::map<QRgb, int> counts;
    box = box.intersected(shot.rect());
    for (int y = box.top(); y <= box.bottom(); ++y)
        for (int x = box.left(); x <= box.right(); ++x) ++counts[shot.pixel(x, y)];
    if (counts.empty()) return 0;
    const QColor ground(std::max_element(counts.begin(), counts.end(), [](auto& a, auto& b) { return a.second < b.second; })->first);
    double best = 1;
    for (const auto& [pixel, n] : counts) best = std::max(best, contrast(QColor(pixel), ground));
    return best;
}

// A switch of theme with a document open: the document's name, its tab, the track names, the bin's
// names and the inspector's texts stay readable, and the monitor stands on the new background.
TEST_F(Window, EveryTextStaysReadableAfterASwitchOfTheme) {
    ui::kit::show_dark_theme(false);
    add_sample();
    window->ops().pick_workspace(0);
    window->set_assistant_chip(AssistantChip{"Claude connected", AssistantChip::State::Connected});
    settle();
    int switches = 0;
    std::error_code made;
    fs::create_directories(picture_folder, made);
    // Each theme comes twice, since colours kept from the first switch may show only when the
    // theme returns. The start is light, so the first round is a real change as well.
    for (bool dark : {true, false, true, false}) {
        ui::kit::show_dark_theme(dark);
        // One pass over the events has to be enough. Waiting longer would hide texts that turn
        // readable only after some later refresh.
        QApplication::processEvents();
        const QImage shot = window->grab().toImage();
        if (switches++ < 2)
            shot.save(QString::fromStdString((picture_folder / (dark ? "switched-dark.png" : "switched-light.png")).string()));
        std::vector<std::string> faint;
        size_t looked = 0;
        for (QWidget* w : window->findChildren<QWidget*>()) {
            QString text;
            if (auto* l = qobject_cast<QLabel*>(w)) text = l->text();
            else if (auto* f = dynamic_cast<ui::fit::FitLabel*>(w)) text = f->shown_text();
            // Leaves out empty and hidden texts and those of popups or other windows, whose pixels
            // are not in this picture. Labels scrolled wholly out of the window are passed over by
            // the rectangle test that follows.
            if (text.trimmed().isEmpty() || !w->isVisible() || w->window() != window.get()) continue;
            const QRect box(w->mapTo(window.get(), QPoint(0, 0)), w->size());
            if (!window->rect().intersects(box)) continue;
            ++looked;
            const double ratio = drawn_contrast(shot, QRect(box.topLeft() * shot.devicePixelRatio(), box.size() * shot.devicePixelRatio()));
            // 4.5 to 1 is the usual least contrast for text of normal size. Failing labels are
            // collected with name, text and ratio, so one run reports all of them instead of
            // stopping at the first.
            if (ratio < 4.5)
                faint.push_back(fmt::format("{} \"{}\" {:.2f}", w->objectName().toStdString(), text.toStdString(), ratio));
        }
        // Guards against a pass that means nothing: had the search found hardly any label, the
        // list of faint ones would be empty too.
        EXPECT_GT(looked, 10u);
        EXPECT_TRUE(faint.empty()) << (dark ? "dark: " : "light: ") << fmt::format("{}", fmt::join(faint, ", "));
        QColor ground = ui::kit::current_theme().color("background");
        ground.setAlphaF(1.0f);
        EXPECT_EQ(window->canvas()->background(), ground) << dark;
    }
}

// A change of language shows in the whole window at once, not at the next click.
TEST_F(Window, AChangeOfLanguageShowsAtOnce) {
    add_sample();
    l10n::set_language(l10n::Language::Deutsch);
    QEvent change(QEvent::LanguageChange);
    // Sent straight to the window, so it is handled before the call returns. The labels are read
    // with no settle in between, which is what makes the change immediate. The event lives on the
    // stack because sendEvent, unlike postEvent, does not take it over.
    QCoreApplication::sendEvent(window.get(), &change);
    auto* workspace = find<ui::components::segmented::SegmentedControl>("workspace");
    ASSERT_NE(workspace, nullptr);
    EXPECT_EQ(workspace->record().segments[0].label, "Schnitt");
    EXPECT_EQ(find<ui::components::button::Button>("export")->record().label, "Exportieren");
    settle();
    save_picture(window.get(), picture_folder / "switched-german.png");
    l10n::set_language(l10n::Language::English);
    QCoreApplication::sendEvent(window.get(), &change);
    EXPECT_EQ(find<ui::components::button::Button>("export")->record().label, "Export");
}

TEST_F(Window, TheExportSheetsChoiceIsRememberedAndQueuedWhereTheUserSaves) {
    // Without a document, and then with an unknown choice, the call has to do nothing at all: no
    // dialog opens and no choice is stored. Both are checked before the first valid call, whose
    // effects would hide a mistake.
    window->ops().export_with_preset("prores", false, false, true);
    EXPECT_TRUE(dialogs->asked.empty()) << "nothing without a tab";
    add_sample();
    window->ops().export_with_preset("no such choice", false, false, true);
    EXPECT_TRUE(dialogs->asked.empty());
    EXPECT_TRUE(stored_presets.empty());

    window->ops().export_with_preset("prores", true, true, true);
    // The choice is stored as soon as the export is asked for, before the dialog is answered. The
    // audio case below shows the consequence: the dialog is cancelled and the choice is remembered
    // all the same.
    EXPECT_EQ(stored_presets, std::vector<uint8_t>{9});
    ASSERT_EQ(dialogs->asked, std::vector<std::string>{"save as: Demo.mov"});
    dialogs->answer_save(folder / "Clip.mp4");
    settle();
    const auto& jobs = window->entity().exports().entries();
    ASSERT_EQ(jobs.size(), 1u);
    // The user typed Clip.mp4, but the chosen format writes mov, so the extension is replaced and
    // the name kept.
    EXPECT_EQ(jobs[0].name, "Clip.mov");
    EXPECT_EQ(dialogs->toasts.back(), "Added to the export queue.");

    // Cancelling the dialog queues nothing.
    window->ops().export_with_preset("audio", false, false, false);
    EXPECT_EQ(stored_presets.back(), 11);
    dialogs->answer_save(std::nullopt);
    settle();
    EXPECT_EQ(window->entity().exports().entries().size(), 1u);
    window->ops().cancel_export(1);
    for (int i = 0; i < 200 && window->entity().exports().entries()[0].state == ops::ExportState::Running; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        settle();
    }
}


// Three video tracks, two audio tracks, clips with a transition, captions, markers and In/Out.
document::Document timeline_document() {
    using namespace tab::testing;
    Document d = sample_document();
    Sequence& s = main_sequence(d);
    // Builds audio tracks as well, whose kind and role are set afterwards. Until that is done such
    // a track counts as whatever kind a new Track has.
    auto video = [](uint64_t id, std::string name, std::vector<Clip> clips) {
        Track t;
        t.id = id;
        t.name = std::move(name);
        t.clips = make_shared_list(std::move(clips));
        return t;
    };
    auto named = [](Clip c, std::string name) {
        c.name = std::move(name);
        return c;
    };
    Track v1 = video(kVideoTrack, "", {named(Clip::make(3, ClipSource::media(kMedia), r(0), r(4)), "Interview"),
                                       named(Clip::make(4, ClipSource::media(kMedia), r(4), r(6)), "Street")});
    document::Transition t;
    t.id = 60;
    // The transition sits on the cut between the two clips, where the first one ends and the
    // second begins at 4 s. At any other time it would belong to no cut.
    t.at = r(4);
    t.duration = r(1);
    v1.transitions = make_shared_list(std::vector<document::Transition>{t});
    Track v2 = video(20, "Interview", {named(Clip::make(21, ClipSource::media(kMedia), r(2), r(3)), "B-roll")});
    Track v3 = video(22, "V3", {named(Clip::make(23, ClipSource::title({}), r(1), r(2)), "Title")});
    Track a1 = video(kAudioTrack, "", {named(Clip::make(7, ClipSource::media(kMedia), r(0), r(10)), "Voice")});
    a1.kind = TrackKind::audio;
    a1.role = document::TrackRole::dialogue;
    Track a2 = video(24, "A2", {named(Clip::make(25, ClipSource::media(kMedia), r(3), r(5)), "Song")});
    a2.kind = TrackKind::audio;
    a2.role = document::TrackRole::music;
    s.video_tracks = make_shared_list(std::vector<Track>{v1, v2, v3});
    s.audio_tracks = make_shared_list(std::vector<Track>{a1, a2});
    s.captions = make_shared_list(std::vector<document::Caption>{{r(1), r(3), "Hello there", std::nullopt}});
    s.markers = make_shared_list(std::vector<document::Marker>{{70, r(6), r(0), "Chorus", "", "#e0a800"}});
    s.in_out = document::time::TimeRange{r(2), r(5)};
    // The highest id used above is 70. Starting new ids at 100 keeps a clip or title added by a
    // test from getting an id that is already taken.
    d.timeline.next_id = 100;
    return d;
}

// The same with its media a real clip made by ffmpeg: 4 s of 128 x 72 pictures and a tone.
document::Document timeline_document_with_clip() {
    // Static, so the media folder is set up once and shared by the tests that ask for a real clip.
    static const platform::media::testing::TestMedia media(ZVP_TEST_OUTPUT "/media");
    document::Document d = timeline_document();
    // make_writable gives a version of the shared list, and then of the item, that may be changed,
    // so the edit belongs to this document. The relative path is dropped further down because it
    // would still name the sample's file.
    auto& item = d.timeline.media.make_writable()[0].make_writable();
    item.path = media.get("h264.mp4");
    item.relative.reset();
    item.width = 128;
    item.height = 72;
    item.duration = tab::testing::r(4);
    return d;
}

// Adds the richer document and the means to aim at it: clicks by widget name, entries of popovers,
// and points on a lane computed by the same layout functions the timeline uses, so that tests do
// not carry pixel positions of their own.
class TimelineWindow : public Window {
  protected:
    tab::DocumentTab& open_timeline(bool real_clip = false) {
        tab::DocumentTab& tab = window->ops().add_tab(
            tab::DocumentTab::opened(real_clip ? timeline_document_with_clip() : timeline_document(), "Cut"),
            tab::kNoGuideTemplate);
        settle();
        return tab;
    }
    // Repaints until the background work has filled the pictures and waveforms in.
    void settle_pictures() {
        for (int i = 0; i < 100; ++i) {
            window->timeline()->repaint();
            settle();
            // Both kinds of background work count, the picture job and the waveforms still
            // awaited. At least four rounds are made even when nothing seems busy, because a paint
            // has to happen first to request the work. The limit of 100 rounds ends the wait if a
            // job does not finish.
            const bool busy = tab().caches.picture_job || !tab().caches.waveforms_pending.empty();
            if (!busy && i > 2) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        window->timeline()->repaint();
    }
    tab::DocumentTab& tab() { return *window->entity().editor().active_tab(); }
    // Reads the active sequence afresh at each call, so it reflects the latest edit. A missing
    // track throws, which the deletion tests use as their proof; fetch the track again after an
    // edit instead of keeping the reference.
    const document::Track& track(uint64_t id) {
        const document::Sequence& s = *commands::find_active_sequence(tab().current_project());
        for (const auto* list : {&s.video_tracks, &s.audio_tracks})
            for (const auto& t : **list)
                if (t->id == id) return *t;
        throw std::runtime_error("no track");
    }
    // A point in the middle of the track's lane at the time, in window coordinates.
    std::pair<float, float> point_on(uint64_t track_id, document::time::Rational time) {
        // The bounds are known once the timeline has been laid out, so a document has to be open
        // and settled before this is called. Lanes are placed below the ruler and moved up by the
        // vertical scroll.
        const auto bounds = *window->entity().editor().timeline_bounds;
        for (const auto& lane : timeline::lane_layout(*commands::find_active_sequence(tab().current_project()), false))
            if (lane.track_id == track_id)
                return {bounds.x + timeline::time_to_x(tab().view, time),
                        bounds.y + timeline::kRulerHeight + lane.top + lane.height / 2 - tab().view.vertical_scroll};
        throw std::runtime_error("no lane");
    }
    // Clicks an entry of the open popover.
    void choose(const char* popover_name, const char* entry_name) {
        auto* popover = find<ui::kit::Popover>(popover_name);
        ASSERT_TRUE(popover && popover->is_open()) << popover_name;
        QWidget* entry = popover->content()->findChild<QWidget*>(entry_name);
        ASSERT_NE(entry, nullptr) << entry_name;
        QTest::mouseClick(entry, Qt::LeftButton, {}, entry->rect().center());
        settle();
    }
    void click(const char* name, Qt::MouseButton button = Qt::LeftButton) {
        QWidget* w = find<QWidget>(name);
        ASSERT_NE(w, nullptr) << name;
        QTest::mouseClick(w, button, {}, w->rect().center());
        settle();
    }
};

TEST_F(TimelineWindow, TheAreaFitsTheSequenceOnFirstShowAndPaintsThePlayhead) {
    open_timeline();
    TimelineArea* area = window->timeline();
    ASSERT_TRUE(area->isVisible());
    EXPECT_EQ(area->objectName(), "timeline-area");
    EXPECT_TRUE(tab().view.fitted);
    // The track headers take 216 pixels on the left, so time 0 is drawn at x 216 of the area. The
    // view's width has to leave them out, or fitting the sequence would make it too wide by that
    // much.
    EXPECT_EQ(tab().view.width, area->width() - 216.0f);
    ASSERT_TRUE(window->entity().editor().timeline_bounds);
    EXPECT_EQ(window->entity().editor().timeline_bounds->width, area->width());

    // At 50 pixels a second the 2 s mark lies at 216 + 2 * 50 = 316, where the playhead is looked
    // for, and the end of the clip at 5 s lies at 216 + 250 = 466.
    tab().view.zoom = 50;
    window->ops().set_playhead(tab::testing::r(2));
    settle();
    tab().selection.clips = {21};
    area->refresh();
    const QImage image = area->grab().toImage();
    const auto& palette = ui::palette::theme_variant_style(ui::kit::current_theme().dark);
    // The playhead line at x 316, below the ruler.
    EXPECT_EQ(image.pixelColor(316, 200).rgb(), ui::kit::qcolor(palette[ui::palette::Role::accent]).rgb());
    // The selected clip on V2 (2 s to 5 s, body 316 to 464) is outlined 1 px outside its body: its
    // right border is centred on x 465.
    const QColor selection = ui::kit::qcolor(timeline::colour(palette, timeline::Colour::selection));
    // The middle of V2's lane from the top: 30 for the ruler, 40 above the first video lane, 60
    // for V3, which is drawn above V2, and half of V2's own 60.
    const int v2_mid = 30 + 40 + 60 + 30;
    auto near = [](QColor a, QColor b) {
        return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue()) < 40;
    };
    // Three samples on one line fix the outline's place: on the border at 465, just outside at 468
    // and inside the clip at 400. Only the first may have the selection colour. The tolerance of
    // 40 over three channels allows for a border that is blended with what lies under it.
    EXPECT_TRUE(near(image.pixelColor(465, v2_mid), selection));
    EXPECT_FALSE(near(image.pixelColor(468, v2_mid), selection));
    EXPECT_FALSE(near(image.pixelColor(400, v2_mid), selection));
}

TEST_F(TimelineWindow, HeaderTagsAndLabels) {
    open_timeline();
    struct Case {
        uint64_t id;
        const char* tag;
        const char* label;
    };
    // A name that merely repeats the track's own tag says nothing, so V3 and A2 show what the
    // track is for instead, as do the unnamed tracks. V2 is named Interview and keeps that.
    for (Case c : {Case{2, "V1", "Video"}, Case{20, "V2", "Interview"}, Case{22, "V3", "Above the video"},
                   Case{5, "A1", "Speech"}, Case{24, "A2", "Music"}}) {
        auto* tag = find<QLabel>(fmt::format("track-tag-{}", c.id).c_str());
        auto* label = find<QLabel>(fmt::format("track-label-{}", c.id).c_str());
        ASSERT_TRUE(tag && label) << c.id;
        EXPECT_EQ(tag->text().toStdString(), c.tag);
        EXPECT_EQ(label->text().toStdString(), c.label);
    }
    // The tag's tooltip names what it does and the industry's word for it.
    QWidget* tag = find<QWidget>("track-tag-20");
    // The help event is made by hand because a real tooltip would need the pointer to rest for a
    // while. Its positions are given both in the widget and on the screen, as Qt does.
    QHelpEvent help(QEvent::ToolTip, tag->rect().center(), tag->mapToGlobal(tag->rect().center()));
    QApplication::sendEvent(tag, &help);
    auto* tip = dynamic_cast<ui::components::tooltip::Tip*>(ui::kit::showing_tip());
    ASSERT_NE(tip, nullptr);
    EXPECT_EQ(tip->content().title, "Where new clips go");
    EXPECT_EQ(tip->content().alias, "Source patching");
    ui::kit::hide_tip();
    // In advanced mode the lock joins the buttons and the names still read whole.
    ui::kit::AppFlags::instance().set_advanced(true);
    settle();
    for (uint64_t id : {22u, 24u}) {
        auto* label = find<QLabel>(fmt::format("track-label-{}", id).c_str());
        ASSERT_NE(label, nullptr);
        EXPECT_NE(find<QWidget>(fmt::format("track-lock-{}", id).c_str()), nullptr);
        // With the lock added there is less room for the name. The label has to be at least as
        // wide as its text, or the name would be cut off.
        EXPECT_GE(label->width(), label->fontMetrics().horizontalAdvance(label->text())) << label->text().toStdString();
    }
    ui::kit::AppFlags::instance().set_advanced(false);
    settle();
    // A track named like another position's tag keeps its name.
    document::Track v;
    v.name = "V2";
    EXPECT_EQ(track_header_text(v, {timeline::LaneKind::Track, false, 0, 1, 0, 60}).label, "V2");
    v.name = "";
    v.kind = document::TrackKind::audio;
    EXPECT_EQ(track_header_text(v, {timeline::LaneKind::Track, true, 1, 1, 0, 52}).label, "Sound");
}

// A row rebuilt for a change (here every row, for advanced mode) is gone from the window at once,
// before the event loop deletes it: left shown until then, it was painted under its replacement.
TEST_F(TimelineWindow, AReplacedHeaderRowIsGoneBeforeItsDeletion) {
    open_timeline();
    // Counts over all widgets of the program and not just the window's children, so an old row
    // that was taken out of the window but left showing is counted too.
    auto shown_rows = [] {
        int shown = 0;
        for (QWidget* w : QApplication::allWidgets())
            shown += w->objectName() == "track-head-24" && w->isVisible() ? 1 : 0;
        return shown;
    };
    ASSERT_EQ(shown_rows(), 1);
    ui::kit::AppFlags::instance().set_advanced(true);
    // Refreshed directly, with no events handled afterwards, so an old row waiting for its
    // deletion still exists at the next line. The count of one then means that it is hidden at
    // once.
    window->refresh();
    EXPECT_EQ(shown_rows(), 1);
    ui::kit::AppFlags::instance().set_advanced(false);
    settle();
}

TEST_F(TimelineWindow, HeaderMeterLockAndTarget) {
    // A level at the floor gives no meter at all, not one of height 0. Full level fills 28 pixels,
    // and 0.0316, about -30 dB, gives 14, so half the height stands for half of a 60 dB range.
    EXPECT_FALSE(header_meter(0.001f));
    EXPECT_FLOAT_EQ(header_meter(1.0f)->height, 28.0f);
    EXPECT_TRUE(header_meter(1.0f)->loud);
    EXPECT_NEAR(header_meter(0.0316f)->height, 14.0f, 0.1f);
    EXPECT_FALSE(header_meter(0.0316f)->loud);

    open_timeline();
    // Levels are kept by track id and not by position. Only track 5 gets one here, so its row
    // shows a meter and the row of track 24 shows none.
    window->entity().monitor().track_levels[5] = 1.0f;
    window->refresh();
    EXPECT_NE(find<QWidget>("track-meter-5"), nullptr);
    EXPECT_EQ(find<QWidget>("track-meter-24"), nullptr);
    // Simple mode: no lock on unlocked tracks, no highlighted target.
    EXPECT_EQ(find<QWidget>("track-lock-2"), nullptr);
    ui::kit::AppFlags::instance().set_advanced(true);
    settle();
    EXPECT_NE(find<QWidget>("track-lock-2"), nullptr);
    click("track-tag-20");
    EXPECT_EQ(tab().video_target, 20u);
    // Opening the document leaves one entry in the history. It is still the only one after the
    // target changed, so choosing where clips go cannot be undone and does not mark the document
    // as edited.
    EXPECT_EQ(tab().history.steps().size(), 1u);  // no undo step
}

TEST_F(TimelineWindow, HeaderButtonsRecordUndoStepsAndRowsFollowTheScroll) {
    open_timeline();
    click("track-mute-24");
    EXPECT_TRUE(track(24).muted);
    // Muting a sound track and hiding a picture track set the same field and share this step's
    // name, as the check on track 2 below does for the picture side.
    EXPECT_EQ(tab().history.current_step().label, "Show or hide track");
    click("track-solo-24");
    EXPECT_TRUE(track(24).solo);
    EXPECT_EQ(tab().history.current_step().label, "Solo");
    click("track-hide-2");
    EXPECT_TRUE(track(2).muted);
    ui::kit::AppFlags::instance().set_advanced(true);
    settle();
    click("track-lock-22");
    EXPECT_TRUE(track(22).locked);
    EXPECT_EQ(tab().history.current_step().label, "Lock or unlock track");
    ui::kit::AppFlags::instance().set_advanced(false);
    settle();
    EXPECT_NE(find<QWidget>("track-lock-22"), nullptr);  // locked: shown in simple mode too

    // Delete track from the row's menu, opened by a right press.
    click("track-head-24", Qt::RightButton);
    QWidget* item = nullptr;
    // The menu may be a window of its own, so the entry is looked for among all widgets, and the
    // visible one is taken in case another row's menu holds an entry of the same name.
    for (QWidget* w : QApplication::allWidgets())
        if (w->objectName() == "track-delete" && w->isVisible()) item = w;
    ASSERT_NE(item, nullptr);
    QTest::mouseClick(item, Qt::LeftButton, {}, item->rect().center());
    settle();
    EXPECT_THROW(track(24), std::runtime_error);
    EXPECT_EQ(tab().history.current_step().label, "Delete track");
    window->ops().delete_track(5);  // the last audio track stays
    EXPECT_NO_THROW(track(5));

    // A shorter window leaves the lanes room to scroll.
    QWidget* row = find<QWidget>("track-head-5");
    window->resize(1280, 640);
    settle();
    tab().view.vertical_scroll = 40;
    window->refresh();
    settle();
    // The scroll is read back after the refresh, since the view may limit the 40 that was asked
    // for to what the shorter window can scroll. The checks below use the value in force.
    const float scroll = tab().view.vertical_scroll;
    EXPECT_GT(scroll, 0.0f);
    // With A2 deleted, A1 lies below three video lanes of 60 and the 40 above them, at 220. A row
    // keeps its place within the content and the content as a whole moves up by the scroll, so
    // scrolling does not have to move the rows one by one.
    EXPECT_EQ(row->y(), static_cast<int>(40 + 60 * 3));  // its lane's top in the content
    EXPECT_EQ(row->parentWidget()->y(), -static_cast<int>(scroll));
}

TEST_F(TimelineWindow, PointerEventsReachTheListenersInWindowCoordinates) {
    open_timeline();
    // Takes the place of the editor's operations and writes each call down as text, so the test
    // sees exactly what the area reports and no document changes. It is given a copy of the real
    // window's state to draw from.
    ops::RecordingOps recording;
    recording.fields = window->ops().read();
    TimelineArea area(recording, window.get());
    area.setGeometry(10, 20, 800, 300);
    area.show();
    settle();
    // Showing the area already caused calls of its own. They are taken and dropped here so that
    // the list below starts with the first press.
    recording.take();
    QTest::mousePress(&area, Qt::LeftButton, Qt::ShiftModifier, QPoint(300, 100));
    // Once a drag has begun the area has to go on reporting it outside its own edges. With the
    // area at (10, 20), the point (900, 400) becomes 910, 420 in the window.
    QTest::mouseMove(&area, QPoint(900, 400));  // outside the area
    QTest::mouseRelease(&area, Qt::LeftButton, {}, QPoint(900, 400));
    QTest::mousePress(&area, Qt::RightButton, {}, QPoint(250, 50));
    // Qt counts 120 for one notch of a wheel, so 240 is two notches. They are reported as 60,
    // which is 30 a notch, together with a C for the Ctrl key held.
    QWheelEvent wheel(QPointF(400, 100), area.mapToGlobal(QPointF(400, 100)), QPoint(), QPoint(0, 240), Qt::NoButton,
                      Qt::ControlModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(&area, &wheel);
    std::vector<std::string> calls;
    for (const std::string& c : recording.take())
        if (!c.starts_with("set_timeline_bounds")) calls.push_back(c);
    EXPECT_EQ(calls, (std::vector<std::string>{"timeline_mouse_down 310 120 S", "timeline_drag_move 910 420",
                                               "timeline_drag_end 910 420", "timeline_context_press 260 70",
                                               "timeline_wheel 410 120 C 0 60"}));
    EXPECT_EQ(parse_media_drag(media_drag_payload(42, "a.mov"))->name, "a.mov");
    // The payload is the id, a line break and the name. Refused are an id that is no number, one
    // too large for 64 bits, and a text without the line break, so a drop from another program is
    // not taken for a media item.
    EXPECT_FALSE(parse_media_drag("x\nname"));
    EXPECT_FALSE(parse_media_drag("99999999999999999999\nname"));
    EXPECT_FALSE(parse_media_drag("42"));
}

TEST_F(TimelineWindow, WheelAndZoomActionsMoveTheView) {
    open_timeline();
    tab().view.zoom = 100;
    tab().view.start = 0;
    const auto bounds = *window->entity().editor().timeline_bounds;
    // The pointer is 316 - 216 = 100 pixels into the lanes, which at 100 pixels a second is the
    // time 1 s. A wheel amount of 200 times ln 2 doubles the zoom to 200. For 1 s to stay under
    // the pointer the view has to start at 1 - 100 / 200 = 0.5 s.
    window->ops().timeline_wheel({bounds.x + 316, bounds.y + 100, false, true, false, false}, 0, 200 * std::log(2.0f));
    EXPECT_NEAR(tab().view.zoom, 200, 1e-3);
    EXPECT_NEAR(tab().view.start, 0.5, 1e-4);
    window->ops().zoom_timeline(ops::TimelineZoom::Fit);
    // Fit leaves a twentieth of the sequence's length free, so 10.5 s have to go into the width.
    EXPECT_NEAR(tab().view.zoom, tab().view.width / (10 * 1.05), 1e-3);
}

TEST_F(TimelineWindow, ClipsShowPicturesAndWaveformsMadeInTheBackground) {
    open_timeline(true);
    tab().view.zoom = 40;
    settle_pictures();
    size_t images = 0;
    size_t bars = 0;
    // Reads the list of shapes to be painted rather than pixels. Images are the clips' pictures,
    // 56 high, and the fills 1.5 wide are the bars of the waveforms; 1.5 is held exactly by a
    // float, so the comparison is sound.
    for (const timeline::TimelineShape& shape : window->timeline()->paint_list().shapes) {
        if (const auto* image = std::get_if<timeline::ImageShape>(&shape)) {
            ++images;
            EXPECT_EQ(image->picture->height, 56);
        } else if (const auto* fill = std::get_if<timeline::FillShape>(&shape); fill && fill->rect.width == 1.5f) {
            ++bars;
        }
    }
    EXPECT_GT(images, 5u);
    EXPECT_GT(bars, 50u);
    EXPECT_FALSE(tab().caches.posters.empty());
    EXPECT_TRUE(tab().missing_media.empty());
}

TEST_F(TimelineWindow, MonitorToolsFollowTheViewAndTheMode) {
    open_timeline();
    auto shown = [this](const char* name) {
        QWidget* w = find<QWidget>(name);
        return w != nullptr && w->isVisible();
    };
    // Simple mode in the timeline view: the readout and the meter only.
    EXPECT_TRUE(shown("fps"));
    EXPECT_TRUE(shown("master-meter"));
    for (const char* hidden : {"monitor-which", "mark-in", "src-in", "source-scrub"}) EXPECT_FALSE(shown(hidden)) << hidden;
    ui::kit::AppFlags::instance().set_advanced(true);
    settle();
    for (const char* name : {"mark-in", "mark-out", "lift", "extract", "export-frame", "safe-areas"})
        EXPECT_TRUE(shown(name)) << name;
    window->ops().toggle_safe_areas();
    settle();
    EXPECT_TRUE(find<ui::widgets::IconButton>("safe-areas")->record().selected);

    // The source view: the switch, the scrub and the source buttons in place of the program's.
    window->ops().view_media(tab::testing::kMedia);
    settle();
    for (const char* name : {"monitor-which", "source-scrub", "src-in", "src-out", "src-insert", "src-overwrite"})
        EXPECT_TRUE(shown(name)) << name;
    EXPECT_FALSE(shown("mark-in"));
    EXPECT_EQ(find<ui::components::segmented::SegmentedControl>("monitor-which")->record().selected, 0u);
    auto* scrub = window->source_scrub();
    EXPECT_DOUBLE_EQ(scrub->record().max, 60.0);
    // 2.4004 s lies between two frames and has to settle on 2.4 s, which is frame 60 at 25 frames
    // a second. The timecode then reads 2 seconds and 10 frames, since 60 is 2 * 25 + 10.
    scrub->record().on_change(2.4004);
    settle();
    EXPECT_EQ(tab().source->position, tab::testing::r(12, 5));
    EXPECT_EQ(window->timecode()->text(), "00:00:02:10");
    EXPECT_EQ(window->of_total()->text(), "of 00:01:00:00");

    // Choosing the timeline while the source plays stops it first.
    window->ops().play_pause();
    // Source and timeline share one transport. Switching while the source plays has to stop it, or
    // the timeline would start to move from a play command that was meant for the source.
    ASSERT_TRUE(window->entity().monitor().playing());
    find<ui::components::segmented::SegmentedControl>("monitor-which")->record().on_change(1);
    settle();
    EXPECT_FALSE(window->entity().monitor().playing());
    EXPECT_FALSE(tab().source_mode);
    EXPECT_EQ(window->of_total()->text(), "of 00:00:10:00");

    // A source item of no length has no scrub; its buttons stay.
    document::Document doc = tab().current_project();
    document::MediaItem item = *doc.timeline.media->front();
    // A length of zero leaves the scrub without a range to move in, so it has to go, while marking
    // and inserting stay. The changed project is pushed into the history directly, and
    // set_source_mode below brings the window up to date.
    item.duration = {};
    doc.timeline.media = document::make_shared_list(std::vector<document::MediaItem>{item});
    tab().history.push("Edit", std::move(doc), {}, {});
    window->ops().set_source_mode(true);
    settle();
    EXPECT_FALSE(shown("source-scrub"));
    EXPECT_TRUE(shown("src-in"));
}

TEST_F(TimelineWindow, TypedTimeMovesThePlayhead) {
    open_timeline();
    EXPECT_EQ(window->of_total()->text(), "of 00:00:10:00");
    click("timecode");
    QLineEdit* entry = window->time_entry();
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->text(), "00:00:00:00");
    // A text that is no time has to close the field, say so in a toast and leave the playhead at
    // 0. The entry is fetched anew before each attempt below, as the old one is gone once it
    // closes.
    entry->setText("later");
    QTest::keyClick(entry, Qt::Key_Return);
    settle();
    EXPECT_EQ(dialogs->toasts.back(), "That is not a time this sequence can show.");
    EXPECT_EQ(window->time_entry(), nullptr);
    EXPECT_EQ(tab().playhead, tab::testing::r(0));
    click("timecode");
    entry = window->time_entry();
    entry->setText("00:00:03:05");
    QTest::keyClick(entry, Qt::Key_Return);
    settle();
    EXPECT_EQ(window->time_entry(), nullptr);
    // Five frames at 25 a second are a fifth of a second, so the playhead has to stand at exactly
    // 3.2 s, compared as a fraction and not as a rounded number.
    EXPECT_EQ(tab().playhead, tab::testing::r(3) + tab::testing::r(5, 25));
    EXPECT_EQ(window->timecode()->text(), "00:00:03:05");
    // Escape leaves the playhead where it was.
    click("timecode");
    window->time_entry()->setText("00:00:01:00");
    QTest::keyClick(window->time_entry(), Qt::Key_Escape);
    settle();
    EXPECT_EQ(window->time_entry(), nullptr);
    EXPECT_EQ(tab().playhead, tab::testing::r(3) + tab::testing::r(5, 25));
    // A press elsewhere closes the field and leaves the playhead.
    click("timecode");
    window->time_entry()->setText("00:00:01:00");
    QTest::mousePress(window->timeline(), Qt::LeftButton, {}, QPoint(600, 10));
    settle();
    EXPECT_EQ(window->time_entry(), nullptr);
    // A negative time is 0.
    click("timecode");
    window->time_entry()->setText("-00:00:02:00");
    QTest::keyClick(window->time_entry(), Qt::Key_Return);
    settle();
    EXPECT_EQ(tab().playhead, tab::testing::r(0));
    // Keys with Ctrl or Alt are the field's too: no binding of the window fires while it has focus.
    QApplication::setActiveWindow(window.get());
    click("timecode");
    ASSERT_NE(window->time_entry(), nullptr);
    window->time_entry()->setFocus();
    settle();
    // Two of these strokes are bound in the window: Ctrl+W would close the tab and space would
    // start playback. Afterwards the tab, the stopped monitor and the field all have to be as
    // before. The same Ctrl+W from the canvas then closes the tab, which shows that the binding
    // was in force.
    for (const auto& [key, mods] : {std::pair{Qt::Key_W, Qt::KeyboardModifiers(Qt::ControlModifier)},
                                    std::pair{Qt::Key_I, Qt::KeyboardModifiers(Qt::ControlModifier)},
                                    std::pair{Qt::Key_Space, Qt::KeyboardModifiers()}}) {
        QTest::keyClick(window->time_entry(), key, mods);
        settle();
    }
    EXPECT_EQ(window->entity().editor().tabs().size(), 1u);
    EXPECT_FALSE(window->entity().monitor().playing());
    ASSERT_NE(window->time_entry(), nullptr);
    QTest::keyClick(window->time_entry(), Qt::Key_Escape);
    settle();
    // Without the field the same stroke closes the tab.
    window->canvas()->setFocus();
    QTest::keyClick(window->canvas(), Qt::Key_W, Qt::ControlModifier);
    settle();
    EXPECT_TRUE(window->entity().editor().tabs().empty());
}

TEST_F(TimelineWindow, TheTimecodeFieldCountsInDropFrame) {
    document::Document d = timeline_document();
    auto& sequence = d.timeline.sequences.make_writable()[0].make_writable();
    sequence.video.rate = {30000, 1001};
    sequence.video.drop_frame = true;
    window->ops().add_tab(tab::DocumentTab::opened(std::move(d), "NTSC"), tab::kNoGuideTemplate);
    settle();
    // Frame 1800 is the first of minute 1, whose numbers 0 and 1 are skipped.
    window->ops().set_playhead(document::time::frame_to_time({30000, 1001}, 1800));
    settle();
    click("timecode");
    ASSERT_NE(window->time_entry(), nullptr);
    EXPECT_EQ(window->time_entry()->text(), "00:01:00;02");
    // No numbers are skipped before the first full minute, so 59 * 30 + 29 = 1799 gives the frame
    // just before the one shown. Together the two checks cover the way from frame to text and back
    // across the skipped numbers.
    window->time_entry()->setText("00:00:59;29");
    QTest::keyClick(window->time_entry(), Qt::Key_Return);
    settle();
    EXPECT_EQ(tab().playhead, document::time::frame_to_time({30000, 1001}, 1799));
}

TEST_F(TimelineWindow, ToolRowSequencesMarkersCaptionsAndHints) {
    open_timeline();
    EXPECT_NE(find<QWidget>("captions-button"), nullptr);
    EXPECT_EQ(find<QWidget>("sequence-button"), nullptr);
    EXPECT_EQ(find<QWidget>("add-marker"), nullptr);
    EXPECT_EQ(window->tool_hint()->record().text, "Press Ctrl+K to split at the playhead. Drag an edge to trim.");
    ui::kit::AppFlags::instance().set_advanced(true);
    settle();
    EXPECT_NE(find<QWidget>("add-marker"), nullptr);
    EXPECT_NE(find<QWidget>("captions-button"), nullptr);
    auto* sequences = find<ui::components::button::Button>("sequence-button");
    ASSERT_NE(sequences, nullptr);
    EXPECT_EQ(sequences->record().label, "Main");
    sequences->record().on_click();
    settle();
    // Choosing the other sequence shows it.
    choose("sequence-menu", "sequence-1");
    EXPECT_EQ(tab().current_project().active, tab::testing::kOther);
    EXPECT_EQ(find<ui::components::button::Button>("sequence-button")->record().label, "Main");  // both are "Main"

    // The comma operator runs the three parts in order: choose the tool, let the window follow,
    // read the hint. Slip and Slide have to show the same text, so the hint is kept to compare
    // with the next tool.
    const std::string slip = (window->ops().set_tool(ops::EditTool::Slip), settle(), window->tool_hint()->record().text);
    window->ops().set_tool(ops::EditTool::Slide);
    settle();
    EXPECT_EQ(window->tool_hint()->record().text, slip);
    for (const char* zoom : {"zoom-out", "zoom-fit", "zoom-in"}) EXPECT_NE(find<QWidget>(zoom), nullptr) << zoom;

    // The switch to Simple, pressed on its left half, takes the hidden Slide tool away: Select
    // shows selected, its hint is shown, and a drag no longer slides.
    auto* mode = find<ui::components::segmented::SegmentedControl>("mode-switch");
    ASSERT_NE(mode, nullptr);
    // A quarter of the way across lies in the first segment, Simple. The click has to do more than
    // change the mode, as the editor's own tool must turn back to Select and not merely be shown
    // so.
    QWidget* simple = mode->childAt(QPoint(mode->width() / 4, mode->height() / 2));
    ASSERT_NE(simple, nullptr);
    QTest::mouseClick(simple, Qt::LeftButton, {}, simple->rect().center());
    settle();
    EXPECT_FALSE(ui::kit::AppFlags::instance().advanced());
    EXPECT_EQ(window->ops().view.tool, ops::EditTool::Select);
    EXPECT_EQ(find<ui::components::segmented::SegmentedControl>("tools")->record().selected, 0u);
    EXPECT_EQ(window->tool_hint()->record().text, "Press Ctrl+K to split at the playhead. Drag an edge to trim.");
}

TEST_F(TimelineWindow, TheGuideChecklistTicksStepsOverTheMonitor) {
    auto& progress = core::GuideProgress::instance();
    // The guide's progress is one object for the whole program, so it is started before the tab
    // that belongs to it is opened and is ended through the list's close button at the end. Left
    // running, it could show in a later test.
    progress.start("tavel-holiday", "Make a holiday video", {{"play", "Play it"}, {"split", "Cut it"}});
    window->ops().add_tab(tab::DocumentTab::opened(timeline_document(), "Trip"), 2);
    settle();
    auto* guide = window->guide();
    ASSERT_NE(guide, nullptr);
    EXPECT_EQ(guide->parentWidget(), window->canvas());
    EXPECT_EQ(guide->pos(), QPoint(12, 12));
    EXPECT_EQ(guide->record().title, "Make a holiday video");
    EXPECT_FALSE(guide->record().items[0].done);
    // Nothing ticks the step by hand: playing is noticed as the step named play. The second step
    // has to stay open, which shows that one action does not tick the whole list.
    window->ops().play_pause();
    settle();
    EXPECT_TRUE(window->guide()->record().items[0].done);
    EXPECT_FALSE(window->guide()->record().items[1].done);
    window->guide()->record().on_close();
    settle();
    EXPECT_FALSE(progress.guide());
    EXPECT_EQ(window->guide(), nullptr);
}

TEST_F(Window, ATaskCardOpensItsProjectWithTheGuideOverTheMonitor) {
    window->ops().start_task(0);
    settle();
    ASSERT_EQ(window->entity().editor().tabs().size(), 1u);
    ASSERT_NE(window->guide(), nullptr);
    EXPECT_EQ(window->guide()->record().title, "Make a short for social media");
    EXPECT_EQ(window->guide()->record().items.size(), 6u);
    // The task goes straight on to ask for the user's clips. The question is left unanswered here,
    // so the project stays empty while the guide is already showing.
    EXPECT_EQ(dialogs->asked, std::vector<std::string>{"open: Import Media…"});
    save_picture(window.get(), picture_folder / "task-card.png");
    window->guide()->record().on_close();
    settle();
}

// "Show me" runs once the learn panel stopped waiting for its sample, whatever tab is active then.
TEST_F(Window, AGuidesShowMeActsThenPointsAtItsElement) {
    add_sample();
    l10n::set_language(l10n::Language::Deutsch);
    now += std::chrono::seconds(5);
    std::vector<l10n::Language> asked;
    window->show_guide_step({.action = [](core::EditorCore& core) { core.set_workspace(ops::Workspace::Colour); },
                             .texts =
                                 [&](l10n::Language language) {
                                     asked.push_back(language);
                                     return std::pair<std::string, std::string>{"Exportieren", "Hier geht es los."};
                                 },
                             .element = "export"});
    // The language is changed back before the tour is checked. The texts have to be the German
    // ones all the same, because they are asked for once, in the language in force when the step
    // was shown.
    l10n::set_language(l10n::Language::English);
    settle();
    EXPECT_EQ(window->ops().view.workspace, ops::Workspace::Colour);
    EXPECT_EQ(asked, std::vector<l10n::Language>{l10n::Language::Deutsch});
    auto* tour = window->tour();
    ASSERT_TRUE(tour->running());
    ASSERT_EQ(tour->steps().size(), 1u);
    EXPECT_EQ(tour->steps()[0].anchor, "export");
    EXPECT_EQ(tour->steps()[0].title, "Exportieren");
    EXPECT_EQ(tour->steps()[0].body, "Hier geht es los.");
    // The target is looked up again over several rounds of events, since the change of workspace
    // rebuilds parts of the window. The tour must not lose its element or move past its single
    // step meanwhile.
    for (int frame = 0; frame < 6; ++frame) {
        EXPECT_TRUE(tour->render_target()) << frame;
        settle();
    }
    EXPECT_EQ(tour->current(), 0u);
    save_picture(window.get(), picture_folder / "show-me.png");
    tour->skip();
}

TEST_F(TimelineWindow, TheClipMenuOpensOnAClipAndClosesOnAPressOutside) {
    open_timeline();
    const auto bounds = *window->entity().editor().timeline_bounds;
    // On V2 the clip 21 runs from 2 s to 5 s, so 3 s is safely inside it. The press then has to
    // select that clip as well as open the menu.
    const auto [x, y] = point_on(20, tab::testing::r(3));
    window->ops().timeline_context_press({x, y});
    settle();
    QWidget* menu = window->clip_menu();
    ASSERT_TRUE(menu && menu->isVisible());
    // Anchored at the press point, opening upwards where the window ends below it.
    const QPoint press(static_cast<int>(x), static_cast<int>(y));
    // QRect counts its bottom as the last row inside it, one less than top plus height. Adding one
    // makes a menu that opens upwards end exactly at the pressed point.
    EXPECT_TRUE(menu->geometry().topLeft() == press || menu->geometry().bottomLeft() + QPoint(0, 1) == press)
        << menu->geometry().x() << "," << menu->geometry().y();
    EXPECT_LE(menu->geometry().bottom(), window->height());
    EXPECT_EQ(tab().selection.clips, std::vector<uint64_t>{21});
    // Escape only closes it.
    window->setFocus();
    // The same action clears a selection when no menu is open. With the menu open it may take only
    // the menu, so the clip has to be selected still.
    ui::kit::dispatch({"tavel::Cancel", ""}, window.get());
    settle();
    EXPECT_EQ(window->clip_menu(), nullptr);
    EXPECT_EQ(tab().selection.clips, std::vector<uint64_t>{21});

    window->ops().timeline_context_press({x, y});
    settle();
    ASSERT_NE(window->clip_menu(), nullptr);
    // A right press on the timeline's empty space leaves it open; a press anywhere else closes it.
    QTest::mousePress(window->timeline(), Qt::RightButton, {},
                      window->timeline()->mapFrom(window.get(), QPoint(static_cast<int>(bounds.x + bounds.width - 5),
                                                                      static_cast<int>(y))));
    settle();
    ASSERT_NE(window->clip_menu(), nullptr);
    QTest::mousePress(window->canvas(), Qt::LeftButton, {}, QPoint(5, 5));
    settle();
    EXPECT_EQ(window->clip_menu(), nullptr);
    // Choosing an entry closes it.
    window->ops().timeline_context_press({x, y});
    settle();
    QWidget* freeze = window->clip_menu()->findChild<QWidget*>("menu-freeze");
    ASSERT_NE(freeze, nullptr);
    QTest::mouseClick(freeze, Qt::LeftButton, {}, freeze->rect().center());
    settle();
    EXPECT_EQ(window->clip_menu(), nullptr);
    // A right press beside the clips opens nothing.
    window->ops().timeline_context_press({bounds.x + bounds.width - 5, y});
    settle();
    EXPECT_EQ(window->clip_menu(), nullptr);
}

TEST_F(TimelineWindow, TheTrackMenuDeletesItsTrack) {
    open_timeline();
    click("track-head-24", Qt::RightButton);
    choose("track-menu-24", "track-delete");
    EXPECT_THROW(track(24), std::runtime_error);
    EXPECT_EQ(tab().history.current_step().label, "Delete track");
}

// The Sound and Captions workspaces show their panels, the media tile opens the item's menu, and
// pictures of the panels go to the test output folder for a person to look at.
TEST_F(Window, TheSidePanelsOfTheSoundAndCaptionsWorkspaces) {
    const fs::path pictures = folder.parent_path() / "panel-pictures";
    fs::create_directories(pictures);
    tab::DocumentTab& sample = add_sample();
    // A poster the media upkeep made shows on the item's tile.
    auto poster = std::make_shared<tab::Picture>();
    poster->width = 4;
    poster->height = 2;
    // Four bytes for each of the 4 by 2 pixels, 32 in all. The poster is put into the tab's cache
    // under the media item's id, as the background work would do, and the notify after it makes
    // the tile pick it up.
    poster->bgra.assign(4 * 2 * 4, 200);
    sample.caches.posters[tab::testing::kMedia] = poster;
    window->entity().notify();
    settle();
    auto* tile = window->findChild<panels::MediaTile*>("media-10");
    ASSERT_NE(tile, nullptr);
    EXPECT_EQ(tile->record().poster.size(), QSize(4, 2));
    QContextMenuEvent menu(QContextMenuEvent::Mouse, tile->rect().center(), tile->mapToGlobal(tile->rect().center()));
    QApplication::sendEvent(tile, &menu);
    settle();
    auto* popover = find<ui::kit::Popover>("media-menu");
    ASSERT_NE(popover, nullptr);
    EXPECT_TRUE(popover->is_open());
    save_picture(popover, pictures / "media-menu.png");
    popover->close_popover();

    // Works on a copy of the project and records it as one step, so the tab gets captions,
    // transcript and music settings together. The lists are shared between versions, hence
    // make_writable before each change.
    document::Document doc = window->entity().editor().active_tab()->current_project();
    auto& sequence = doc.timeline.sequences.make_writable()[0].make_writable();
    sequence.captions = document::make_shared_list(std::vector<document::Caption>{
        {tab::testing::r(0), tab::testing::r(2), "Hello there", std::nullopt},
        {tab::testing::r(2), tab::testing::r(4), "Second caption", std::nullopt}});
    document::Transcript transcript;
    // Thirty words, one every 0.3 s and each 0.25 s long, so the last ends at 8.95 s. Every third
    // one is hello, which gives the panel a word that repeats.
    for (int i = 0; i < 30; ++i) transcript.words.push_back({i * 0.3, i * 0.3 + 0.25, i % 3 ? "word" : "hello"});
    transcript.store(sequence);
    auto& audio = sequence.audio_tracks.make_writable()[0].make_writable();
    audio.name = "Music";
    audio.role = document::TrackRole::music;
    audio.extra["duck_db"] = json::Value(12.0);
    tab::DocumentTab& tab = *window->entity().editor().active_tab();
    ASSERT_TRUE(tab::history_record_step(tab, "Setup", std::move(doc), {}, now));
    window->entity().monitor().track_levels[tab::testing::kAudioTrack] = 0.5f;
    window->entity().monitor().short_term_loudness = -14.249;
    // Three looks, each in simple and advanced mode, make six rounds with four pictures each. The
    // file name carries all three settings, so no round overwrites the picture of another.
    for (const auto& [dark, language] : {std::pair{false, l10n::Language::English}, std::pair{true, l10n::Language::English},
                                         std::pair{false, l10n::Language::Deutsch}}) {
        ui::kit::show_dark_theme(dark);
        l10n::set_language(language);
        for (bool advanced : {false, true}) {
            ui::kit::AppFlags::instance().set_advanced(advanced);
            const std::string name = fmt::format("{}-{}-{}", dark ? "dark" : "light",
                                                 language == l10n::Language::Deutsch ? "de" : "en",
                                                 advanced ? "advanced" : "simple");
            window->ops().set_workspace(ops::Workspace::Sound);
            settle();
            ASSERT_NE(window->findChild<QWidget*>("audio-panel"), nullptr);
            EXPECT_EQ(window->findChild<QWidget*>("track-pan-5") != nullptr, advanced);
            save_picture(window.get(), pictures / ("sound-" + name + ".png"));
            save_picture(window->findChild<QWidget*>("audio-panel"), pictures / ("sound-panel-" + name + ".png"));
            window->ops().set_workspace(ops::Workspace::Captions);
            settle();
            ASSERT_NE(window->findChild<QWidget*>("speech-panel"), nullptr);
            EXPECT_NE(window->findChild<QWidget*>("caption-row-1"), nullptr);
            save_picture(window.get(), pictures / ("captions-" + name + ".png"));
            save_picture(window->findChild<QWidget*>("speech-panel"), pictures / ("captions-panel-" + name + ".png"));
        }
    }
    ui::kit::show_dark_theme(false);
    l10n::set_language(l10n::Language::English);
}

// Writes the menus and the changed rows to the test output folder, for a person to look at.
TEST_F(TimelineWindow, MenuPictures) {
    const fs::path pictures = folder.parent_path() / "menu-pictures";
    fs::create_directories(pictures);
    // Light in English, dark in German.
    for (bool dark : {false, true}) {
        ui::kit::show_dark_theme(dark);
        l10n::set_language(dark ? l10n::Language::Deutsch : l10n::Language::English);
        const std::string theme = dark ? "dark" : "light";
        // Started again for each theme because the guide belongs to the process and its list has
        // to be there when the tab opens. It is ended once after the loop.
        core::GuideProgress::instance().start("tavel-holiday", "Make a holiday video",
                                              {{"import", "Bring in your clips"}, {"play", "Play it"}, {"split", "Cut it"}});
        window->ops().add_tab(tab::DocumentTab::opened(timeline_document(), "Trip"), 2);
        ui::kit::AppFlags::instance().set_advanced(true);
        window->ops().tour_step("play");
        settle();
        const auto [x, y] = point_on(20, tab::testing::r(3));
        window->ops().timeline_context_press({x, y});
        settle();
        save_picture(window.get(), pictures / ("clip-menu-" + theme + ".png"));
        window->ops().close_clip_menu();
        window->ops().view_media(tab::testing::kMedia);
        settle();
        find<ui::components::button::Button>("sequence-button")->record().on_click();
        settle();
        save_picture(window.get(), pictures / ("source-" + theme + ".png"));
        save_picture(find<ui::kit::Popover>("sequence-menu"), pictures / ("sequence-menu-" + theme + ".png"));
        find<ui::kit::Popover>("sequence-menu")->close_popover();
        for (const auto& [name, entries] :
             std::vector<std::pair<std::string, std::vector<MenuEntry>>>{
                 {"media", media_item_menu(window->ops(), tab::testing::kMedia)},
                 {"speech", speech_language_menu(window->ops())},
                 {"fonts", font_menu(window->ops(), 23)}}) {
            // These menus are built from their entries alone, without being opened from the
            // window. An unshown widget has no useful size yet, so it is given the size it asks
            // for before it is drawn.
            ui::components::menu::Menu menu;
            menu.set(entries);
            menu.resize(menu.sizeHint());
            save_picture(&menu, pictures / (name + "-menu-" + theme + ".png"));
        }
        // Closed so that the next theme starts from an empty window and the sequence menu found
        // there belongs to the new tab.
        window->ops().close_active_tab();
        settle();
    }
    core::GuideProgress::instance().end();
    ui::kit::show_dark_theme(false);
    l10n::set_language(l10n::Language::English);
}

// Writes what the timeline looks like in both appearances to the test output folder, for a
// person to look at.
TEST_F(TimelineWindow, Pictures) {
    for (bool dark : {false, true}) {
        ui::kit::show_dark_theme(dark);
        open_timeline(true);
        ui::kit::AppFlags::instance().set_advanced(true);
        tab().view.zoom = 60;
        tab().selection.clips = {4};
        tab().selection.transition = 60;
        window->ops().set_playhead(tab::testing::r(7));
        // A snap line and a marquee exist only in the middle of a drag, so they are written into
        // the editor's state directly. The drag is cleared after the picture, or the next round
        // would begin with one under way.
        window->entity().editor().snap_indicator = tab::testing::r(5);
        window->entity().editor().drag = tab::DragState{tab::DragState::Marquee{700, 200, 900, 300}};
        window->entity().monitor().track_levels[5] = 0.3f;
        settle_pictures();
        window->refresh();
        settle();
        save_picture(window.get(), picture_folder / (dark ? "timeline-dark.png" : "timeline-light.png"));
        window->entity().editor().drag.reset();
    }
    ui::kit::show_dark_theme(false);
}

// An assistant's export: where to save, the question about a file the changed extension would
// replace, and the answer once the job ends.
TEST_F(Window, AssistantExportAsksWhereThenAnswersAtTheEnd) {
    tab::DocumentTab& tab = add_sample();
    auto env = make_tool_environment(window->entity(), window.get());
    const auto* choice = export_::presets::export_choice_by_id("youtube_1080p");
    ASSERT_NE(choice, nullptr);
    auto ask = [&] {
        ai::tools::ExportAsk a;
        a.choice = choice;
        a.folder = folder;
        a.file_name = "Demo.mov";
        a.extension = "mov";
        a.session = tab.session_id;
        return a;
    };
    // A channel to wait on and the call that answers through it. The test must not keep the call:
    // each use hands it over with std::exchange, so that the exporter holds it alone and dropping
    // it is noticed by the channel.
    struct Sent {
        std::shared_ptr<ai::OutcomeChannel> channel = std::make_shared<ai::OutcomeChannel>();
        std::shared_ptr<ai::ToolCall> call = std::make_shared<ai::ToolCall>("c", "export_video", json::Value(), 1, 1, channel);
    };

    // A chosen trip.mp4 would be written as trip.mov, which exists: No answers cancelled.
    std::ofstream(folder / "trip.mov") << "x";
    Sent replaced;
    env->export_video(ask(), std::exchange(replaced.call, nullptr));
    dialogs->answer_save(folder / "trip.mp4");
    // The question names trip.mov and not the trip.mp4 that was chosen. The file dialog could have
    // asked only about the name typed, so the check has to be made again after the extension is
    // changed.
    EXPECT_EQ(dialogs->asked.back(), "Replace “trip.mov”?");
    dialogs->answer_replace(false);
    ASSERT_TRUE(replaced.channel->ready());
    EXPECT_EQ(std::get<ai::ToolError>(*replaced.channel->wait()).message, "The user closed it without finishing.");

    // A closed dialog queues nothing and leaves the call unanswered, which reads cancelled.
    Sent closed;
    env->export_video(ask(), std::exchange(closed.call, nullptr));
    dialogs->answer_save(std::nullopt);
    EXPECT_TRUE(closed.channel->ready());
    // Ready with an empty result means that the call went away without an answer. This differs
    // from the case above, where a refusal was sent as an error with a text.
    EXPECT_FALSE(closed.channel->wait());
    EXPECT_TRUE(window->entity().exports().entries().empty());

    // Queued under the chosen name with the export's extension; a cancelled job answers so.
    Sent queued;
    env->export_video(ask(), std::exchange(queued.call, nullptr));
    dialogs->answer_save(folder / "new.mp4");
    ASSERT_EQ(window->entity().exports().entries().size(), 1u);
    // Queuing alone must not answer the call; the assistant hears back when the job has ended.
    // Here it ends by a cancel, and the loop waits through at most 200 rounds for that news to
    // arrive.
    EXPECT_FALSE(queued.channel->ready());
    window->ops().cancel_export(window->entity().exports().entries()[0].number);
    for (int i = 0; i < 200 && !queued.channel->ready(); ++i) {
        settle();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_TRUE(queued.channel->ready());
    EXPECT_EQ(std::get<ai::ToolError>(*queued.channel->wait()).message, "The export was cancelled.");
}

}  // namespace
}  // namespace tavel_app::editor::window

namespace tavel_app::editor::window {
namespace {

TEST_F(Window, TheMonitorShowsTheThemeBackgroundAndRepaintsWhilePlaying) {
    add_sample();
    for (bool dark : {false, true}) {
        ui::kit::show_dark_theme(dark);
        window->refresh();
        // The monitor's ground has to be opaque, so the theme's colour is compared with its alpha
        // set to full.
        QColor expected = ui::kit::current_theme().color("background");
        expected.setAlphaF(1.0f);
        EXPECT_EQ(window->canvas()->background(), expected) << dark;
    }
    EXPECT_FALSE(window->canvas()->animating());
    window->ops().start_playback(1.0);
    window->refresh();
    // The canvas repaints by itself only while something plays. Were it still animating after the
    // stop, an idle window would go on drawing.
    EXPECT_TRUE(window->canvas()->animating());
    window->ops().stop_playback();
    window->refresh();
    EXPECT_FALSE(window->canvas()->animating());
    ui::kit::show_dark_theme(false);
}

TEST_F(Window, TheColourPanelAndTheEffectCardsChangeTheSelectedClip) {
    tab::DocumentTab& tab = add_sample();
    window->ops().set_workspace(ops::Workspace::Colour);
    // The order matters: the panel edits clip 3, whose id its slider carries, and copying the
    // colour takes the correction on to the other selected clip, 4. The selection is written
    // directly, so the window is told by the notify that follows.
    tab.selection.clips = {3, 4};
    window->entity().notify();
    settle();
    auto* exposure = find<ui::components::slider::Slider>("cc-exposure-3");
    ASSERT_NE(exposure, nullptr);
    exposure->record().on_change(1.5);
    settle();
    // The same slider shows the stored value: the page was not built again.
    EXPECT_EQ(find<ui::components::slider::Slider>("cc-exposure-3"), exposure);
    EXPECT_EQ(exposure->record().value, 1.5);
    ui::kit::dispatch({"tavel::CopyColour", ""}, window.get());
    settle();
    const auto& clips = *(*commands::find_active_sequence(tab.current_project())->video_tracks)[0]->clips;
    // Clip 4 had to receive exactly one effect of the same kind, as a separate undo step named for
    // the copying.
    ASSERT_EQ(clips[1]->effects->size(), 1u);
    EXPECT_EQ((*clips[1]->effects)[0]->kind, "color.basic");
    EXPECT_EQ(tab.history.current_step().label, "Copy colour");
    const fs::path pictures = folder / "pictures";
    fs::create_directories(pictures);
    save_picture(window.get(), pictures / "colour-workspace.png");

    window->ops().set_workspace(ops::Workspace::Edit);
    window->ops().set_inspector_tab(2);
    settle();
    ASSERT_NE(find<QWidget>(("stack-" + std::to_string((*clips[0]->effects)[0]->id)).c_str()), nullptr);
    save_picture(window.get(), pictures / "effects-tab.png");
}

TEST_F(TimelineWindow, TheClipAndTextTabsEditTheSelectedClip) {
    open_timeline(true);
    ui::kit::AppFlags::instance().set_advanced(true);
    const uint64_t clip = commands::find_active_sequence(tab().current_project())->video_tracks->front()->clips->front()->id;
    // Selected through the editor and followed by a notify, so the inspector shows the clip before
    // its button is looked for. The clip's id is taken from the document and not written out, as
    // it is whichever comes first on the first video track.
    window->entity().editor().set_selection({std::nullopt, std::nullopt, {clip}});
    window->entity().notify();
    settle();
    const std::string blend_id = fmt::format("blend-btn");
    auto* blend = window->findChild<ui::components::button::Button*>(QString::fromStdString(blend_id));
    ASSERT_NE(blend, nullptr) << "the Clip tab shows the selected clip";
    blend->record().on_click();
    settle();
    choose("blend", "blend-Darker (multiply)");
    EXPECT_EQ(commands::find_clip(*commands::find_active_sequence(tab().current_project()), clip)->blend,
              document::ClipBlend::multiply);
    EXPECT_EQ(tab().history.current_step().label, "Blend");
    EXPECT_EQ(blend->record().label, "Darker (multiply)") << "the same button shows the new blend";

    window->ops().add_title(document::default_title_spec());
    window->ops().set_inspector_tab(1);
    settle();
    auto* panel = find<QWidget>("titles-panel");
    ASSERT_NE(panel, nullptr);
    // Adding a title leaves the new clip selected, which is how its id is learned here. The names
    // of the panel's controls contain that id.
    const uint64_t title = tab().selection.clips.front();
    auto* size = panel->findChild<ui::components::slider::Slider*>(QString::fromStdString(fmt::format("title-size-{}", title)));
    ASSERT_NE(size, nullptr);
    size->record().on_change(150);
    settle();
    EXPECT_EQ(tab().history.current_step().label, "Title look");
    EXPECT_EQ(size->record().value, 150);
    panel->findChild<ui::components::button::Button*>("title-font-btn")->record().on_click();
    settle();
    choose("title-font", "font-2");
    const auto* source = commands::find_clip(*commands::find_active_sequence(tab().current_project()), title)->source.as_title();
    EXPECT_EQ(document::TitleSpec::from_json(source->fields).font, "Futura");
}

}  // namespace
}  // namespace tavel_app::editor::window

namespace tavel_app::editor::window {
namespace {

// The import dialog opens where it is told, showing media first.
TEST_F(Window, TheImportDialogStartsInItsFolderShowingMedia) {
    QtDialogs qt(window.get());
    fs::create_directories(folder / "clips");
    // The folder holds one media file and one text file, so the picture saved below shows the
    // filter at work on real entries.
    std::ofstream(folder / "clips" / "a.mp4") << "x";
    std::ofstream(folder / "clips" / "notes.txt") << "x";
    qt.ask_open_files("Import Media…", core::FileKind::Media, folder / "clips", [](std::vector<fs::path>) {});
    settle();
    auto* dialog = window->findChild<QFileDialog*>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowTitle(), "Import Media") << "the menu's ellipsis stays in the menu";
    EXPECT_EQ(fs::path(dialog->directory().absolutePath().toStdString()), folder / "clips");
    EXPECT_TRUE(dialog->selectedNameFilter().startsWith("Media files ("));
    EXPECT_EQ(dialog->nameFilters().size(), 2);
    save_picture(dialog, picture_folder / "import-dialog.png");
    dialog->reject();
    settle();
}

// With help open in a window too narrow for every panel, help takes the inspector's place and the
// transport's time reads whole.
// The help panel takes the inspector's place when the window is narrow, and on the smallest
// screen, in every language, the time, the tools and the buttons beside the help stay whole: what
// gives way is the total time, the monitor's extras, the sound level, the tool hint and the
// Captions button, which the title bar offers too.
TEST(HelpPanel, TakesTheInspectorsPlaceWhenTheWindowIsNarrow) {
    ::setenv("TAVEL_NO_AUDIO", "", 1);
    l10n::set_language(l10n::Language::English);
    WindowServices s;
    s.dialogs = std::make_unique<ScriptedDialogs>();
    s.tick_timer = false;
    // The help panel asks for its content through this service. An empty widget is enough, as the
    // test measures what the panel does to the room beside it and not what it shows.
    s.learn_view = [] { return new QWidget; };
    EditorWindow window(std::move(s));
    // As the program's window on a screen of 1024 by 600: never larger than the screen.
    window.setMinimumSize(1024, 600);
    window.resize(1280, 800);
    window.show();
    window.ops().add_tab(tab::DocumentTab::opened(tab::testing::sample_document(), "Demo"), tab::kNoGuideTemplate);
    auto settle = [] {
        for (int i = 0; i < 5; ++i) QApplication::processEvents();
    };
    settle();
    EXPECT_TRUE(window.inspector()->isVisible());
    window.ops().toggle_help();
    settle();
    ASSERT_TRUE(window.side_panel()->isVisible());
    // Two panels at the side would leave too little for the work area at 1280, so help has to push
    // the inspector out. The message prints the window's real and least width, which tell whether
    // the window grew instead.
    EXPECT_FALSE(window.inspector()->isVisible()) << window.width() << " min " << window.minimumSizeHint().width();
    for (const QSize size : {QSize(1280, 800), QSize(1024, 600)}) {
        window.resize(size);
        for (std::uint8_t language = 0; language < 7; ++language) {
            l10n::set_language(static_cast<l10n::Language>(language));
            QCoreApplication::postEvent(qApp, new QEvent(QEvent::LanguageChange));
            settle();
            const std::string where = std::to_string(window.width()) + " wide, language " + std::to_string(language);
            // Measured anew for every language and size, since the panel may move with both. Its
            // left edge is the limit that the time and the tools must not cross.
            const int help_left = window.side_panel()->mapTo(&window, QPoint(0, 0)).x();
            EXPECT_GE(window.timecode()->width(), window.timecode()->sizeHint().width()) << where;
            const QRect time(window.timecode()->mapTo(&window, QPoint(0, 0)), window.timecode()->size());
            EXPECT_LE(time.right(), help_left) << where << ": the time is under the help";
            EXPECT_GE(window.tools()->width(), window.tools()->sizeHint().width()) << where << ": the tools are cut";
            for (const char* name : {"snap", "split-here", "zoom-in"}) {
                auto* part = window.findChild<QWidget*>(name);
                ASSERT_TRUE(part) << where << " " << name;
                const QRect box(part->mapTo(&window, QPoint(0, 0)), part->size());
                // Two ways of failing are checked apart: a button squeezed below the width it asks
                // for, and one of full width that has slid under the help panel.
                EXPECT_GE(part->width(), part->sizeHint().width()) << where << ": " << name << " is cut";
                EXPECT_LE(box.right(), help_left) << where << ": " << name << " is under the help";
            }
        }
    }
    l10n::set_language(l10n::Language::English);
    window.ops().toggle_help();
    window.resize(1280, 800);
    settle();
    // With help closed and the first size restored the inspector has to come back by itself, so
    // the narrow layout leaves nothing behind.
    EXPECT_TRUE(window.inspector()->isVisible());
}

// Each file dialog offers its own kind of file first and every file after it.
TEST(FileFilters, TheKindFirstThenAllFiles) {
    l10n::set_language(l10n::Language::English);
    const QStringList projects = file_filters(core::FileKind::Projects);
    EXPECT_EQ(projects, (QStringList{"Projects (*.ztav)", "All files (*)"}));
    const QStringList media = file_filters(core::FileKind::Media);
    ASSERT_EQ(media.size(), 2);
    for (const char* pattern : {"*.mov", "*.mp4", "*.wav", "*.png", "*.psd"})
        EXPECT_TRUE(media[0].contains(pattern)) << pattern;
    EXPECT_FALSE(media[0].contains("*.ztav"));
    EXPECT_TRUE(media[0].startsWith("Media files ("));
    // An extension that is passed along wins over the kind: saving an mp4 offers MP4 files even
    // though the kind says projects. The filter for all files stays last.
    EXPECT_EQ(file_filters(core::FileKind::Projects, "mp4"), (QStringList{"MP4 (*.mp4)", "All files (*)"}));
    EXPECT_EQ(file_filters(core::FileKind::Any), QStringList{"All files (*)"});
    l10n::set_language(l10n::Language::Deutsch);
    // The texts are looked up at each call, so a change of language needs no further step here.
    EXPECT_EQ(file_filters(core::FileKind::Any), QStringList{"Alle Dateien (*)"});
    l10n::set_language(l10n::Language::English);
}

}  // namespace
}  // namespace tavel_app::editor::window
