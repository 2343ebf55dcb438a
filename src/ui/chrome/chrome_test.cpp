/*
 * Shows real windows with the title bar, menu strip, caption buttons and document title in them,
 * and checks what they lay out, paint and dispatch. The usual order is to fill the menus or the
 * record, show the window, run the waiting events so that layout and focus have settled, and only
 * then measure, click or trigger. The application menus and the application-wide listeners outlast
 * a test, so several tests empty the menus or replace a handler at their start or end.
 */
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLayout>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include "ui/chrome/caption_buttons.h"
#include "ui/chrome/doc_title.h"
#include "ui/chrome/menu_strip.h"
#include "ui/chrome/title_bar.h"
#include "ui/fit/fit_label.h"
#include "ui/kit/action.h"
#include "ui/kit/app_menus.h"
#include "ui/kit/theme.h"
#include "ui/logo/logo.h"

using namespace ui::chrome;
using namespace ui::kit;

namespace {

// mapTo needs `of` to be an ancestor of `w`, so a widget handed to the bar can be asked about only
// after set() has placed it.
QPoint centre_in(const QWidget* w, const QWidget* of) { return w->mapTo(of, w->rect().center()); }

// Allows one step of difference in each of red, green and blue for rounding in the painting; alpha
// is not compared. A grabbed 195, 44, 28 passes for 196, 43, 28, while 194, 43, 28 does not.
bool near(QColor a, QColor b) {
    return std::abs(a.red() - b.red()) <= 1 && std::abs(a.green() - b.green()) <= 1 && std::abs(a.blue() - b.blue()) <= 1;
}

AppMenuItem act(std::string label, std::string name, bool checked = false, bool disabled = false) {
    return {AppMenuAction{std::move(label), Action{std::move(name), {}}, checked, disabled}};
}
AppMenuItem sep() { return {AppMenuSeparator{}}; }

}  // namespace

// An entry shows its key in the menu's key column and is greyed when the screen cannot do it; the
// menu is written to the test output for a person to look at.
TEST(MenuStrip, EntriesShowTheirKeysAndGreyWhatCannotBeDone) {
    QWidget window;
    window.resize(600, 400);
    // Unlike act(), this fills the fifth field, the key text, which fill_menu joins to the label
    // after a tab.
    auto with = [](std::string label, std::string name, bool disabled, std::string keys) {
        return AppMenuItem{AppMenuAction{std::move(label), Action{std::move(name), {}}, false, disabled, std::move(keys)}};
    };
    set_app_menus({{"File", {with("New Project…", "test::New", false, "Ctrl+N"), with("Save", "test::Save", true, "Ctrl+S"),
                             with("Save As…", "test::SaveAs", true, "Ctrl+Shift+S"), sep(),
                             with("Settings…", "test::Settings", false, "")}}});
    auto* strip = new MenuStrip(false, &window);
    window.show();
    QCoreApplication::processEvents();
    QMenu* menu = strip->build_popup(0);
    const auto actions = menu->actions();
    // The separator counts as an action of the menu, so Settings sits at index 4; the check stops
    // the test before a shorter list is indexed out of range.
    ASSERT_EQ(actions.size(), 5);
    EXPECT_EQ(actions[0]->text(), "New Project…\tCtrl+N");
    EXPECT_TRUE(actions[0]->isEnabled());
    EXPECT_EQ(actions[1]->text(), "Save\tCtrl+S");
    EXPECT_FALSE(actions[1]->isEnabled());
    EXPECT_EQ(actions[4]->text(), "Settings…");
    // The text only: the key map does the keys, a second shortcut here would fire twice.
    EXPECT_TRUE(actions[1]->shortcut().isEmpty());
    // The popup is never opened, so it is brought to the size of its contents here before it is
    // drawn into the image.
    menu->adjustSize();
    const QString folder = QString(ZVP_TEST_OUTPUT);
    // save() does not create folders; mkpath makes the missing ones and is content when they
    // exist.
    QDir().mkpath(folder);
    EXPECT_TRUE(menu->grab().save(folder + "/menu-keys.png"));
    delete menu;
    set_app_menus({});
}

