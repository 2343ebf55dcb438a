/*
 * Drives a StartScreen as a user would, with clicks, keys and a hand-turned clock, and checks the
 * widgets and the calls that result. A test fills the fake content and the Harness fields, calls
 * make() to build and show the screen, acts on it, and lets settle() run the queued events before
 * it looks widgets up by object name. Theme and language are process-wide, so the fixture sets
 * both before a test and resets the language after it. Each test runs once in light and once in
 * dark, and both runs share the folders under ZVP_TEST_OUTPUT, so what the first leaves on disk is
 * there for the second.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QScrollArea>
#include <QTest>
#include <QVBoxLayout>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "l10n/language.h"
#include "shell/home/start_screen.h"
#include "ui/chrome/menu_strip.h"
#include "ui/kit/action.h"
#include "ui/kit/app_menus.h"
#include "ui/components/tour/coach_overlay.h"
#include "ui/components/tour/tour.h"
#include "ui/kit/theme.h"

namespace shell::home {
namespace {

// The editor side as a test sees it: lists it is told, and every call it gets.
class FakeContent final : public HomeContent {
  public:
    // The getters below return copies of these lists as they stand at the call, so a test can
    // change a list after make() and the next read sees it.
    std::vector<TaskCard> task_list;
    std::vector<TaskCard> sizes;
    std::vector<RecentEntry> recent;
    std::vector<Sample> sample_list;
    // A log in call order, one line per call. Tests compare the whole list where an extra call
    // would be wrong, and only back() where earlier calls are expected.
    std::vector<std::string> calls;

    std::vector<Sample> samples() const override { return sample_list; }

    std::uint16_t badge_icon() const override { return 0; }
    std::array<float, 4> accent() const override { return {0.71f, 1, 0.65f, 1}; }
    std::string craft() const override { return "video editing"; }
    std::vector<TaskCard> tasks() const override { return task_list; }
    std::vector<TaskCard> new_project_sizes() const override { return sizes; }
    // An empty function, so there is no custom size action to call.
    std::function<void()> custom_size() const override { return {}; }
    std::optional<std::string> custom_size_detail() const override { return std::nullopt; }
    std::vector<RecentEntry> recent_files() const override { return recent; }
    void remove_recent(const std::string& path) override { calls.push_back("remove " + path); }
    void clear_recent() override { calls.push_back("clear"); }
    bool has_recent() const override { return !recent.empty(); }
    // One call gives one line with its paths joined by spaces: "/a.mp4" and "/b.ztav" together
    // give "open /a.mp4 /b.ztav". Two separate calls would give two lines, so the log tells them
    // apart.
    void open_paths(std::vector<RecentEntry> entries) override {
        std::string line = "open";
        for (const auto& e : entries) line += " " + e.path;
        calls.push_back(line);
    }
    std::optional<std::vector<std::uint8_t>> read_thumbnail(const std::string&) const override { return std::nullopt; }
    // Only the .mp4 ending passes. The drop test relies on this to have files that are refused.
    bool can_open(const std::string& path) const override { return path.ends_with(".mp4"); }
    void open_settings() override { calls.push_back("settings"); }
};

// Builds n tasks with the keys t0, t1 and so on. Each action holds its own copy of the key but
// only the pointer to ran, so that vector must outlive the tasks; with a null pointer the action
// does nothing.
std::vector<TaskCard> numbered_tasks(size_t n, std::vector<std::string>* ran = nullptr) {
    std::vector<TaskCard> tasks;
    for (size_t i = 0; i < n; ++i) {
        const std::string key = "t" + std::to_string(i);
        tasks.push_back({key, "Task number " + std::to_string(i), "line", "", [ran, key] {
                             if (ran) ran->push_back(key);
                         }, 0});
    }
    return tasks;
}

// Stands in for the application around the screen. Each service reads or writes a field here, so a
// test steers the screen by setting fields and learns what it did by reading them.
struct Harness {
    std::shared_ptr<FakeContent> content = std::make_shared<FakeContent>();
    prefs::Preferences prefs;
    std::vector<std::string> toasts;
    // Holds the callback of the last open request, so a test plays the file dialog by calling it
    // with the chosen paths.
    std::function<void(std::vector<std::string>)> open_answer;
    std::string open_title;
    // Time moves only when a test adds to it, which makes the two second limit between file passes
    // exact.
    std::chrono::steady_clock::time_point now{};
    std::optional<std::filesystem::path> samples_folder;
    std::function<QWidget*()> learn_panel;
    // Declared last so that it is destroyed first: the services it holds point back into this
    // Harness and must not outlive the fields above.
    std::unique_ptr<StartScreen> screen;

    // The welcome sheet comes up for a user who is not yet welcomed. The default keeps it away
    // from tests about the screen itself.
    explicit Harness(bool welcomed = true) { prefs.welcomed = welcomed; }
    // The lambdas capture this, so the Harness must stay where it is for as long as the screen
    // lives. Calling it again replaces the screen, while content and preferences carry over.
    StartScreen& make(int width = 1400) {
        StartServices s;
        s.content = content;
        s.app_name = "Zorvik Video Pro";
        s.version = "1.2.1";
        s.preferences = [this] { return prefs; };
        // Stores the preferences and applies a chosen language at once. An unset language leaves
        // the current one as it is.
        s.set_preferences = [this](prefs::Preferences next) {
            prefs = next;
            if (next.language) l10n::set_language_preference(*next.language);
        };
        s.ask_open_paths = [this](std::string title, std::function<void(std::vector<std::string>)> done) {
            open_title = std::move(title);
            open_answer = std::move(done);
        };
        s.toast = [this](std::string text) { toasts.push_back(std::move(text)); };
        s.clock = [this] { return now; };
        s.samples_folder = [this] { return samples_folder; };
        // Copied here, unlike the fields read through lambdas, so a test has to set learn_panel
        // before it calls make().
        s.learn_panel = learn_panel;
        screen = std::make_unique<StartScreen>(std::move(s));
        screen->resize(width, 900);
        screen->show();
        settle();
        return *screen;
    }
    // Several rounds, because handling one event can post another, such as a layout request after
    // a rebuild. Deferred deletions are not run by this; a test that needs them sends them itself.
    void settle() {
        for (int i = 0; i < 5; ++i) QApplication::processEvents();
    }
    // Gives null when no widget has that name and type. Hidden widgets are found as well, so a
    // test about what the user sees must also ask for visibility.
    template <typename T = QWidget>
    T* find(const QString& name) const {
        return screen->findChild<T*>(name);
    }
    // Counts visible widgets at any depth below the screen whose name begins with the prefix. The
    // match is on text alone, so "recent-" counts the toggle "recent-all" along with the cards.
    int count(const QString& prefix) const {
        int n = 0;
        for (QWidget* w : screen->findChildren<QWidget*>())
            if (w->objectName().startsWith(prefix) && w->isVisibleTo(screen.get())) ++n;
        return n;
    }
};

class StartScreenTest : public ::testing::TestWithParam<bool> {
  protected:
    // Sets both globals before any screen exists, so a test begins in its own theme and in English
    // whatever ran before it.
    void SetUp() override {
        ui::kit::show_dark_theme(GetParam());
        l10n::set_language_preference(0);
    }
    void TearDown() override { l10n::set_language_preference(0); }
};

// Follows one query through its life: spaces that do not search, a query with two hits, one with
// none, and Escape back to the tasks.
TEST_P(StartScreenTest, SearchShowsRankedHitsOnAnyPageAndEscapeClearsIt) {
    Harness h;
    std::vector<std::string> ran;
    h.content->task_list = {{"subtitles", "Add subtitles", "Have the speech written out", "captions srt", [&] {
                                 ran.push_back("subtitles");
                             }, 0},
                            {"trim", "Trim a long recording", "Cut out the parts", "razor", {}, 0}};
    // The file is really created, because a recent file that is gone from the disk loses its card,
    // as the disk test below checks.
    const auto file = std::filesystem::path(ZVP_TEST_OUTPUT) / "holiday subtitles.mp4";
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file) << "x";
    h.content->recent = {{file.string(), 0}};
    StartScreen& s = h.make();
    EXPECT_EQ(h.count("task-"), 2);
    QTest::keyClicks(s.search_input(), "   ");
    h.settle();
    EXPECT_EQ(h.count("hit-"), 0);  // spaces only do not search
    EXPECT_EQ(h.count("task-"), 2);
    // The capital S has to match "Add subtitles" and "holiday subtitles.mp4" alike. "Trim a long
    // recording" has no such text and stays out, which leaves two hits.
    s.search_input()->setText("Sub");
    h.settle();
    EXPECT_EQ(h.count("task-"), 0);
    ASSERT_EQ(h.count("hit-"), 2);  // the task, then the file
    auto* first = h.find("hit-0");
    first->setFocus();
    // Return with Control held must not count as activation; plain Space and plain Return, tried
    // next, must.
    QTest::keyClick(first, Qt::Key_Return, Qt::ControlModifier);
    EXPECT_TRUE(ran.empty());
    QTest::keyClick(first, Qt::Key_Space);
    EXPECT_EQ(ran, std::vector<std::string>{"subtitles"});
    // The second hit is the recent file, so it goes through open_paths and not through a task's
    // action.
    QTest::keyClick(h.find("hit-1"), Qt::Key_Return);
    EXPECT_EQ(h.content->calls.back(), "open " + file.string());
    s.search_input()->setText("zzz");
    h.settle();
    EXPECT_TRUE(h.find("search-none") && h.find("search-none")->isVisibleTo(&s));
    // Sent to the screen and not to the input, so clearing the query must not depend on where the
    // focus is.
    QTest::keyClick(&s, Qt::Key_Escape);
    h.settle();
    EXPECT_TRUE(s.search_input()->text().isEmpty());
    EXPECT_EQ(h.count("task-"), 2);
    // With the query empty and no guide running, Escape goes on to the window.
    QKeyEvent again(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    // Sent by hand because QTest::keyClick does not report whether the key was taken. A new key
    // event starts out accepted, so finding it not accepted proves that the screen passed it on.
    QApplication::sendEvent(&s, &again);
    EXPECT_FALSE(again.isAccepted());
}

// Checks that the shortcuts and the settings entry react to their exact modifiers and not to the
// same key with others added.
TEST_P(StartScreenTest, NavigationKeysAndSettings) {
    Harness h;
    h.content->task_list = numbered_tasks(3);
    StartScreen& s = h.make();
    // Only Home without templates, samples or guides.
    EXPECT_TRUE(h.find("nav-Home"));
    EXPECT_FALSE(h.find("nav-Templates"));
    // The page can be set from code without an entry in the navigation. Starting away from Home
    // lets the shortcut show that it leads back there.
    s.set_page(StartPage::Learn);
    QTest::keyClick(&s, Qt::Key_K, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(s.page(), StartPage::Learn);
    QTest::keyClick(&s, Qt::Key_K, Qt::ControlModifier);
    EXPECT_EQ(s.page(), StartPage::Home);
    // Without an active window Qt has no focus widget at all, as can happen on a headless
    // platform, so null is accepted too.
    EXPECT_TRUE(s.search_input()->hasFocus() || QApplication::focusWidget() == nullptr);
    auto* settings = h.find("nav-settings");
    ASSERT_TRUE(settings);
    QTest::keyClick(settings, Qt::Key_Return, Qt::ShiftModifier);
    EXPECT_TRUE(h.content->calls.empty());
    QTest::keyClick(settings, Qt::Key_Space);
    EXPECT_EQ(h.content->calls, std::vector<std::string>{"settings"});
}

// Tests both sides of the fold for tasks and for files: 8 items fill two rows of four and need no
// toggle, while 9 show 8 and a toggle that brings out the last.
TEST_P(StartScreenTest, TasksAndRecentFilesFoldToTwoRows) {
    // shown is the number of task cards before the toggle is used; see_all tells whether the
    // toggle exists.
    struct Case {
        size_t tasks;
        int shown;
        bool see_all;
    };
    for (const Case& c : {Case{8, 8, false}, Case{9, 8, true}}) {
        Harness h;
        h.content->task_list = numbered_tasks(c.tasks);
        StartScreen& s = h.make();
        EXPECT_EQ(h.count("task-"), c.shown) << c.tasks;
        EXPECT_EQ(h.find("see-all") != nullptr, c.see_all) << c.tasks;
        if (c.see_all) {
            s.toggle_tasks();
            h.settle();
            EXPECT_EQ(h.count("task-"), 9);
        }
    }
    const auto dir = std::filesystem::path(ZVP_TEST_OUTPUT) / "fold";
    std::filesystem::create_directories(dir);
    for (size_t files : {8u, 9u}) {
        Harness h;
        for (size_t i = 0; i < files; ++i) {
            const auto path = dir / ("f" + std::to_string(i) + ".ztav");
            std::ofstream(path) << "x";
            h.content->recent.push_back({path.string(), 0});
        }
        StartScreen& s = h.make(1128);  // content width 800: four columns
        h.settle();
        // With 8 files this expects 8. With 9 it expects 8 cards plus 1, since the toggle's name
        // "recent-all" also begins with the prefix.
        EXPECT_EQ(h.count("recent-"), std::min<int>(8, static_cast<int>(files)) + (files > 8 ? 1 : 0)) << files;
        EXPECT_EQ(h.find("recent-all") != nullptr, files > 8);
        if (files > 8) {
            s.toggle_recent();
            h.settle();
            EXPECT_EQ(h.count("recent-") - 1, 9);  // the nine cards and the toggle
        }
        EXPECT_TRUE(h.find("clear-recent"));
        auto* card = h.find("recent-0");
        card->setFocus();
        QTest::keyClick(card, Qt::Key_Return, Qt::ControlModifier);
        EXPECT_TRUE(h.content->calls.empty());
        QTest::keyClick(card, Qt::Key_Return);
        // Compares the whole log, so the Return must have opened the file exactly once and the
        // Control+Return before it not at all.
        EXPECT_EQ(h.content->calls, std::vector<std::string>{"open " + h.content->recent[0].path});
        QTest::mouseClick(h.find("clear-recent"), Qt::LeftButton);
        EXPECT_EQ(h.content->calls.back(), "clear");
    }
    // With no recent files the section shows its placeholder and keeps the open button, but has
    // nothing to clear.
    Harness none;
    none.make();
    EXPECT_TRUE(none.find("recent-empty"));
    EXPECT_FALSE(none.find("clear-recent"));
    EXPECT_TRUE(none.find("open-file"));
}

// Counts checks and redraws to prove that the screen looks at the disk at most once in two seconds
// and draws only when a result differs.
TEST_P(StartScreenTest, RecentFilesFollowTheDiskWithinOnePass) {
    const auto dir = std::filesystem::path(ZVP_TEST_OUTPUT) / "pass";
    // The light run leaves its files behind, so the dark run has to clear the folder to start from
    // the same state.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    const auto kept = dir / "kept.ztav";
    const auto gone = dir / "gone.ztav";
    std::ofstream(kept) << "x";
    std::ofstream(gone) << "x";
    Harness h;
    h.content->recent = {{kept.string(), 0}, {gone.string(), 0}};
    StartScreen& s = h.make();
    h.settle();
    EXPECT_EQ(s.file_status().at(kept.string()).state, FileState::Present);
    EXPECT_EQ(h.count("recent-"), 2);
    // Building the screen has already started checks and drawn, so the later numbers are compared
    // with these and not with zero.
    const std::uint64_t checks = s.checks_started();
    const std::uint64_t redraws = s.redraws();

    std::filesystem::remove(gone);
    s.refresh();  // not yet two seconds: no pass
    h.settle();
    EXPECT_EQ(s.checks_started(), checks);
    h.now += std::chrono::seconds(2);
    s.refresh();
    h.settle();
    // Both listed files are checked, the deleted one too, which gives two more. Their results
    // together may cost only one redraw.
    EXPECT_EQ(s.checks_started(), checks + 2);
    EXPECT_EQ(h.count("recent-"), 1);
    EXPECT_EQ(s.redraws(), redraws + 1);

    // A pass where nothing changed draws nothing; a touched file draws once.
    h.now += std::chrono::seconds(2);
    s.refresh();
    h.settle();
    EXPECT_EQ(s.redraws(), redraws + 1);
    // The path and the list entry stay the same, so only the changed write time can cause the
    // redraw expected below.
    std::filesystem::last_write_time(kept, std::filesystem::last_write_time(kept) - std::chrono::hours(30));
    h.now += std::chrono::seconds(2);
    s.refresh();
    h.settle();
    EXPECT_EQ(s.redraws(), redraws + 2);

    // Three requests while a check runs give one more check, not three.
    Harness slow;
    slow.content->recent = {{kept.string(), 0}};
    std::vector<std::function<void()>> held;
    // Built by hand and not with make(), because this part needs its own run_in_background.
    StartServices services;
    services.content = slow.content;
    services.preferences = [] {
        prefs::Preferences p;
        p.welcomed = true;
        return p;
    };
    // Keeps the work without running it, so the check stays in progress until the test calls
    // held[0].
    services.run_in_background = [&](std::function<void()> work) { held.push_back(std::move(work)); };
    StartScreen waiting(std::move(services));
    // Building the screen is enough to start the check of its one recent file.
    ASSERT_EQ(held.size(), 1u);
    // While the first check is out, these requests start nothing and can only leave a mark that
    // one more is wanted. The count therefore stays at 1 here and reaches 2 after the held work
    // has run and its result is handled.
    for (int i = 0; i < 3; ++i) waiting.request_file_status({kept.string(), 0});
    EXPECT_EQ(waiting.checks_started(), 1u);
    held[0]();
    slow.settle();
    EXPECT_EQ(waiting.checks_started(), 2u);
    // The mark is cleared once the second check starts. If it stayed set, that check would lead to
    // yet another.
    EXPECT_FALSE(waiting.file_status().at(kept.string()).recheck);
}

// Covers the ways files come in: the shortcut, the open prompt, a drop, and an answer that arrives
// after the screen is gone.
TEST_P(StartScreenTest, OpenAndDroppedFiles) {
    Harness h;
    StartScreen& s = h.make();
    QTest::keyClick(&s, Qt::Key_O, Qt::ControlModifier);
    ASSERT_TRUE(h.open_answer);
    EXPECT_EQ(h.open_title, "Open");
    h.open_answer({});  // cancelled
    EXPECT_TRUE(h.content->calls.empty());
    s.prompt_open_files();
    // An answer from the dialog goes on whole and as one call, even with endings that can_open
    // refuses. Only dropped files are filtered, as the next lines check.
    h.open_answer({"/a.mp4", "/b.ztav", "/c.mov"});
    EXPECT_EQ(h.content->calls, std::vector<std::string>{"open /a.mp4 /b.ztav /c.mov"});

    s.open_dropped({"/notes.txt", "/clip.mp4"});
    EXPECT_EQ(h.content->calls.back(), "open /clip.mp4");
    s.open_dropped({"/notes.txt", "/x.doc"});
    // Exactly one toast in all: the mixed drop opened its clip and said nothing about the text
    // file, and only the drop with no usable file told the user.
    EXPECT_EQ(h.toasts, std::vector<std::string>{"This app cannot open that kind of file."});

    // The window closed before the answer: nothing opens.
    s.prompt_open_files();
    // Copied out so that the callback can still be called once the screen is destroyed. It must
    // notice that by itself, as a real dialog can outlive its window.
    auto late = h.open_answer;
    h.screen.reset();
    const size_t calls = h.content->calls.size();
    late({"/late.mp4"});
    EXPECT_EQ(h.content->calls.size(), calls);

    l10n::set_language_preference(1);
    Harness german;
    german.make().prompt_open_files();
    EXPECT_EQ(german.open_title, "Öffnen");
}

// Follows the sheet by both ways out. Start keeps the chosen mode, and runs the tour only for the
// new user's mode; Escape marks the user as welcomed but drops the choice.
TEST_P(StartScreenTest, WelcomeSheetChoosesModeLanguageAndStartsTheTour) {
    {
        Harness h(false);
        h.content->task_list = numbered_tasks(2);
        StartScreen& s = h.make();
        ASSERT_TRUE(h.find("welcome"));
        EXPECT_TRUE(h.find("welcome")->isVisible());
        // Picking German changes the sheet at once, before Start.
        prefs::Preferences german = h.prefs;
        german.language = 1;
        h.prefs = german;
        l10n::set_language_preference(1);
        // The preference and the language were changed from outside the sheet, so refresh() is
        // what makes the screen pick them up.
        s.refresh();
        h.settle();
        EXPECT_TRUE(h.find("nav-Start"));  // the Home entry in German
        // Page and query are moved away from their defaults on purpose, so that the checks after
        // Start prove it resets both.
        s.set_page(StartPage::Templates);
        s.search_input()->setText("abc");
        QTest::mouseClick(h.find("new"), Qt::LeftButton);
        QTest::mouseClick(h.find("welcome-start"), Qt::LeftButton);
        h.settle();
        EXPECT_TRUE(h.prefs.welcomed);
        EXPECT_FALSE(h.prefs.advanced);
        EXPECT_EQ(h.prefs.language, std::optional<std::uint8_t>(1));
        EXPECT_EQ(s.page(), StartPage::Home);
        EXPECT_TRUE(s.search_input()->text().isEmpty());
        ASSERT_TRUE(s.tour()->running());
        EXPECT_EQ(s.tour()->steps()[0].anchor, "start-tasks");
        EXPECT_EQ(s.tour()->steps()[0].title, "Mit einer Aufgabe beginnen");
        // The screen may either delete the sheet or only hide it, and both count as gone.
        EXPECT_FALSE(h.find("welcome") && h.find("welcome")->isVisible());
    }
    l10n::set_language_preference(0);
    for (bool start : {false, true}) {
        Harness h(false);
        StartScreen& s = h.make();
        QTest::mouseClick(h.find("pro"), Qt::LeftButton);
        // The choice is only pending at this point. Preferences receive it with Start, which is
        // why the Escape round ends with advanced still false.
        EXPECT_TRUE(s.pending_advanced());
        if (start)
            QTest::mouseClick(h.find("welcome-start"), Qt::LeftButton);
        else
            QTest::keyClick(h.find("welcome"), Qt::Key_Escape, Qt::ShiftModifier);
        h.settle();
        EXPECT_TRUE(h.prefs.welcomed);
        EXPECT_EQ(h.prefs.advanced, start);
        EXPECT_FALSE(s.tour()->running());
    }
}

// The title bar's menus stand outside the sheet: an entry chosen there is the user's answer, so
// the sheet is skipped before the entry runs (nothing opens on top of it); a menu opened and
// closed without a choice leaves the sheet as it was, Escape still skipping it.
TEST_P(StartScreenTest, AMenuEntryChosenOverTheWelcomeSheetSkipsItFirst) {
    // A static runs its initialiser once per process, so the name is not registered again when the
    // test repeats for the dark theme.
    static const bool registered = [] {
        ui::kit::register_action_name("test::NewProject");
        return true;
    }();
    ASSERT_TRUE(registered);
    ui::kit::set_app_menus(
        {{"File", {{ui::kit::AppMenuAction{.label = "New Project", .action = {"test::NewProject", ""}}}}}});
    // Waits for a popup other than the one already open, so opening a submenu is not mistaken for
    // its parent menu. Gives null on a timeout. It uses EXPECT because an ASSERT returns without a
    // value, which a lambda with a result cannot do.
    auto popup_after = [](QMenu* before) {
        QMenu* popup = nullptr;
        EXPECT_TRUE(QTest::qWaitFor([&] {
            popup = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            return popup && popup != before;
        }));
        return popup != before ? popup : nullptr;
    };
    for (bool choose : {true, false}) {
        QWidget window;
        auto* column = new QVBoxLayout(&window);
        auto* strip = new ui::chrome::MenuStrip(true, &window);
        column->addWidget(strip);
        Harness h(false);
        StartScreen& s = h.make(1024);
        // The layout makes the window the Qt parent of the screen, although the Harness still owns
        // it. The setParent at the end of the round undoes this.
        column->addWidget(&s);
        window.resize(1024, 600);
        window.show();
        QApplication::setActiveWindow(&window);
        h.find("welcome")->setFocus();
        h.settle();
        int ran = 0;
        bool covered = false;
        // Looks at the sheet while the entry runs. A look afterwards could not tell whether the
        // sheet left before the entry or after it.
        ui::kit::listen(&window, "test::NewProject", [&](const ui::kit::Action&) {
            ++ran;
            covered = h.find("welcome") && h.find("welcome")->isVisible();
        });
        QTest::mouseClick(strip->buttons().front(), Qt::LeftButton);
        QMenu* top = popup_after(nullptr);
        ASSERT_TRUE(top);
        if (choose) {
            QTest::mouseClick(top, Qt::LeftButton, {}, top->actionGeometry(top->actions().front()).center());
            QMenu* file = popup_after(top);
            ASSERT_TRUE(file);
            QTest::mouseClick(file, Qt::LeftButton, {}, file->actionGeometry(file->actions().front()).center());
            h.settle();
            EXPECT_EQ(ran, 1);
            EXPECT_FALSE(covered) << "the entry ran under the welcome sheet";
            // Choosing an entry counts as a skip: the user is welcomed, the mode stays basic and
            // no tour starts.
            EXPECT_TRUE(h.prefs.welcomed);
            EXPECT_FALSE(h.prefs.advanced);
            EXPECT_FALSE(s.tour()->running());
        } else {
            top->close();
            h.settle();
            EXPECT_FALSE(h.prefs.welcomed);
            ASSERT_TRUE(h.find("welcome") && h.find("welcome")->isVisible());
            // Where the keys go once the desktop gives the window back its focus.
            ASSERT_TRUE(window.focusWidget());
            QTest::keyClick(window.focusWidget(), Qt::Key_Escape);
            h.settle();
            EXPECT_EQ(ran, 0);
            EXPECT_TRUE(h.prefs.welcomed);
        }
        EXPECT_FALSE(h.find("welcome") && h.find("welcome")->isVisible());
        // Leaves the Harness as the only owner before both are destroyed, so the window cannot
        // delete the screen as its child.
        s.setParent(nullptr);
    }
}

// Uses a window low enough that the last target needs scrolling, then walks the tour forward and
// back.
TEST_P(StartScreenTest, TheTourScrollsEachTargetIntoView) {
    Harness h(false);
    h.content->task_list = numbered_tasks(6);
    h.content->sizes = numbered_tasks(8);
    h.content->recent = {{(std::filesystem::path(ZVP_TEST_OUTPUT) / "tour.mp4").string(), 0}};
    StartScreen& s = h.make(1400);
    h.screen->resize(1400, 600);
    h.settle();
    QTest::mouseClick(h.find("welcome-start"), Qt::LeftButton);
    h.settle();
    ASSERT_TRUE(s.tour()->running());
    auto* view = h.find<QScrollArea>("start-main");
    ASSERT_TRUE(view);
    // A target counts as shown when its top left corner lies in the scroll area's visible part and
    // it has some height. Its lower end may be cut off, as a section can be taller than the view.
    const auto shown = [&](const char* name) {
        QWidget* target = h.find(name);
        if (!target) return false;
        const QRect box(target->mapTo(view->viewport(), QPoint(0, 0)), target->size());
        return view->viewport()->rect().contains(box.topLeft()) && box.height() > 0;
    };
    EXPECT_TRUE(shown("start-tasks"));
    EXPECT_FALSE(shown("start-recent"));  // the case this test is about: Recent starts below the fold
    // The outline and the card are placed where each target stands after its scroll, from the
    // first: a place taken before the scroll is left behind on the screen as a second outline.
    auto* overlay = h.screen->findChild<ui::components::tour::CoachOverlay*>("tour");
    ASSERT_TRUE(overlay);
    // There is no settle() between next() and the comparison, so the scroll and the new outline
    // must both be done by the time next() returns.
    for (const char* name : {"start-new", "start-recent"}) {
        s.tour()->next();
        QWidget* target = h.find(name);
        ASSERT_TRUE(target && overlay->target()) << name;
        EXPECT_EQ(*overlay->target(), QRectF(QPointF(target->mapTo(h.screen.get(), QPoint(0, 0))), QSizeF(target->size())))
            << name;
    }
    h.settle();
    EXPECT_TRUE(shown("start-recent"));
    // The tour stands on its third step here, so two steps back reach the first target, which has
    // to scroll into view again.
    s.tour()->back();
    s.tour()->back();
    h.settle();
    EXPECT_TRUE(shown("start-tasks"));
    s.tour()->skip();
}

// A new user can follow the whole tour on a small screen: every step's card stands whole on the
// screen and clear of what it points at, and its buttons take the clicks.
TEST_P(StartScreenTest, TheTourCanBeFollowedOnSmallScreens) {
    for (const QSize size : {QSize(1024, 600), QSize(1280, 720)}) {
        Harness h(false);
        h.content->task_list = numbered_tasks(6);
        h.content->sizes = numbered_tasks(8);
        h.content->recent = {{(std::filesystem::path(ZVP_TEST_OUTPUT) / "tour.mp4").string(), 0}};
        StartScreen& s = h.make(size.width());
        h.screen->resize(size);
        h.settle();
        QTest::mouseClick(h.find("welcome-start"), Qt::LeftButton);
        h.settle();
        ASSERT_TRUE(s.tour()->running());
        auto* overlay = h.screen->findChild<ui::components::tour::CoachOverlay*>("tour");
        ASSERT_TRUE(overlay);
        for (std::size_t step = 0; step < s.tour()->steps().size(); ++step) {
            const std::string where = std::to_string(size.width()) + "x" + std::to_string(size.height()) + " step " +
                                      std::to_string(step + 1);
            // Calls tick() at every poll to move the overlay along by hand, until the step has
            // both a card and a target.
            ASSERT_TRUE(QTest::qWaitFor([&] {
                overlay->tick();
                return overlay->card() && overlay->card()->isVisible() && overlay->target();
            })) << where;
            QApplication::processEvents();
            overlay->tick();
            const QRect card = overlay->card()->geometry();
            EXPECT_TRUE(h.screen->rect().contains(card)) << where;
            // toAlignedRect() rounds outwards, so a card that covers even a fraction of a pixel of
            // the hole fails.
            EXPECT_FALSE(card.intersects(overlay->hole().toAlignedRect())) << where;
            QWidget* next = overlay->card()->findChild<QWidget*>("tour-next");
            ASSERT_TRUE(next && next->isVisible()) << where;
            const QPoint middle = next->mapTo(h.screen.get(), next->rect().center());
            // QTest::mouseClick delivers straight to the given widget, even under another one.
            // This asks what really lies at the button's centre, so a covered button is noticed.
            EXPECT_TRUE(next->isAncestorOf(h.screen->childAt(middle)) || h.screen->childAt(middle) == next) << where;
            // Pictures for a person to look at, when asked for.
            if (const char* shots = std::getenv("ZVP_SHOT_DIR")) {
                QTest::qWait(400);  // the card's entrance, for the picture only
                // The name holds size, step and theme, for example "tour-1024x600 step
                // 1-dark.png", so pictures from different rounds do not overwrite each other.
                h.screen->grab().save(QString::fromStdString(
                    (std::filesystem::path(shots) / ("tour-" + where + (GetParam() ? "-dark" : "") + ".png")).string()));
            }
            QTest::mouseClick(next, Qt::LeftButton);
            h.settle();
        }
        EXPECT_FALSE(s.tour()->running());
    }
}

// Opens the same sample twice to see two separate copies, then makes the copying fail.
TEST_P(StartScreenTest, SamplesOpenAsFreshCopies) {
    Harness h;
    h.content->sample_list = sample_catalogue();
    const auto dir = std::filesystem::path(ZVP_TEST_OUTPUT) / "screen-samples";
    // The expected names depend on an empty folder: a Coast.mp4 left by the light run would turn
    // the first copy of the dark run into "Coast 2.mp4".
    std::filesystem::remove_all(dir);
    h.samples_folder = dir;
    StartScreen& s = h.make(1000);
    ASSERT_TRUE(h.find("nav-Samples"));
    s.set_page(StartPage::Samples);
    h.settle();
    EXPECT_EQ(h.count("sample-"), 6);
    EXPECT_EQ(h.find<QLabel>("start-title")->text(), "Try a sample");
    // A query takes over the whole page, so its title and cards give way to the search until the
    // text is cleared.
    s.search_input()->setText("w");
    h.settle();
    EXPECT_EQ(h.find<QLabel>("start-title")->text(), "What would you like to do?");
    EXPECT_EQ(h.count("sample-"), 0);
    s.search_input()->clear();
    h.settle();
    QTest::keyClick(h.find("sample-coast"), Qt::Key_Return);
    QTest::mouseClick(h.find("sample-coast"), Qt::LeftButton);
    EXPECT_EQ(h.content->calls, (std::vector<std::string>{"open " + (dir / "Coast.mp4").string(),
                                                          "open " + (dir / "Coast 2.mp4").string()}));
    // A samples folder that cannot be made: the toast, nothing opened.
    std::filesystem::create_directories(dir);
    // A plain file stands where a parent folder is needed, so creating "blocked/samples" fails on
    // any platform.
    std::ofstream(dir / "blocked") << "x";
    h.samples_folder = dir / "blocked" / "samples";
    QTest::mouseClick(h.find("sample-coast"), Qt::LeftButton);
    EXPECT_EQ(h.content->calls.size(), 2u);
    ASSERT_EQ(h.toasts.size(), 1u);
    // Only the fixed start of the message is compared; the text after the colon is left open.
    EXPECT_TRUE(h.toasts[0].starts_with("The sample could not be copied: ")) << h.toasts[0];
}

TEST_P(StartScreenTest, TheLearnPageShowsTheLentPanelAndGivesItBack) {
    Harness h;
    // The test owns the panel and the screen only borrows it. Qt deletes children with their
    // parent, so the screen has to let go of the panel before a page or the screen itself is
    // deleted.
    auto panel = std::make_unique<QWidget>();
    panel->setObjectName("lent-learn");
    h.learn_panel = [&] { return panel.get(); };
    StartScreen& s = h.make();
    s.set_page(StartPage::Learn);
    h.settle();
    EXPECT_EQ(h.find("lent-learn"), panel.get());
    EXPECT_TRUE(panel->isVisibleTo(&s));
    s.set_page(StartPage::Home);
    h.settle();
    // processEvents() leaves deferred deletions queued when no event loop is running. Sending them
    // here really deletes the old page, which would take the panel along if it were still a child.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(panel->parent(), nullptr);  // still alive: the page never deletes it
    s.set_page(StartPage::Learn);
    h.settle();
    // This time the screen is destroyed while the panel is on display, the other moment at which
    // it must be handed back.
    h.screen.reset();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(panel->parent(), nullptr);
}

// The last argument names the runs, so a failure reads as ".../light" or ".../dark" and not as an
// index.
INSTANTIATE_TEST_SUITE_P(Appearance, StartScreenTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "dark" : "light"; });

}  // namespace
}  // namespace shell::home
