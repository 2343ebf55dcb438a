/*
 * Drives the settings window and its pages in a running application, from the key press, action or
 * call that opens them to the preference, service call or text that results. A window test builds
 * a Rig, whose fake services read the rig's fields, then opens the window, lets queued events run
 * with settle() and looks widgets up by object name. Controls are worked by simulated input or by
 * calling the callbacks in their record(). A redraw puts new widgets on the page, so they are
 * looked up again after it. Window, language and services are process-wide, so the Rig sets them
 * afresh; the row and credit tests call the builders directly and need none.
 */
#include "shell/settings/settings.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QAbstractButton>
#include <QLabel>
#include <QTest>

#include <filesystem>

#include "l10n/language.h"
#include "shell/actions/actions.h"
#include "shell/app/app_info.h"
#include "shell/controls/rows.h"
#include "shell/settings/pages.h"
#include "ui/components/button/button.h"
#include "ui/components/segmented/segmented_control.h"
#include "ui/fit/fit_label.h"
#include "ui/kit/action.h"
#include "ui/kit/controls.h"
#include "ui/kit/keymap.h"

namespace shell::settings {
namespace {

namespace fs = std::filesystem;
using ui::components::button::Button;

// Of the effects, only the language is carried out, because the tests read translated titles and
// labels; the others are accepted and dropped. Index 1 is German in these tests, which is why
// General shows "Same as system (Deutsch)".
class Effects : public prefs::PreferenceEffects {
public:
    std::uint8_t system_language() override { return 1; }
    void set_language(std::uint8_t language) override { l10n::set_language(static_cast<l10n::Language>(language)); }
    void apply_appearance(prefs::Appearance) override {}
    void set_advanced(bool) override {}
    void recompute_reduced_motion(bool) override {}
    void redraw_all() override {}
};

// Stands in for the model store. Whether models are listed and which rows exist are set
// separately, so a test can show the sidebar entry with no rows behind it. Requests change no
// state; they are logged as a verb and an id, and a removal is logged as "delete".
class FakeModels : public ModelsSource {
public:
    bool any = true;
    std::vector<ModelRow> list;
    std::vector<std::string> calls;
    bool listed() const override { return any; }
    std::vector<ModelRow> rows() const override { return list; }
    void download(const std::string& id) override { calls.push_back("download " + id); }
    void cancel(const std::string& id) override { calls.push_back("cancel " + id); }
    void remove(const std::string& id) override { calls.push_back("delete " + id); }
};

// The app's pieces the window reads, fresh for each test; the window of the test before is gone.
struct Rig {
    Effects effects;
    // Counts the holder's save callbacks, so a test can show that choosing the value already set
    // writes nothing.
    int saves = 0;
    // The callback keeps the rig's address, as do the service lambdas below, so a Rig has to stay
    // where it was built.
    prefs::PreferencesHolder holder{[this](const prefs::Preferences&) { ++saves; }};
    bool recent = false;
    int cleared = 0;
    int checks = 0;
    int looks = 0;
    bool feed = false;
    bool checking = false;
    std::vector<std::string> opened;
    std::shared_ptr<FakeModels> models = std::make_shared<FakeModels>();