TEST(TitleBar, FortyPixelsWithItsBorderAndOnlyTheEmptyAreaDrags) {
    QWidget window;
    window.resize(900, 300);
    auto* bar = new TitleBar(&window);
    auto* lead = new QPushButton("lead");
    auto* tail = new QPushButton("tail");
    auto* centre = new QLabel("Untitled");
    TitleBarRecord r;
    r.leading = {lead};
    r.trailing = {{tail, std::nullopt}};
    r.center = centre;
    r.show_menu = true;
    r.compact_menu = true;
    bar->set(std::move(r));
    // No layout holds the bar, so it gets its geometry by hand. The window is 900 px wide as well,
    // because the trailing limit is taken from the window and not from the bar.
    bar->setGeometry(0, 0, 900, kTitleBarHeight);
    window.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(bar->height(), 40);
    EXPECT_EQ(bar->caption_buttons()->width(), 138);
    // The logo counts with the buttons here, since it stands in the leading group and that whole
    // group refuses a drag.
    for (const QWidget* w : {static_cast<const QWidget*>(bar->logo()), static_cast<const QWidget*>(bar->menu_strip()),
                             static_cast<const QWidget*>(lead), static_cast<const QWidget*>(tail),
                             static_cast<const QWidget*>(bar->caption_buttons())})
        EXPECT_FALSE(bar->is_drag_point(centre_in(w, bar))) << w->objectName().toStdString();
    EXPECT_TRUE(bar->is_drag_point(centre_in(centre, bar)));
    const QPoint empty(bar->leading_group()->geometry().right() + 40, 20);
    EXPECT_TRUE(bar->is_drag_point(bar->drag_area()->mapTo(bar, empty)));
    // 900 - 144 = 756: the 144 are the 138 px of the caption buttons and the 6 px right margin of
    // the drag area.
    EXPECT_EQ(bar->trailing()->record().limit, 900.0f - 144);

    const QImage shot = bar->grab().toImage();
    // Row 39 is the last of the 40, kept free of children by the bar's 1 px bottom margin; row 38
    // is already background.
    EXPECT_TRUE(near(shot.pixelColor(300, 39), current_theme().color("title_bar.border")));
    EXPECT_TRUE(near(shot.pixelColor(300, 38), current_theme().color("title_bar.background")));
}

TEST(TitleBar, NarrowWindowsFoldEverythingAndTheCentreGivesWayUnlessFixed) {
    QWidget window;
    window.resize(120, 100);
    auto* bar = new TitleBar(&window);
    TitleBarRecord r;
    auto* item = new QPushButton("x");
    r.trailing = {{item, ui::components::menu::MenuItem{.id = "x", .label = "x"}}};
    bar->set(std::move(r));
    bar->setGeometry(0, 0, 120, 40);
    window.show();
    QCoreApplication::processEvents();
    // 120 - 144 = -24: a window narrower than the inset gives a negative limit, which must still
    // fold the item.
    EXPECT_LT(*bar->trailing()->record().limit, 0.0f);
    EXPECT_EQ(bar->trailing()->fold().folded, std::vector<bool>{true});

    for (bool fixed : {false, true}) {
        QWidget w;
        // Of 300 px the caption buttons take 138 and the drag area's margins 14, which leaves 148.
        // The 80 px button and the logo beside it use up most of that, so the 15 letters cannot
        // have their full width unless another part gives way.
        w.resize(300, 60);
        auto* b = new TitleBar(&w);
        TitleBarRecord rec;
        auto* centre = new QLabel(QString(15, 'c'));
        auto* wide = new QPushButton("lead");
        wide->setFixedWidth(80);
        rec.leading = {wide};
        rec.center = centre;
        rec.fixed_center = fixed;
        b->set(std::move(rec));
        b->setGeometry(0, 0, 300, 40);
        w.show();
        QCoreApplication::processEvents();
        // The slot adds a margin of 12 px on either side of the label, hence 24.
        const int natural = centre->sizeHint().width() + 24;
        if (fixed)
            EXPECT_GE(b->center_slot()->width(), natural);
        else
            EXPECT_LT(b->center_slot()->width(), natural);
    }
}

