/*
 * Runs the rows of the editing page against a real PreferencesHolder whose save callback counts or
 * does nothing. Page builds the rows from the holder's current record; the tests then read labels
 * and switch states by element id, or pick a choice and look at the holder. The interface language
 * is shared by the whole program, so the tests set the one they need before building rows and go
 * back to English at the end.
 */
#include "shell/controls/editing_page.h"

#include <QApplication>
#include <QTest>
#include <QVBoxLayout>

#include <filesystem>

#include <gtest/gtest.h>

#include <memory>

#include "l10n/language.h"
#include "ui/components/button/button.h"
#include "ui/kit/controls.h"
#include "ui/kit/popover.h"

namespace shell::controls {
namespace {

// Effects that do nothing, so a change made through a control shows only in the holder and in the
// save count.
struct Effects : prefs::PreferenceEffects {
    std::uint8_t system_language() override { return 0; }
    void set_language(std::uint8_t) override {}
    void apply_appearance(prefs::Appearance) override {}
    void set_advanced(bool) override {}
    void recompute_reduced_motion(bool) override {}
    void redraw_all() override {}
};

// The rows of a page in one holder widget, to find controls by element id.
class Page {
  public:
    // The rows become children of root, which deletes them along with the page. Reparenting hides
    // a widget, so root is shown only after the loop.
    Page(const SettingsPage& page, prefs::PreferencesHolder& holder, Effects& effects) {
        for (QWidget* row : settings_rows(page, holder, effects)) {
            row->setParent(&root);
            ++rows;
        }
        root.show();
    }
    // findChild searches the whole tree by object name; the id must name a Button on the page, as
    // the result is used directly.
    std::string label(const char* id) const {
        return root.findChild<ui::components::button::Button*>(id)->record().label;
    }
    bool on(const char* id) const { return root.findChild<ui::kit::Switch*>(id)->record().on; }
    // Opens the drop-down and clicks the choice at `position`.
    void choose(const char* id, int position) {
        auto* button = root.findChild<ui::components::button::Button*>(id);
        // The handler is called directly and has to leave the popover as a child of the button;
        // only the choice itself gets a real mouse event. A failing ASSERT returns from this
        // function alone, and the calling test goes on.
        button->record().on_click();
        auto* popover = button->findChild<ui::kit::Popover*>(QString("dropdown-menu:") + id);
        ASSERT_NE(popover, nullptr) << id;
        ASSERT_TRUE(popover->content()) << id;
        // A choice's element id joins the drop-down's id and the number, as in
        // "transition-length-15".
        QWidget* row = popover->content()->findChild<QWidget*>(QString("%1-%2").arg(id).arg(position));
        ASSERT_NE(row, nullptr) << id << " " << position;
        QTest::mouseClick(row, Qt::LeftButton);
    }
    QWidget root;
    int rows = 0;
};

const SettingsPage kEditing{PageKind::Extra, "Editing"};

TEST(EditingPage, ShowsTheDefaultsAndStoresOneFieldAtATime) {
    l10n::set_language(l10n::Language::English);
    int saves = 0;
    prefs::PreferencesHolder holder([&](const prefs::Preferences&) { ++saves; });
    Effects effects;
    {
        Page page(kEditing, holder, effects);
        ASSERT_EQ(page.rows, 6);
        EXPECT_EQ(page.label("sequence-preset"), "Widescreen HD");
        EXPECT_EQ(page.label("default-transition"), "Crossfade");
        EXPECT_EQ(page.label("transition-length"), "1 s");
        EXPECT_TRUE(page.on("snap"));
        EXPECT_TRUE(page.on("linked"));
        EXPECT_FALSE(page.on("backup"));
        page.choose("transition-length", 15);
    }
    // Changing one field of a default record makes the comparison cover the other fields too.
    prefs::Preferences expected;
    expected.transition_seconds = 1.5;
    EXPECT_EQ(holder.current(), expected) << "only the length changed";
    EXPECT_EQ(saves, 1);

    // A second page built from the same holder shows what was stored, not what the first control
    // kept.
    Page again(kEditing, holder, effects);
    EXPECT_EQ(again.label("transition-length"), "1.5 s");
    again.choose("default-transition", 4);
    EXPECT_EQ(holder.current().transition, 4) << "Push";
    again.choose("sequence-preset", 2);
    EXPECT_EQ(holder.current().sequence_preset, 2u);
}

TEST(EditingPage, StoredValuesWithoutAChoice) {
    l10n::set_language(l10n::Language::English);
    prefs::PreferencesHolder holder([](const prefs::Preferences&) {});
    prefs::Preferences stored;
    // 0.75 s is 7.5 tenths, and a choice holds a whole number, so no length in tenths can match
    // it.
    stored.transition_seconds = 0.75;
    stored.sequence_preset = 9;
    stored.transition = 7;
    holder.install(stored);
    Effects effects;
    Page page(kEditing, holder, effects);
    EXPECT_EQ(page.label("transition-length"), "");
    EXPECT_EQ(page.label("sequence-preset"), "Widescreen 720p");
    EXPECT_EQ(page.label("default-transition"), "");
}

TEST(EditingPage, PagesAndTheGeneralRow) {
    l10n::set_language(l10n::Language::Deutsch);
    EXPECT_EQ(editing_page().key, "Editing");
    EXPECT_EQ(editing_page().title(), "Bearbeiten");
    EXPECT_EQ(editing_page().icon, "icons/scissors.svg");
    l10n::set_language(l10n::Language::English);
    EXPECT_EQ(editing_page().title(), "Editing") << "the title follows the language at each call";

    // Kind and key both have to match: "editing" fails on its lower-case letter, "Editing" under
    // About on the kind.
    prefs::PreferencesHolder holder([](const prefs::Preferences&) {});
    Effects effects;
    // General has its own "Start in" control for the mode: the editor adds no second one.
    for (const SettingsPage& none : {SettingsPage{PageKind::Appearance, ""}, SettingsPage{PageKind::Extra, "editing"},
                                     SettingsPage{PageKind::About, "Editing"}, SettingsPage{PageKind::General, ""}})
        EXPECT_EQ(Page(none, holder, effects).rows, 0) << static_cast<int>(none.kind) << none.key;
    EXPECT_EQ(length_label(5), "0.5 s");
    EXPECT_EQ(length_label(20), "2 s");
    // The decimal mark follows the language; 20 tenths is a whole 2 and has no mark to change.
    for (auto language : {l10n::Language::Deutsch, l10n::Language::Francais, l10n::Language::Romana}) {
        l10n::set_language(language);
        EXPECT_EQ(length_label(5), "0,5 s") << l10n::language_code(language);
        EXPECT_EQ(length_label(15), "1,5 s");
        EXPECT_EQ(length_label(20), "2 s");
    }
    l10n::set_language(l10n::Language::English);
}

// Writes the page in both languages' widths to the test output folder, for a person to look at.
TEST(EditingPage, Picture) {
    prefs::PreferencesHolder holder([](const prefs::Preferences&) {});
    Effects effects;
    for (auto language : {l10n::Language::English, l10n::Language::Deutsch}) {
        l10n::set_language(language);
        // The rows are built after the language is set, and the layout makes them children of this
        // widget, which deletes them at the end of each round.
        QWidget page;
        auto* column = new QVBoxLayout(&page);
        for (QWidget* row : settings_rows(kEditing, holder, effects)) column->addWidget(row);
        page.resize(560, page.sizeHint().height());
        page.show();
        // Lets pending show and layout events run before the picture is taken.
        QApplication::processEvents();
        std::filesystem::create_directories(ZVP_TEST_OUTPUT);
        page.grab().save(QString::fromStdString(std::string(ZVP_TEST_OUTPUT) + "/editing-" +
                                                (language == l10n::Language::English ? "en" : "de") + ".png"));
    }
    l10n::set_language(l10n::Language::English);
}

}  // namespace
}  // namespace shell::controls