    Rig() {
        // A function-local static is initialised once, so the first Rig of the process registers
        // the actions and the key map, and later ones skip this and replace just the services and
        // the state.
        static bool once = [] {
            set_app(zorvik_app_info());
            actions::register_all_actions();
            ui::kit::install_key_map(actions::global_key_bindings());
            return true;
        }();
        (void)once;
        close_window();
        // The language outlives a test: the one that switches to German leaves it so, and the
        // English labels expected elsewhere depend on this reset.
        l10n::set_language(l10n::Language::English);
        // Starts from default preferences. This does not count as a save, as the General test
        // relies on when it expects zero saves after its first clicks.
        holder.install({});
        models->any = false;
        SettingsServices s;
        s.preferences = [this] { return &holder; };
        s.effects = &effects;
        s.offers_document_rows = [] { return true; };
        // The flag is read when the window asks, not copied here, so a test can change rig.recent
        // and call redraw() to see the other state. The feed and checking flags below work the
        // same way.
        s.has_recent_documents = [this] { return recent; };
        s.clear_recent_documents = [this] { ++cleared; };
        // The one page the editor adds; it appears in the page list under its key, "Editing".
        s.editor_pages = [] { return std::vector<controls::ExtraPage>{controls::editing_page()}; };
        s.system_language = [] { return std::uint8_t{1}; };
        s.updates = {.feed_available = [this] { return feed; },
                     .checking = [this] { return checking; },
                     .check = [this] { ++checks; }};
        // The rig keeps its own pointer to the same object, so tests can change the rows after the
        // services have been handed over.
        s.models = models;
        s.support_address = [] { return std::string("help@example.com"); };
        // Two levels below the output folder, so the About test can remove "logs" and see that
        // opening the log folder creates both missing levels.
        s.logs_dir = [] { return fs::path(ZVP_TEST_OUTPUT) / "logs" / "deep"; };
        // Links and folders go into one list in the order they were opened, so a test checks the
        // order as well as the values.
        s.open_url = [this](const std::string& url) { opened.push_back(url); };
        s.open_folder = [this](const fs::path& p) { opened.push_back(p.string()); };
        s.follow_system_appearance = [this] { ++looks; };
        install_settings(std::move(s));
    }
    // The installed services outlast the rig and point into it, so the window that calls them has
    // to go before the rig's members do.
    ~Rig() { close_window(); }
    static void close_window() {
        // Deletes the window directly instead of sending it a close event, so it is gone on
        // return; with no window open, deleting null does nothing.
        delete settings_window();
        QApplication::processEvents();
    }
    static SettingsWindow& window() {
        SettingsWindow* w = settings_window();
        // A fatal assertion cannot be used in a function that returns a value, so this one records
        // the failure and goes on to dereference. Call it with a window open; where that is in
        // question, the tests assert on settings_window() first.
        EXPECT_NE(w, nullptr);
        return *w;
    }
    static void settle() {
        // Redraws are put off to the end of the current round of events, and handling one event
        // may post another, hence several rounds instead of one.
        for (int i = 0; i < 3; ++i) {
            QApplication::processEvents();
            // processEvents() leaves objects passed to deleteLater() alive when no event loop is
            // running. Sending these events explicitly removes them, so find() cannot pick up a
            // discarded widget that has the same name as its replacement.
            QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }
    // Widgets without a meta-object of their own are told apart by the cast.
    template <typename T = QWidget>
    static T* find(const char* name) {
        // Several widgets may share a name; the first one that is also a T wins. The result is
        // null when none fits, which tests use to show that a row or entry is absent.
        for (QWidget* w : window().findChildren<QWidget*>(name))
            if (auto* t = dynamic_cast<T*>(w))
                return t;
        return nullptr;
    }
    static bool has_button(const char* row) {
        // The row itself must exist, as the result of find() is used unchecked. A disabled button
        // still counts.
        for (QWidget* w : find(row)->findChildren<QWidget*>())
            if (dynamic_cast<Button*>(w))
                return true;
        return false;
    }
};

// Qt reports a focus widget for the active window alone, so tests that press keys or check the
// focus activate their window first. The result of the wait is dropped: a timeout is not reported
// here.
void show_active(QWidget& w) {
    w.show();
    QApplication::setActiveWindow(&w);
    w.activateWindow();
    (void)QTest::qWaitForWindowActive(&w);
}

int settings_windows() {
    int n = 0;
    // Counts the real top-level windows instead of asking settings_window(), which returns a
    // single pointer and could not reveal a second window.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (dynamic_cast<SettingsWindow*>(w) && w->isVisible())
            ++n;
    return n;
}

TEST(SettingsWindow, SecondOpenKeepsOneWindowAndItsPage) {
    Rig rig;
    QWidget host;
    show_active(host);
    // The key goes to an unrelated host window, so it is the installed key map that opens the
    // settings, not a handler in the settings window.
    QTest::keyClick(&host, Qt::Key_Comma, Qt::ControlModifier);
    Rig::settle();
    ASSERT_EQ(settings_windows(), 1);
    EXPECT_EQ(Rig::window().page().kind, PageKind::General);
    // Leaves General, the page a new window starts on; otherwise a second open that reset the page
    // would go unnoticed.
    Rig::window().set_page({PageKind::Appearance, {}});
    QTest::keyClick(&host, Qt::Key_Comma, Qt::ControlModifier);
    Rig::settle();
    EXPECT_EQ(settings_windows(), 1);
    EXPECT_EQ(Rig::window().page().kind, PageKind::Appearance);
}

TEST(SettingsWindow, CtrlWClosesItAndTheNextOpensOnGeneral) {
    Rig rig;
    QWidget host;
    show_active(host);
    bool quitting = false;
    // The handler refers to a local variable while the application outlives the test, so it is
    // disconnected at the end.
    auto connection = QObject::connect(qApp, &QCoreApplication::aboutToQuit, [&] { quitting = true; });
    // Escape closes it as Ctrl+W does.
    for (const auto& [key, mods] : {std::pair{Qt::Key_Escape, Qt::KeyboardModifiers{}},
                                    std::pair{Qt::Key_W, Qt::KeyboardModifiers{Qt::ControlModifier}}}) {
        // Opens on About, so that finding General at the end proves the page is not remembered
        // after closing.
        open_settings_at({PageKind::About, {}});
        Rig::settle();
        SettingsWindow* first = settings_window();
        ASSERT_NE(first, nullptr);
        // Focus is put on the window itself so that no control inside gets the key first; Escape
        // closes the window when nothing inside has taken it.
        first->setFocus();
        QTest::keyClick(first, key, mods);
        Rig::settle();
        EXPECT_EQ(settings_window(), nullptr) << key;
        EXPECT_TRUE(host.isVisible());
        EXPECT_FALSE(quitting);
        show_active(host);
    }
    show_active(host);
    QTest::keyClick(&host, Qt::Key_Comma, Qt::ControlModifier);
    Rig::settle();
    ASSERT_NE(settings_window(), nullptr);
    EXPECT_EQ(Rig::window().page().kind, PageKind::General);
    QObject::disconnect(connection);
}

TEST(SettingsWindow, AssistantActionShowsItsPageEvenUnlisted) {
    Rig rig;
    ui::kit::dispatch({"shell::AiConnectSettings", ""});
    Rig::settle();
    ASSERT_NE(settings_window(), nullptr);
    EXPECT_EQ(Rig::window().page().kind, PageKind::Assistant);
    // No session: no entry for it, and none selected.
    EXPECT_EQ(Rig::find("settings-AiConnect"), nullptr);
    for (const char* entry : {"settings-General", "settings-Appearance", "settings-Editing", "settings-About"})
        EXPECT_FALSE(Rig::find(entry)->property("selected").toBool()) << entry;
    EXPECT_EQ(Rig::find<QLabel>("settings-page-title")->text(), "VO Duzuduv");
    // The first dispatch had to create the window; this part repeats it with a window already open
    // on a listed page.
    open_settings_at({PageKind::General, {}});
    ui::kit::dispatch({"shell::AiConnectSettings", ""});
    Rig::settle();
    EXPECT_EQ(Rig::window().page().kind, PageKind::Assistant);
}

TEST(SettingsWindow, SidebarListsPagesInOrder) {
    Rig rig;
    open_settings_window();
    Rig::settle();
    // Built-in pages are named by their enum number and editor pages by their key, so renumbering
    // PageKind changes the expected strings. The list is computed at each call: once models are
    // listed, "4" appears before "5" with no redraw in between.
    auto names = [] {
        std::vector<std::string> out;
        for (const auto& p : Rig::window().page_list())
            out.push_back(p.kind == PageKind::Extra ? p.key : std::to_string(static_cast<int>(p.kind)));
        return out;
    };
    // No model ids: no Models entry; About is last.
    EXPECT_EQ(names(), (std::vector<std::string>{"0", "1", "Editing", "5"}));
    EXPECT_NE(Rig::find("settings-Editing"), nullptr);
    rig.models->any = true;
    EXPECT_EQ(names(), (std::vector<std::string>{"0", "1", "Editing", "4", "5"}));
}

TEST(SettingsWindow, CompactBelow640) {
    Rig rig;
    open_settings_window();
    // The limit itself is wide: 640 < 640 is false, while 639 is compact. Going back to 639 checks
    // that the change works in both directions. Compact entries have no label widget at all,
    // instead of a hidden one.
    for (auto [width, side, labelled] : {std::tuple{639, 52, false}, {640, 184, true}, {639, 52, false}}) {
        Rig::window().resize(width, 500);
        Rig::settle();
        QWidget* sidebar = Rig::find("settings-sidebar");
        EXPECT_EQ(sidebar->width(), side) << width;
        EXPECT_EQ(Rig::find("settings-General")->findChild<QWidget*>("label") != nullptr, labelled) << width;
    }
}

TEST(SettingsWindow, LanguageChangeRetitlesAtOnce) {
    Rig rig;
    open_settings_window();
    Rig::settle();
    EXPECT_EQ(Rig::window().windowTitle(), "Settings");
    // Goes through the preferences, not straight to the language, so it covers the whole path: the
    // effect switches the language, then the open window is redrawn with new texts.
    change_preferences([](prefs::Preferences& p) { p.language = 1; });
    Rig::settle();
    EXPECT_EQ(Rig::window().windowTitle(), "Einstellungen");
    auto* label = Rig::find("settings-General")->findChild<ui::fit::FitLabel*>("label");
    EXPECT_EQ(label->record().text, "Allgemein");
    EXPECT_EQ(Rig::find<QLabel>("settings-heading")->text(), "Einstellungen");
}

TEST(SettingsWindow, SidebarTitlesWrapRatherThanLoseTheirEnd) {
    Rig rig;
    rig.models->any = true;
    for (auto language : {l10n::Language::Francais, l10n::Language::Espanol, l10n::Language::Romana}) {
        l10n::set_language(language);
        open_settings_window();
        // Above the compact limit, since compact entries have no label to measure.
        Rig::window().resize(760, 540);
        Rig::window().redraw();
        Rig::settle();
        QWidget* entry = Rig::find("settings-Models");
        ASSERT_NE(entry, nullptr);
        for (QWidget* child : entry->findChildren<QWidget*>()) {
            if (auto* fitted = dynamic_cast<ui::fit::FitLabel*>(child)) {
                EXPECT_FALSE(fitted->overflowing()) << l10n::language_code(language);
            }
        }
        auto* label = entry->findChild<QWidget*>("label");
        ASSERT_NE(label, nullptr);
        // Compares the height the wrapped text needs at the label's actual width with the height
        // of the entry, so a last line cut off by the entry would fail even if the label reported
        // no overflow.
        EXPECT_LE(label->heightForWidth(label->width()), entry->height()) << l10n::language_code(language);
        Rig::close_window();
    }
    l10n::set_language(l10n::Language::English);
}

TEST(SettingsWindow, TheFocusedControlKeepsTheFocusWhenThePageIsBuiltAgain) {
    Rig rig;
    open_settings_window();
    show_active(Rig::window());
    Rig::settle();
    auto* guides = Rig::find<ui::kit::Switch>("show-guides");
    ASSERT_NE(guides, nullptr);
    guides->setFocus(Qt::TabFocusReason);
    // Space turns the switch off, which changes a preference and so redraws the page; the focused
    // switch is replaced while it holds the focus.
    QTest::keyClick(guides, Qt::Key_Space);
    Rig::settle();
    EXPECT_FALSE(rig.holder.current().show_guides);
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    // The focus is recognised by object name, as the widget is a different one. After the redraw
    // the old pointer serves just as an address to compare, and must not be dereferenced.
    EXPECT_EQ(QApplication::focusWidget()->objectName(), "show-guides");
    EXPECT_NE(QApplication::focusWidget(), guides);  // a new page, a new switch
}

TEST(SettingsWindow, DesktopLookChangeReachesTheScheme) {
    Rig rig;
    open_settings_window();
    Rig::settle();
    QEvent change(QEvent::ThemeChange);
    // sendEvent() delivers before it returns, so the count can be checked without settling.
    QApplication::sendEvent(&Rig::window(), &change);
    EXPECT_EQ(rig.looks, 1);
}

TEST(SettingsRows, ControlWrapsUnderTheTextOnlyInTheWideRow) {
    // Makes a new control for every row, because the row takes it as a child and deletes it along
    // with itself.
    auto control = [] {
        auto* c = new QWidget;
        c->setFixedSize(150, 24);
        return c;
    };
    // The line holds 180 + 20 + 150 px inside 2 × 16 px of padding: 382 px.
    for (auto [width, wraps] : {std::pair{382, false}, {381, true}}) {
        std::unique_ptr<QWidget> row(controls::settings_row("Title", "A description", control()));
        // The height comes from the row's own calculation for this width, so a wrapped control has
        // room below the text.
        row->resize(width, row->heightForWidth(width));
        row->show();
        QApplication::processEvents();
        QWidget* text = row->findChild<QWidget*>("settings-row-text");
        // The control has no name; it is found as the last direct child of the row.
        QWidget* ctl = row->findChildren<QWidget*>(Qt::FindDirectChildrenOnly).back();
        EXPECT_EQ(ctl->y() > text->geometry().bottom(), wraps) << width;
        std::unique_ptr<QWidget> compact(controls::settings_row_compact("Title", "A description", control()));
        // At 282 and 281 px the compact row is far narrower than the point where the wide row
        // wraps, yet its control must still start above the bottom of the text.
        compact->resize(width - 100, 80);
        compact->show();
        QApplication::processEvents();
        QWidget* compact_text = compact->findChild<QWidget*>("settings-row-text");
        QWidget* compact_ctl = compact->findChildren<QWidget*>(Qt::FindDirectChildrenOnly).back();
        EXPECT_LT(compact_ctl->y(), compact_text->geometry().bottom()) << width;
    }
    // An empty description still has its line; an absent one has none.
    std::unique_ptr<QWidget> with(controls::settings_row("T", "", nullptr));
    std::unique_ptr<QWidget> without(controls::settings_row("T", std::nullopt, nullptr));
    EXPECT_NE(with->findChild<QLabel*>("settings-row-description"), nullptr);
    EXPECT_EQ(without->findChild<QLabel*>("settings-row-description"), nullptr);
    // Lines only between rows.
    for (auto [count, lines] : {std::pair{1, 0}, {3, 2}, {0, 0}}) {
        std::vector<QWidget*> rows;
        for (int i = 0; i < count; ++i)
            rows.push_back(controls::settings_row("T", std::nullopt, nullptr));
        std::unique_ptr<QWidget> card(controls::settings_section(rows));
        // One line fewer than there are rows, so 3 rows give 2 lines; an empty section gives none.
        EXPECT_EQ(card->findChildren<QWidget*>("settings-section-slot-lined").size(), static_cast<std::size_t>(lines));
    }
}

TEST(SettingsPages, GeneralRowsChangeThePreferences) {
    Rig rig;
    open_settings_window();
    Rig::settle();
    // "Same as system" names the system's language in its own.
    auto* language = Rig::find<Button>("language");
    EXPECT_EQ(language->record().label, "Same as system (Deutsch)");
    EXPECT_TRUE(Rig::find<Button>("clear-recent-list")->record().disabled);
    rig.recent = true;
    Rig::window().redraw();
    // Looked up again because redraw() has just built the page anew.
    auto* clear = Rig::find<Button>("clear-recent-list");
    EXPECT_FALSE(clear->record().disabled);
    clear->record().on_click();
    EXPECT_EQ(rig.cleared, 1);
    // Clearing the list leaves the limit on its length at the default of 10.
    EXPECT_EQ(rig.holder.current().recent_limit, 10u);

    // The segment already chosen, and "Show tour" with welcomed false, write nothing.
    auto* mode = Rig::find<ui::components::segmented::SegmentedControl>("setting-mode");
    mode->record().on_change(0);
    Rig::find<Button>("replay-tour")->record().on_click();
    EXPECT_EQ(rig.saves, 0);
    mode->record().on_change(1);
    EXPECT_TRUE(rig.holder.current().advanced);
    change_preferences([](prefs::Preferences& p) { p.recent_limit = 0; });
    Rig::settle();
    EXPECT_EQ(Rig::find<Button>("recent-limit")->record().label, "Don’t keep");
    // A stored count none of the choices holds shows no label.
    change_preferences([](prefs::Preferences& p) { p.recent_limit = 7; });
    Rig::settle();
    EXPECT_EQ(Rig::find<Button>("recent-limit")->record().label, "");
    // The three saves are the mode changed to 1, then the limit set to 0, then to 7.
    EXPECT_EQ(rig.saves, 3);
}

TEST(SettingsPages, AppearanceShowsTheChosenSchemeOnly) {
    Rig rig;
    change_preferences([](prefs::Preferences& p) { p.appearance = prefs::Appearance::Dark; });
    open_settings_at({PageKind::Appearance, {}});
    Rig::settle();
    // Joins the names of all selected choices, so two selected at once, or none, fails the
    // comparison as well as a wrong one.
    auto selected = [] {
        std::string out;
        for (const char* name : {"appearance-System", "appearance-Light", "appearance-Dark"})
            if (Rig::find(name)->property("selected").toBool())
                out += name;
        return out;
    };
    EXPECT_EQ(selected(), "appearance-Dark");
    QWidget* system = Rig::find("appearance-System");
    QTest::mouseClick(system, Qt::LeftButton);
    Rig::settle();
    EXPECT_EQ(rig.holder.current().appearance, prefs::Appearance::System);
    EXPECT_EQ(selected(), "appearance-System");
    // Taken after the first click, so the second click, on the scheme already chosen, must add
    // nothing.
    const int saves = rig.saves;
    QTest::mouseClick(Rig::find("appearance-System"), Qt::LeftButton);
    EXPECT_EQ(rig.saves, saves);
}

TEST(SettingsPages, AboutRowsFollowTheUpdateCheck) {
    Rig rig;
    open_settings_at({PageKind::About, {}});
    Rig::settle();
    EXPECT_EQ(Rig::find("check-updates"), nullptr);
    EXPECT_NE(Rig::find("no-update-row"), nullptr);
    // One line between Support and Log files, not one above and one below the empty place.
    QWidget* section = Rig::find("no-update-row")->parentWidget()->parentWidget();
    EXPECT_EQ(section->findChildren<QWidget*>("settings-section-slot-lined", Qt::FindDirectChildrenOnly).size(), 1);
    rig.feed = true;
    rig.checking = true;
    Rig::window().redraw();
    auto* now = Rig::find<Button>("check-updates");
    ASSERT_NE(now, nullptr);
    EXPECT_EQ(now->record().label, "Checking…");
    EXPECT_TRUE(now->record().disabled);
    rig.checking = false;
    Rig::window().redraw();
    now = Rig::find<Button>("check-updates");
    EXPECT_EQ(now->record().label, "Check Now");
    now->record().on_click();
    EXPECT_EQ(rig.checks, 0);  // after the current round
    Rig::settle();
    EXPECT_EQ(rig.checks, 1);
    Rig::find<ui::kit::Switch>("check-updates-auto")->record().on_change(false);
    EXPECT_FALSE(rig.holder.current().check_updates);

    Rig::find<Button>("write-support")->record().on_click();
    // With the folder gone, opening the logs must create it before handing it to the opener.
    fs::remove_all(fs::path(ZVP_TEST_OUTPUT) / "logs");
    Rig::find<Button>("open-logs")->record().on_click();
    EXPECT_TRUE(fs::is_directory(fs::path(ZVP_TEST_OUTPUT) / "logs" / "deep"));
    ASSERT_EQ(rig.opened.size(), 2u);
    EXPECT_EQ(rig.opened[0], "mailto:help@example.com");
    EXPECT_EQ(rig.opened[1], (fs::path(ZVP_TEST_OUTPUT) / "logs" / "deep").string());
}

TEST(SettingsPages, AcknowledgementsOneRowPerProject) {
    auto row = [](std::string id, std::string project, std::string licence, bool translation = false) {
        ModelRow r;
        r.id = std::move(id);
        r.name = "Name of " + r.id;
        r.project = std::move(project);
        r.weights_licence = std::move(licence);
        r.translation = translation;
        return r;
    };
    // Rows with the same project merge in order of first appearance. The first two share a
    // licence, named once; the next two differ, so both licences are joined with a comma. GitHub
    // and Hugging Face addresses shorten to owner and name, others stay whole. The description is
    // the first model's name, or a general text for a translation model.
    const auto credits = model_credits({row("a", "https://github.com/org/speech", "MIT"),
                                        row("b", "https://github.com/org/speech", "MIT"),
                                        row("c", "https://huggingface.co/team/finder", "Apache-2.0"),
                                        row("d", "https://huggingface.co/team/finder", "CC-BY-4.0"),
                                        row("e", "https://example.org/t", "MIT", true)});
    ASSERT_EQ(credits.size(), 3u);
    EXPECT_EQ(credits[0].title, "org/speech, MIT licence");
    EXPECT_EQ(credits[0].description, "Name of a");
    EXPECT_EQ(credits[1].title, "team/finder, Apache-2.0, CC-BY-4.0 licence");
    EXPECT_EQ(credits[1].url, "https://huggingface.co/team/finder");
    EXPECT_EQ(credits[2].title, "https://example.org/t, MIT licence");
    EXPECT_EQ(credits[2].description, "Translation models");
}

TEST(SettingsPages, ModelRowsByState) {
    Rig rig;
    rig.models->any = true;
    auto row = [](std::string id, ModelState state, double progress = 0, bool can_delete = true) {
        ModelRow r;
        r.id = std::move(id);
        r.name = r.id;
        r.description = "About it.";
        // Sizes are shown in decimal units: 75,000,000 bytes reads "75 MB".
        r.bytes = 75'000'000;
        r.state = state;
        r.progress = progress;
        r.can_delete = can_delete;
        return r;
    };
    rig.models->list = {row("run", ModelState::Downloading, 0.425), row("far", ModelState::NotHere),
                        row("fake", ModelState::NotInBuild),           row("new", ModelState::NotDownloaded),
                        row("kept", ModelState::Downloaded, 0, false), row("free", ModelState::Downloaded)};
    open_settings_at({PageKind::Models, {}});
    Rig::settle();
    auto description = [](const char* id) {
        return Rig::find(id)->findChild<QLabel*>("settings-row-description")->text().toStdString();
    };
    // A progress of 0.425 is 42.5 percent and shows as 43, so the figure is rounded, not cut off.
    EXPECT_EQ(description("model-run"), "About it. Downloading 43%");
    EXPECT_EQ(description("model-far"), "About it. Not available on this computer");
    EXPECT_EQ(description("model-fake"), "About it. Not available in this build");
    EXPECT_EQ(description("model-new"), "About it. Not downloaded, 75 MB");
    EXPECT_EQ(description("model-free"), "About it. Downloaded, 75 MB");
    EXPECT_FALSE(Rig::has_button("model-far"));
    EXPECT_FALSE(Rig::has_button("model-fake"));
    // A model that may not be deleted keeps its button, disabled, unlike the two unavailable
    // models above, which have no button.
    EXPECT_TRUE(Rig::find<Button>("model-delete-kept")->record().disabled);
    Rig::find<Button>("model-cancel-run")->record().on_click();
    Rig::find<Button>("model-download-new")->record().on_click();
    Rig::find<Button>("model-delete-free")->record().on_click();
    EXPECT_EQ(rig.models->calls, (std::vector<std::string>{"cancel run", "download new", "delete free"}));
    // The About page thanks the projects of the offered models only when there are any.
    open_settings_at({PageKind::About, {}});
    Rig::settle();
    // The six models are still in the list, but none was given a project here, and no
    // acknowledgements appear.
    EXPECT_EQ(Rig::find("acknowledgements"), nullptr);
}

TEST(SettingsPages, ADownloadsProgressMovesItsRowInPlace) {
    Rig rig;
    rig.models->any = true;
    ModelRow row;
    row.id = "run";
    row.name = "Run";
    row.description = "About it.";
    row.bytes = 75'000'000;
    row.state = ModelState::Downloading;
    row.progress = 0.1;
    rig.models->list = {row};
    open_settings_at({PageKind::Models, {}});
    Rig::settle();
    // The baseline is read after settling, so the redraws of opening the window are already
    // counted in it.
    const int built = Rig::window().redraws();
    // This pointer is used again after the updates, which works because the label is changed in
    // place; a rebuilt page would have a new one.
    QLabel* status = Rig::find("model-run")->findChild<QLabel*>("settings-row-description");
    ASSERT_NE(status, nullptr);
    // Any widget inside the sidebar will do: if the first one is still the same object later, the
    // sidebar was not rebuilt either.
    QWidget* sidebar = Rig::find("settings-sidebar")->findChildren<QWidget*>().front();
    for (double progress : {0.2, 0.5}) {
        rig.models->list[0].progress = progress;
        models_changed_in_settings_window();
        Rig::settle();
    }
    EXPECT_EQ(Rig::window().redraws(), built) << "nothing is built again while only the progress moves";
    EXPECT_EQ(status->text().toStdString(), "About it. Downloading 50%");
    EXPECT_EQ(Rig::find("settings-sidebar")->findChildren<QWidget*>().front(), sidebar);
    // The download ends: the row changes its button, the page is built again.
    rig.models->list[0].state = ModelState::Downloaded;
    models_changed_in_settings_window();
    Rig::settle();
    EXPECT_EQ(Rig::window().redraws(), built + 1);
    EXPECT_NE(Rig::find<Button>("model-delete-run"), nullptr);
}

}  // namespace
}  // namespace shell::settings