TEST(CaptionButtons, GlyphsColoursAndTheCloseHover) {
    QWidget window;
    window.resize(400, 40);
    auto* caps = new CaptionButtons(&window);
    caps->setGeometry(0, 0, 138, 40);
    window.show();
    QCoreApplication::processEvents();
    CaptionButton* max = caps->button(Caption::Maximize);
    EXPECT_EQ(max->objectName(), "maximize");
    EXPECT_STREQ(max->glyph(), "maximize");
    window.showMaximized();
    QCoreApplication::processEvents();
    // The glyph follows the window's state, while the object name keeps naming the button's kind,
    // so a lookup by name holds in both states.
    EXPECT_STREQ(max->glyph(), "restore");
    EXPECT_EQ(max->objectName(), "maximize");
    window.showNormal();
    // Another window takes the activity: every glyph dims, the close one too.
    QWidget other;
    other.show();
    QApplication::setActiveWindow(&other);
    const QColor fg = current_theme().color("foreground");
    // The dimmed colours below hold only for an inactive window, so the test stops if the activity
    // did not pass over.
    ASSERT_FALSE(window.isActiveWindow());
    for (Caption kind : {Caption::Minimize, Caption::Maximize, Caption::Close})
        EXPECT_NEAR(caps->button(kind)->glyph_color().alphaF(), fg.alphaF() * 0.45, 0.01);
    CaptionButton* close = caps->button(Caption::Close);
    // underMouse() reads this attribute, so setting it stands for a hover without moving the real
    // pointer.
    close->setAttribute(Qt::WA_UnderMouse);
    EXPECT_EQ(close->background(), QColor(0xc4, 0x2b, 0x1c));
    EXPECT_EQ(close->glyph_color(), QColor(Qt::white));
    // The 10 px glyph in the middle of a 46 px button covers about x 18 to 28, so the pixel at 2,
    // 2 shows the background alone.
    EXPECT_TRUE(near(close->grab().toImage().pixelColor(2, 2), QColor(0xc4, 0x2b, 0x1c)));
    // A press without its release: the button stays held for the next check, and no click is
    // completed.
    QTest::mousePress(close, Qt::LeftButton);
    EXPECT_EQ(close->background(), QColor(0xc8, 0x3c, 0x31));
    close->setAttribute(Qt::WA_UnderMouse, false);
    CaptionButton* min = caps->button(Caption::Minimize);
    min->setAttribute(Qt::WA_UnderMouse);
    const bool dark = current_theme().dark;
    // The tolerance of 0.005 is half the distance between the two values, which keeps the dark and
    // the light theme's hover apart.
    EXPECT_NEAR(min->background().alphaF(), dark ? 0.07 : 0.06, 0.005);
}

TEST(DocTitle, TwoChildrenWithoutStatusAndA260Cap) {
    DocTitle title;
    title.set({"Holiday", std::nullopt, {0.7f, 1, 0.65f, 1}, Icon::Film});
    // The badge and the name; the status label does not exist until a record has a status.
    EXPECT_EQ(title.layout()->count(), 2);
    EXPECT_EQ(title.status(), nullptr);
    title.set({std::string(200, 'n'), "Not saved", {0.7f, 1, 0.65f, 1}, Icon::Film});
    EXPECT_EQ(title.layout()->count(), 3);
    // With 800 px there is room to spare, so it is the cap of 260 and not the window that cuts the
    // 200 letters.
    title.resize(800, 24);
    title.show();
    QCoreApplication::processEvents();
    EXPECT_LE(title.name()->width(), 260);
    EXPECT_TRUE(title.name()->overflowing());
    EXPECT_EQ(title.status()->text(), "Not saved");
    EXPECT_GE(title.status()->width(), title.status()->sizeHint().width());
}

