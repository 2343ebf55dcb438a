/*
 * Tests how key presses are shared between focused components and the key map, and that the
 * gallery builds in both themes and in German. Area puts real components inside a widget whose key
 * context has bindings on the same keys, and logs both sides: what components report and which
 * actions the bindings fire. A key should show up in one log or the other. Theme, language and key
 * map are shared by the whole process, so the tests set them with care for what runs after them.
 */
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <algorithm>

#include "l10n/language.h"
#include "ui/components/button/button.h"
#include "ui/components/slider/slider.h"
#include "ui/components/tabs/tab_strip.h"
#include "ui/gallery/showcase.h"
#include "ui/kit/controls.h"
#include "ui/kit/keymap.h"
#include "ui/kit/theme.h"

namespace ui::gallery {
namespace {

using namespace components;

// An editor area with bindings on the very keys its components act on.
struct Area {
    // Owns the whole widget tree; the pointers below are children and are not deleted here. It
    // comes first because members are initialised in order and the area needs its parent, as the
    // components need the area.
    QWidget root;
    QWidget* area = new QWidget(&root);
    slider::Slider* slider = new slider::Slider(area);
    tabs::TabStrip* strip = new tabs::TabStrip(area);
    button::Button* button = new button::Button(area);
    QLineEdit* field = new QLineEdit(area);
    kit::LineInput* input = new kit::LineInput(area);
    // Names of the actions that reached the area through the bindings, in order.
    std::vector<std::string> acted;
    // What the components reported through their own callbacks, in order.
    std::vector<std::string> heard;

    Area() {
        // A static initialiser runs once, so a second Area in the same process does not register
        // the names or install the map again.
        static const bool installed = [] {
            const std::pair<const char*, const char*> keys[] = {
                {"left", "gallery::Left"},   {"right", "gallery::Right"},     {"enter", "gallery::Enter"},
                {"ctrl-enter", "gallery::Commit"}, {"space", "gallery::Play"}, {"k", "gallery::K"}, {"+", "gallery::Zoom"},
            };
            std::vector<kit::KeyBinding> bindings;
            for (auto [text, name] : keys) {
                kit::register_action_name(name);
                // The result is dereferenced unchecked, so each key text in the table must be one
                // that key_binding can parse.
                bindings.push_back(*kit::key_binding(text, {name, ""}, "GalleryArea"));
            }
            kit::install_key_map(std::move(bindings));
            return true;
        }();
        (void)installed;
        auto* layout = new QVBoxLayout(area);
        for (QWidget* w : {static_cast<QWidget*>(slider), static_cast<QWidget*>(strip), static_cast<QWidget*>(button),
                           static_cast<QWidget*>(field), static_cast<QWidget*>(input)})
            layout->addWidget(w);
        auto* outer = new QVBoxLayout(&root);
        outer->addWidget(area);
        // Must be the same context name as in the bindings above, or none of them would apply
        // here.
        kit::set_key_context(area, "GalleryArea");
        for (const char* name : {"gallery::Left", "gallery::Right", "gallery::Enter", "gallery::Commit", "gallery::Play",
                                 "gallery::K", "gallery::Zoom"})
            kit::listen(area, name, [this](const kit::Action& a) { acted.push_back(a.name); });
        slider::SliderRecord r;
        r.label = "Volume";
        r.value = 50;
        r.max = 100;
        r.step = 1;
        r.on_change = [this](double v) { heard.push_back("slider " + std::to_string(static_cast<int>(v))); };
        slider->set(r);
        // The second of two tabs is active, so Right has nowhere to go while Left can report tab
        // 0.
        strip->set({{{"a", "One"}, {"b", "Two"}}, "doc-tabs", 1,
                    [this](std::size_t i) { heard.push_back("tab " + std::to_string(i)); }, nullptr});
        button->set({.id = "ok", .label = "OK", .on_click = [this] { heard.push_back("button"); }});
        root.show();
        QApplication::setActiveWindow(&root);
        // Keyboard focus needs an active window, so the wait comes before a test presses its first
        // key.
        EXPECT_TRUE(QTest::qWaitForWindowActive(&root));
    }

