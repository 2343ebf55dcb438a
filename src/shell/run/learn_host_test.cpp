// The editor's headers come before Qt's: Qt's keywords are macros that the sound engine's names
// would meet.
#include "tavel_app/editor/window/editor_window.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QTest>
#include <QTimer>

#include <filesystem>
#include <memory>

#include "l10n/catalogue.h"
#include "logging/log.h"
#include "shell/app/app_info.h"
#include "shell/home/start_screen.h"
#include "shell/learn/learn_panel.h"
#include "shell/run/editor_home.h"
#include "shell/run/learn_host.h"
#include "shell/run/shell_hooks.h"
#include "ui/components/button/button.h"
#include "ui/components/tour/tour.h"
#include "ui/kit/flags.h"

namespace shell::run {
namespace {

namespace fs = std::filesystem;
using tavel_app::editor::window::EditorWindow;

// Keeps the lines logged under the learn panel's target and drops the rest, so a test can expect
// an exact list, or none, whatever other modules log.
struct Records : logging::RecordSink {
    std::vector<std::string> lines;
    void write(logging::Level, std::string_view target, std::string_view line) override {
        if (target == "shell::learn")
            lines.emplace_back(line);
    }
};

// Builds a guide in which only the key, the sample and the anchor vary; the preparation is "edit"
// and the callout title "Media" for every guide. The title reads g.key because key has already
// been moved from: "start" gives "Guide start".
learn::Guide guide(std::string key, std::string sample, std::string anchor) {
    learn::Guide g;
    g.key = std::move(key);
    g.title = "Guide " + g.key;
    g.summary = "A guide.";
    g.blocks = {learn::Paragraph{"Text."}, learn::Steps{{"One."}}, learn::Tip{"Tip."}};
    g.show_me = std::make_shared<learn::ShowMe>(learn::ShowMe{std::move(sample), "edit", "Media", "Your videos.", std::move(anchor)});
    return g;
}

// Opens the paths in the test's window after the current round of updates, as the program's does.
class Documents final : public ShellHooks, public DocumentHost {
  public:
    explicit Documents(std::function<EditorWindow*()> window) : window_(std::move(window)) {}
    DocumentHost* document_host() override { return this; }
    void open_paths(std::vector<std::string> paths) override {
        // The window is looked up when the timer fires, not when the call is made, so a window
        // closed in between means that nothing is opened.
        QTimer::singleShot(0, [window = window_, paths = std::move(paths)] {
            std::vector<fs::path> list(paths.begin(), paths.end());
            if (EditorWindow* w = window()) w->ops().open_paths(list);
        });
    }