TEST(MenuStrip, FillingRulesAndDispatchFromTheFocusAtOpening) {
    register_action_names({"test::Copy", "test::Snap", "test::Off"});
    std::vector<std::string> heard;
    QWidget window;
    window.resize(600, 400);
    auto* field = new QPushButton("field", &window);
    field->setFocusPolicy(Qt::StrongFocus);
    // Both the field and its window listen for the same action, so what is heard tells where the
    // dispatch began.
    listen(field, "test::Copy", [&](const Action&) { heard.push_back("field"); });
    listen(&window, "test::Copy", [&](const Action&) { heard.push_back("window"); });
    // The first separator is dropped because the menu is still empty, the second of the pair
    // because a separator is already last, and the system menu adds nothing: nine items become six
    // actions.
    set_app_menus({
        {"Edit", {sep(), act("Copy", "test::Copy"), sep(), sep(), {AppMenuSystem{}}, act("Snap", "test::Snap", true),
                  act("Off", "test::Off", false, true), {AppSubmenu{"More", {act("Copy again", "test::Copy")}}}, sep()}},
    });
    auto* strip = new MenuStrip(false, &window);
    window.show();
    field->setFocus();
    QCoreApplication::processEvents();
    ASSERT_EQ(strip->buttons().size(), 1u);
    EXPECT_EQ(strip->buttons()[0]->objectName(), "app-menu0");
    // The focused widget is remembered now, when the popup is built, not when an entry is chosen.
    QMenu* menu = strip->build_popup(0);
    const auto actions = menu->actions();
    // Copy | Snap Off More |  (the trailing separator stays)
    ASSERT_EQ(actions.size(), 6);
    EXPECT_EQ(actions[0]->text(), "Copy");
    EXPECT_TRUE(actions[1]->isSeparator());
    EXPECT_TRUE(actions[2]->isChecked());
    EXPECT_FALSE(actions[3]->isEnabled());
    EXPECT_FALSE(actions[0]->isChecked());
    EXPECT_TRUE(actions[0]->isEnabled());
    EXPECT_NE(actions[4]->menu(), nullptr);
    EXPECT_TRUE(actions[5]->isSeparator());
    EXPECT_EQ(menu->minimumWidth(), 220);
    // The window is 400 px high and the menu stays 56 px under that: 400 - 56 = 344.
    EXPECT_LE(menu->maximumHeight(), 344);
    delete field;  // gone before the choice: the window answers
    actions[0]->trigger();
    QMenu* again = strip->build_popup(0);
    window.setFocus();
    // Exactly one entry: the trigger is heard once, by the window, and building a second popup
    // dispatches nothing.
    EXPECT_EQ(heard, std::vector<std::string>{"window"});
    delete menu;
    delete again;

    auto* field2 = new QPushButton("field2", &window);
    listen(field2, "test::Copy", [&](const Action&) { heard.push_back("field2"); });
    // A child added to a window already on screen stays hidden until shown, and a hidden widget
    // cannot hold the focus.
    field2->show();
    QApplication::setActiveWindow(&window);
    field2->setFocus();
    QCoreApplication::processEvents();
    QMenu* focused = strip->build_popup(0);
    focused->actions()[0]->trigger();
    EXPECT_EQ(heard.back(), "field2");
    delete focused;

    set_app_menus({});
    MenuStrip full(false), compact(true);
    EXPECT_TRUE(full.buttons().empty());
    ASSERT_EQ(compact.buttons().size(), 1u);
    EXPECT_EQ(compact.buttons()[0]->objectName(), "app-menu");
    // build_popup returns an empty popup here; it is open() that declines to show one.
    QMenu* empty = compact.build_popup(0);
    EXPECT_TRUE(empty->actions().isEmpty());
    EXPECT_EQ(empty->minimumWidth(), 200);
    delete empty;
}