    // Moves the focus as the Tab key would and lets the pending events run, so that the component
    // has handled its focus change before the key arrives.
    void press(QWidget* focus, Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        focus->setFocus(Qt::TabFocusReason);
        QApplication::processEvents();
        QTest::keyClick(focus, key, mods);
    }
};

TEST(KeyRouting, ComponentsKeepTheKeysTheyActOnAndLetTheOthersReachTheBindings) {
    Area a;
    QWidget* track = a.slider->findChild<QWidget*>("track");
    ASSERT_NE(track, nullptr);
    a.press(track, Qt::Key_Left);
    a.press(a.strip, Qt::Key_Right);  // already at the last tab: the binding gets it
    a.press(a.strip, Qt::Key_Left);
    a.press(a.button, Qt::Key_Return);
    a.press(a.button, Qt::Key_Space);
    a.press(a.button, Qt::Key_Return, Qt::ControlModifier);
    // Left takes the slider from 50 to 49 and the strip to tab 0; Return and Space each click the
    // button. Right at the last tab and Ctrl+Return are left over, so those two appear as actions.
    // Plain Enter is bound as well but does not show up there, because the button used it.
    EXPECT_EQ(a.heard, (std::vector<std::string>{"slider 49", "tab 0", "button", "button"}));
    EXPECT_EQ(a.acted, (std::vector<std::string>{"gallery::Right", "gallery::Commit"}));

    a.acted.clear();
    // K, Space and + are all bound, yet a focused text field must receive them as typing, both in
    // a plain QLineEdit and in the kit's input. Just the first key goes through press, as the
    // focus then stays in the field.
    for (QLineEdit* field : {a.field, static_cast<QLineEdit*>(a.input)}) {
        a.press(field, Qt::Key_K);
        QTest::keyClick(field, Qt::Key_Space);
        QTest::keyClick(field, Qt::Key_Plus, Qt::ShiftModifier);
        EXPECT_EQ(field->text(), "k +");
    }
    EXPECT_TRUE(a.acted.empty());
    // Outside any text field the same keys are the area's.
    a.press(a.strip, Qt::Key_K);
    a.press(a.strip, Qt::Key_Plus, Qt::ShiftModifier);
    a.press(a.strip, Qt::Key_Space);
    EXPECT_EQ(a.acted, (std::vector<std::string>{"gallery::K", "gallery::Zoom", "gallery::Play"}));
}

TEST(Gallery, BuildsInBothThemesAndSpeaksGerman) {
    for (bool dark : {false, true}) {
        kit::show_dark_theme(dark);
        auto window = make_showcase();
        window->resize(1120, 760);
        window->show();
        EXPECT_FALSE(window->grab().isNull());
    }
    kit::show_dark_theme(false);
    // Must come before make_showcase, which looks up its sample texts while it builds.
    l10n::set_language(l10n::Language::Deutsch);
    auto window = make_showcase();
    window->resize(1120, 760);
    window->show();
    // The panel tabs fold after they have measured themselves, so the events have to run before
    // the "more" button is looked for.
    QApplication::processEvents();
    // This is the 200 px wide strip of the two, too narrow for its five German tab names.
    QWidget* right = window->findChild<QWidget*>("right-tabs");
    ASSERT_NE(right, nullptr);
    QWidget* more = right->findChild<QWidget*>("more");
    ASSERT_TRUE(more && more->isVisible());
    EXPECT_EQ(more->accessibleName(), "Mehr");
    // The samples themselves are German, not only the components' own words.
    std::vector<std::string> names;
    for (QWidget* w : window->findChildren<QWidget*>())
        names.push_back(w->accessibleName().toStdString());
    for (const char* german : {"Exportieren", "Abbrechen", "Übergänge"})
        EXPECT_NE(std::find(names.begin(), names.end(), german), names.end()) << german;
    // Puts back the shared language for any test that runs later in this process.
    l10n::set_language(l10n::Language::English);
}

}  // namespace
}  // namespace ui::gallery