  private:
    // A lookup rather than a pointer, because SetUp installs this object before the window exists.
    std::function<EditorWindow*()> window_;
};

// A main window as the program makes it: the start screen in its start slot and the learn panel
// in its side panel, the guides built here.
class ShowMeInEditor : public ::testing::TestWithParam<std::pair<l10n::Language, bool>> {
  protected:
    // Sets the global state first (product, language, advanced flag, log sink, hooks) and makes
    // the window last. The callbacks given to the window share the slots window_ref and start_ref,
    // which are filled later.
    void SetUp() override {
        ::setenv("TAVEL_NO_AUDIO", "", 1);
        set_app(zorvik_app_info());
        l10n::set_language(GetParam().first);
        ui::kit::AppFlags::instance().set_advanced(GetParam().second);
        // The folder name holds only the process id, so the tests of one run share it and each
        // must begin with it empty.
        fs::remove_all(folder);
        fs::create_directories(folder);
        old_sink = logging::set_record_sink(records);
        install_shell_hooks(std::make_unique<Documents>([ref = window_ref] { return ref->data(); }));

        auto content = editor_home_content([ref = window_ref] { return ref->data(); });
        tavel_app::editor::window::WindowServices s;
        s.tick_timer = false;
        s.speech.model_installed = [](std::string_view) { return false; };
        // The "lost" guide names a sample that the content doesn't have, which drives the failure
        // path of Show me.
        s.learn_view = [this, content] {
            return make_learn_panel({.editor = [ref = window_ref] { return ref->data(); },
                                     .start = [ref = start_ref] { return ref->data(); },
                                     .content = content,
                                     .guides = [] { return std::vector{guide("start", "trip", "media"), guide("lost", "nope", "viewer")}; },
                                     .data_folder = [d = folder] { return std::optional(d); }});
        };
        s.start_view = [this, content] {
            home::StartServices start;
            start.content = content;
            start.app_name = "Zorvik Video Pro";
            start.samples_folder = [d = folder] { return std::optional(d / "samples"); };
            // While the window is being constructed its slot is still null, so the lookup answers
            // null instead of reaching into a half-made window.
            start.learn_panel = [ref = window_ref]() -> QWidget* { return *ref ? (*ref)->lend_learn_view() : nullptr; };
            auto* screen = new home::StartScreen(std::move(start));
            *start_ref = screen;
            return screen;
        };
        window = std::make_unique<EditorWindow>(std::move(s));
        *window_ref = window.get();
        window->resize(1280, 800);
        window->show();
        // Opens the help side panel, so each test begins with it shown and its own first
        // toggle_help() closes it.
        toggle_help();
        // The cast holds because the learn_view callback above returns a LearnPanel.
        panel = static_cast<learn::LearnPanel*>(window->learn_view());
    }
    // The window goes first, while the hooks, the sink and the folder it may use are still there.
    // The globals are then put back so that the next test isn't affected.
    void TearDown() override {
        window.reset();
        install_shell_hooks(std::make_unique<ShellHooks>());
        logging::set_record_sink(old_sink);
        ui::kit::AppFlags::instance().set_advanced(false);
        l10n::set_language(l10n::Language::English);
        fs::remove_all(folder);
    }
    // Flips the help state rather than setting it. Several rounds of events are run because
    // handling one event can post another.
    void toggle_help() {
        window->ops().toggle_help();
        for (int i = 0; i < 3; ++i) QApplication::processEvents();
    }
    // Delivers pending deferred deletes first, which processEvents() alone may leave queued;
    // otherwise findChild could return a button of the page shown before. Null when there is no
    // such button.
    ui::components::button::Button* show_me_button() {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return panel->findChild<ui::components::button::Button*>("learn-show-me");
    }
    // The assertion leaves only this helper, not the calling test, which goes on after the
    // failure. The click is delivered before mouseClick returns.
    void press_show_me(const std::string& key) {
        panel->open_guide(key);
        auto* button = show_me_button();
        ASSERT_NE(button, nullptr);
        QTest::mouseClick(button, Qt::LeftButton);
    }
    std::size_t tabs() const { return window->entity().editor().tabs().size(); }