// A menu action whose handler rebuilds the title bar, as turning the assistant on or off does: the
// rebuild runs inside the popup's own mouse release, so the strip and its popups must outlive it.
// Both forms: a popup per menu, and the one menu button whose popup holds the menus as submenus.
TEST(TitleBar, AMenuActionMayRebuildTheBarFromItsOwnPopup) {
    set_app_menus({{"View", {act("Other", "chrome_test::Other"), act("Rebuild", "chrome_test::Rebuild")}}});
    for (bool compact : {false, true}) {
        QWidget window;
        window.resize(900, 300);
        auto* bar = new TitleBar(&window);
        auto record = [&] {
            TitleBarRecord r;
            r.show_menu = true;
            r.compact_menu = compact;
            // A new button for each record: the one handed over earlier is retired together with
            // the parts it was placed in.
            r.leading = {new QPushButton("lead")};
            return r;
        };
        bar->set(record());
        bar->setGeometry(0, 0, 900, kTitleBarHeight);
        window.show();
        QApplication::setActiveWindow(&window);
        int rebuilt = 0;
        listen_app("chrome_test::Rebuild", [&](const Action&) {
            ++rebuilt;
            bar->set(record());
        });
        for (int round = 0; round < 2; ++round) {
            SCOPED_TRACE(compact ? "compact" : "one popup per menu");
            // QPointer turns null when the strip is freed, so the checks below can still ask about
            // it afterwards.
            QPointer<MenuStrip> strip = bar->menu_strip();
            ASSERT_TRUE(strip);
            QTest::mouseClick(strip->buttons().at(0), Qt::LeftButton);
            QMenu* top = nullptr;
            ASSERT_TRUE(QTest::qWaitFor([&] { return (top = qobject_cast<QMenu*>(QApplication::activePopupWidget())); }));
            QMenu* popup = top;
            if (compact) {
                ASSERT_EQ(top->actions().size(), 1);
                QAction* view = top->actions().at(0);
                // The compact popup holds View as a submenu; the click opens it, and the wait ends
                // when a popup other than the outer one is active.
                QTest::mouseClick(top, Qt::LeftButton, {}, top->actionGeometry(view).center());
                ASSERT_TRUE(QTest::qWaitFor([&] {
                    popup = qobject_cast<QMenu*>(QApplication::activePopupWidget());
                    return popup && popup != top;
                }));
            }
            QAction* rebuild = popup->actions().at(1);
            ASSERT_EQ(rebuild->text(), "Rebuild");
            // Connected after the strip's own handler: it runs once that handler has rebuilt the
            // bar, still inside the popup's release, where the popups' own code goes on after it.
            // (The toolkit's writes into a freed popup escape the sanitizer, which does not see
            // into the toolkit.)
            QPointer<QMenu> top_alive(top), popup_alive(popup);
            bool alive_after_handler = false;
            QObject::connect(rebuild, &QAction::triggered,
                             [&] { alive_after_handler = top_alive && popup_alive && strip; });
            // mouseClick sends the press and the release, and the release triggers the action, so
            // the rebuild has already run when the call returns.
            QTest::mouseClick(popup, Qt::LeftButton, {}, popup->actionGeometry(rebuild).center());
            EXPECT_EQ(rebuilt, round + 1);
            EXPECT_TRUE(alive_after_handler) << "a popup was freed inside its own click";
            EXPECT_NE(bar->menu_strip(), strip.data());
            // The old strip leaves the window at once and is freed once the loop runs.
            EXPECT_TRUE(!strip || !strip->isVisibleTo(&window));
            // Waiting runs the event loop, where the deletion put off by retire() takes place.
            EXPECT_TRUE(QTest::qWaitFor([&] { return strip.isNull(); }));
        }
    }
    // The last handler refers to locals of the loop above; this one is registered under the same
    // name and captures nothing.
    listen_app("chrome_test::Rebuild", [](const Action&) {});
}

// The title bar's strip is built with the window, before the shell fills the menus.
TEST(MenuStrip, ShowsTheMenusSetAfterItWasBuiltAndNeverPopsUpEmpty) {
    register_action_names({"test::New"});
    set_app_menus({});
    QWidget window;
    window.resize(600, 400);
    auto* full = new MenuStrip(false, &window);
    auto* compact = new MenuStrip(true, &window);
    full->move(0, 0);
    compact->move(300, 0);
    window.show();
    QCoreApplication::processEvents();
    // The click reaches open(), which returns early while there are no menus.
    QTest::mouseClick(compact->buttons().at(0), Qt::LeftButton);
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);

    // Neither strip is told of this directly: each hears of the change through the callback it
    // registered when built.
    set_app_menus({{"File", {act("New", "test::New")}}, {"Edit", {act("Copy", "test::New")}}});
    QCoreApplication::processEvents();
    EXPECT_EQ(full->buttons().size(), 2u);
    QMenu* popup = compact->build_popup(0);
    ASSERT_EQ(popup->actions().size(), 2);
    EXPECT_EQ(popup->actions()[0]->text(), "File");
    ASSERT_NE(popup->actions()[0]->menu(), nullptr);
    EXPECT_EQ(popup->actions()[0]->menu()->actions().size(), 1);
    delete popup;
    set_app_menus({});
}