    const fs::path folder = fs::temp_directory_path() / ("learn-host-test-" + std::to_string(::getpid()));
    // The callbacks share this one slot, so they see the window as soon as SetUp fills it, and
    // null again once the window is destroyed, because QPointer clears itself.
    std::shared_ptr<QPointer<EditorWindow>> window_ref = std::make_shared<QPointer<EditorWindow>>();
    std::shared_ptr<QPointer<home::StartScreen>> start_ref = std::make_shared<QPointer<home::StartScreen>>();
    std::shared_ptr<Records> records = std::make_shared<Records>();
    std::shared_ptr<logging::RecordSink> old_sink;
    std::unique_ptr<EditorWindow> window;
    // Not owned here: the panel sits under the window's side panel and must not be used after
    // window.reset().
    learn::LearnPanel* panel = nullptr;
};

// The one panel has two possible places. While help is open the window refuses to lend it and
// returns null; once help is closed the start screen can borrow it.
TEST_P(ShowMeInEditor, TheHelpSidePanelHoldsTheLearnPanelAndTheStartPageBorrowsItOtherwise) {
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(window->side_panel()->isVisible());
    EXPECT_EQ(window->side_panel()->width(), 380);
    EXPECT_EQ(panel->parentWidget(), window->side_panel());
    EXPECT_EQ(window->lend_learn_view(), nullptr);
    toggle_help();
    EXPECT_FALSE(window->side_panel()->isVisible());
    EXPECT_EQ(window->lend_learn_view(), panel);
    // The Learn page shows the very panel, and hands it back when another page is shown.
    home::StartScreen* start = start_ref->data();
    start->set_page(home::StartPage::Learn);
    EXPECT_TRUE(start->isAncestorOf(panel));
    start->set_page(home::StartPage::Home);
    QApplication::processEvents();
    EXPECT_EQ(panel->parentWidget(), window->side_panel());
    toggle_help();
    EXPECT_TRUE(panel->isVisible());
}

TEST_P(ShowMeInEditor, OnStartWritesTheTripCopyOpensOneTabAndPointsAtTheMedia) {
    press_show_me("start");
    EXPECT_EQ(show_me_button()->record().label, l10n::text(l10n::HomeText::LearnShowMe));
    const fs::path copy = folder / "samples" / "A day outdoors";
    EXPECT_TRUE(fs::exists(copy / "A day outdoors.ztav"));
    // Counts the direct entries of the copy, the project file among them; the iterator doesn't go
    // into subfolders.
    EXPECT_EQ(std::distance(fs::directory_iterator(copy), fs::directory_iterator()), 7);
    // The tour can't be expected right after the click, since the paths are opened from a queued
    // timer and the runner waits for the tab.
    QTRY_VERIFY_WITH_TIMEOUT(window->tour()->running(), 3000);
    EXPECT_EQ(tabs(), 1u);
    ASSERT_EQ(window->tour()->steps().size(), 1u);
    EXPECT_EQ(window->tour()->steps()[0].anchor, "media");
    EXPECT_EQ(window->tour()->steps()[0].title, "Media");
    EXPECT_EQ(window->ops().read().view->workspace, tavel_app::editor::ops::Workspace::Edit);
    // The callout finds the media bin where it was painted.
    QTRY_VERIFY_WITH_TIMEOUT(ui::components::tour::anchors::lookup("media", window.get()).has_value(), 2000);
    EXPECT_TRUE(window->tour()->render_target().has_value());
    EXPECT_TRUE(records->lines.empty());
}

// With no sample to open no tab ever appears, so the runner uses up its wait and then shows the
// step anyway. The checks place that moment between about 4 and 7 seconds after the press.
TEST_P(ShowMeInEditor, AnUnknownSampleIsLoggedAndStillPreparesAfterTheFullWait) {
    press_show_me("lost");
    EXPECT_EQ(records->lines, std::vector<std::string>{"[WARN shell::learn] no sample nope"});
    QTest::qWait(4000);
    EXPECT_FALSE(window->tour()->running());
    QTRY_VERIFY_WITH_TIMEOUT(window->tour()->running(), 3000);
    EXPECT_EQ(window->tour()->steps()[0].anchor, "viewer");
    EXPECT_EQ(tabs(), 0u);
    // Passes if the samples folder was never made or was made and left empty.
    EXPECT_FALSE(fs::exists(folder / "samples") && !fs::is_empty(folder / "samples"));
}

// The two guides differ in their anchors, "viewer" and "media", which shows whose step is on
// display.
TEST_P(ShowMeInEditor, ASecondPressCancelsTheWaitingFirst) {
    press_show_me("lost");
    press_show_me("start");
    QTRY_VERIFY_WITH_TIMEOUT(window->tour()->running(), 3000);
    EXPECT_EQ(window->tour()->steps()[0].anchor, "media");
    // The first press's full wait would have ended by now and pointed at the monitor.
    QTest::qWait(5500);
    EXPECT_EQ(window->tour()->steps()[0].anchor, "media");
}

TEST_P(ShowMeInEditor, ClosingTheWindowEndsTheWaitSilently) {
    press_show_me("lost");
    // The press has already logged its missing sample, so the list is emptied to catch only what
    // comes after the window closes.
    records->lines.clear();
    window.reset();
    // Leaves time for a pending check of the runner to fire, if one had outlived the window.
    QTest::qWait(400);
    EXPECT_TRUE(records->lines.empty());
    EXPECT_TRUE(window_ref->isNull());
}

// Each of the five tests runs twice, in English with the advanced flag off and in German with it
// on; the other two combinations aren't run.
INSTANTIATE_TEST_SUITE_P(Languages, ShowMeInEditor,
                         ::testing::Values(std::pair{l10n::Language::English, false},
                                           std::pair{l10n::Language::Deutsch, true}));

}  // namespace
}  // namespace shell::run
