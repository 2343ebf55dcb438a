/*
 * Drives a real LeftPanel from outside: a test sets the view state and the mode, builds the panel
 * through make(), then finds widgets by object name and reads or clicks them. What the panel asks
 * of the editor is checked as text lines from f.ops.take(), in call order. The state behind the
 * panel lives in the fixture, so after changing the history or the open tab a test calls refresh()
 * before it looks again. The preview tests grab the painted pixels and measure them instead of
 * asking the widgets.
 */
#include "tavel_app/editor/panels/left_panel.h"
#include "tavel_app/editor/panels/shared_pieces.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include <QApplication>
#include <QLabel>
#include <QScrollArea>
#include <QTest>

#include <fmt/format.h>

#include "l10n/language.h"
#include "tavel_app/editor/panels/panel_look.h"
#include "tavel_app/editor/panels/test_fixture.h"
#include "ui/components/tabs/panel_tabs.h"
#include "ui/kit/flags.h"
#include "ui/kit/theme.h"

namespace tavel_app::editor::panels {
namespace {

using namespace testing;

class LeftPanelTest : public ::testing::Test {
  protected:
    // The tests compare tab names and tips as English text, so the language is fixed before any
    // panel is built.
    LeftPanelTest() { l10n::set_language(l10n::Language::English); }
    // The mode lives in a process-wide instance; without this an advanced test would leak its mode
    // into the next one.
    ~LeftPanelTest() override { ui::kit::AppFlags::instance().set_advanced(false); }

    // The mode is set before the panel is built and refreshed, so the first page already follows
    // it. A second call in one test replaces the earlier panel, which makes widget pointers found
    // before it invalid. The preference is captured by value because the hook outlives this call.
    LeftPanel& make(bool advanced, uint8_t preference = 0) {
        ui::kit::AppFlags::instance().set_advanced(advanced);
        panel = std::make_unique<LeftPanel>(f.ops, LeftPanelHooks{.default_transition = [preference] { return preference; }});
        panel->resize(320, 700);
        panel->refresh();
        panel->show();
        return *panel;
    }
    // Searches all descendants and gives null when no widget has both the name and the type.
    template <class T>
    T* find(const char* id) {
        return panel->findChild<T*>(id);
    }
    // A failed ASSERT here leaves only this helper, not the test that called it; the check keeps a
    // missing widget from being dereferenced.
    void click(const char* id) {
        QWidget* w = find<QWidget>(id);
        ASSERT_NE(w, nullptr) << id;
        QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
    }

    // Declared before the panel so that it is destroyed after it: the panel holds a reference to
    // f.ops.
    Fixture f{project({}, {sequence(1, {track(2, {})})})};
    std::unique_ptr<LeftPanel> panel;
};

// The stored tab 4 is hidden in simple mode, so the panel falls back to 0 and also writes that
// back through ops. The last checks cover the rule alone: 3 is hidden without advanced mode, 4
// stays with it, and 9 is no tab in either.
TEST_F(LeftPanelTest, SimpleModeHidesTransitionsAndHistoryAndResetsTheTab) {
    f.view.left_tab = 4;
    make(false);
    const auto& record = panel->tabs()->record();
    EXPECT_EQ(record.tabs, (std::vector<std::string>{"Media", "Titles", "Effects"}));
    EXPECT_EQ(record.selected, 0u);
    EXPECT_EQ(panel->scroll()->widget(), panel->bin());
    EXPECT_EQ(f.ops.take(), (std::vector<std::string>{"set_left_tab 0"}));
    EXPECT_EQ(shown_left_tab(3, false), 0);
    EXPECT_EQ(shown_left_tab(4, true), 4);
    EXPECT_EQ(shown_left_tab(9, true), 0);
}

// With five tabs, index 4 is the last and index 5 lies past the end; only the first call may reach
// ops, hence the single logged line.
TEST_F(LeftPanelTest, AdvancedModeShowsFiveTabsAndAChoiceStoresItsValue) {
    make(true);
    const auto& record = panel->tabs()->record();
    EXPECT_EQ(record.tabs, (std::vector<std::string>{"Media", "Titles", "Effects", "Transitions", "History"}));
    EXPECT_EQ(record.tips[4], "Every change; click one to go back to it.");
    record.on_select(4);
    record.on_select(5);
    EXPECT_EQ(f.ops.take(), (std::vector<std::string>{"set_left_tab 4"}));
}

// Preference values are not row numbers: 4 marks row 5, 0 marks row 0, and 7 marks none, written
// as -1 in the table.
TEST_F(LeftPanelTest, TheDefaultTransitionIsMarkedOnlyForAPreferenceValue) {
    f.view.left_tab = 3;
    for (const auto& [preference, marked] : std::vector<std::pair<uint8_t, int>>{{4, 5}, {0, 0}, {7, -1}}) {
        make(true, preference);
        std::vector<int> rows;
        for (int i = 0; i < 9; ++i) {
            QWidget* row = find<QWidget>(fmt::format("transition-item-{}", i).c_str());
            ASSERT_NE(row, nullptr);
            if (row->findChild<QLabel*>("default-mark")) rows.push_back(i);
        }
        EXPECT_EQ(rows, marked < 0 ? std::vector<int>{} : std::vector<int>{marked}) << int(preference);
    }
    // A click sends the row's own number; the panel still open is the one with preference 7, so no
    // default takes part.
    click("transition-item-5");
    EXPECT_EQ(f.ops.take().back(), "add_transition 5");
}

// Four pushes after the starting step give rows 0 to 4; two undos move the current step from 4
// back to 2, which leaves rows 3 and 4 undone.
TEST_F(LeftPanelTest, HistoryRowsShowTheCurrentStepAndFaintUndoneSteps) {
    f.view.left_tab = 4;
    make(true);
    ListRow* only = find<ListRow>("history-0");
    ASSERT_NE(only, nullptr);
    EXPECT_TRUE(only->current());
    // Taken from a current row, so it is the normal text colour; a row counts as faint below when
    // its colour differs.
    const QColor text = only->findChild<QLabel*>()->palette().color(QPalette::WindowText);

    for (int i = 1; i < 5; ++i) f.tab().history.push(fmt::format("Step {}", i), f.tab().current_project(), {}, {});
    f.tab().history.undo();
    f.tab().history.undo();
    panel->refresh();
    std::vector<bool> current, faint;
    for (int i = 0; i < 5; ++i) {
        ListRow* row = find<ListRow>(fmt::format("history-{}", i).c_str());
        ASSERT_NE(row, nullptr);
        current.push_back(row->current());
        faint.push_back(row->findChild<QLabel*>()->palette().color(QPalette::WindowText) != text);
    }
    EXPECT_EQ(current, (std::vector<bool>{false, false, true, false, false}));
    EXPECT_EQ(faint, (std::vector<bool>{false, false, false, true, true}));
    // Empties the log so that the next check sees only the click.
    f.ops.take();
    click("history-4");
    EXPECT_EQ(f.ops.take(), (std::vector<std::string>{"go_to_history_step 4"}));
}

// The page follows the history in place: an edit after two undos drops the undone rows and
// shows the new step in the place of the first of them; another tab's history builds it anew.
TEST_F(LeftPanelTest, HistoryRowsFollowAnEditAfterUndo) {
    f.view.left_tab = 4;
    make(true);
    for (int i = 1; i < 5; ++i) f.tab().history.push(fmt::format("Step {}", i), f.tab().current_project(), {}, {});
    panel->refresh();
    QWidget* page = panel->scroll()->widget();
    f.tab().history.undo();
    f.tab().history.undo();
    panel->refresh();
    f.tab().history.push("Trim", f.tab().current_project(), {}, {});
    panel->refresh();
    // The same widget proves the rows were changed in place, not rebuilt.
    EXPECT_EQ(panel->scroll()->widget(), page);
    // Reads rows until the first missing number and puts a star after the current one.
    auto rows = [&] {
        std::vector<std::string> shown;
        for (int i = 0; ListRow* row = find<ListRow>(fmt::format("history-{}", i).c_str()); ++i) {
            shown.push_back(row->findChild<QLabel*>()->text().toStdString() + (row->current() ? "*" : ""));
        }
        return shown;
    };
    const std::vector<std::string> labels = rows();
    // The start, Step 1 and Step 2 remain and Trim takes row 3, so four rows are left of five.
    ASSERT_EQ(labels.size(), 4u);
    EXPECT_EQ(labels[1], "Step 1");
    EXPECT_EQ(labels[3], "Trim*");
    const QColor text = find<ListRow>("history-0")->findChild<QLabel*>()->palette().color(QPalette::WindowText);
    // Row 3 was faint while its step was undone; reusing it must also bring back the normal
    // colour.
    EXPECT_EQ(find<ListRow>("history-3")->findChild<QLabel*>()->palette().color(QPalette::WindowText), text);

    f.editor.open_project_tab(f.tab().current_project(), "Other", tab::kNoGuideTemplate);
    panel->refresh();
    EXPECT_NE(panel->scroll()->widget(), page);
    EXPECT_EQ(rows().size(), 1u);
}

TEST_F(LeftPanelTest, TitlesPageAddsTemplatesAndGeneratedClips) {
    f.view.left_tab = 1;
    make(false);
    for (const char* id : {"template-0", "template-3", "generated-0", "generated-1"}) click(id);
    // The expected text comes from the presets, so rewording a title does not break the test.
    EXPECT_EQ(f.ops.take(), (std::vector<std::string>{"add_title " + title_preset("headline").text,
                                                      "add_title " + title_preset("subscribe").text,
                                                      "add_generated_clip matte", "add_generated_clip adjustment"}));
}

// What a template's preview draws over its card: where, whether its title box is red, and the
// contrast of its strongest ink with the card.
struct PreviewInk {
    QRect ink;
    bool red = false;
    QSize size;
    double contrast = 1;
};
// Relative luminance as WCAG defines it: each sRGB channel is made linear, then weighted, giving 0
// for black and 1 for white.
double luminance(const QColor& c) {
    auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}
PreviewInk preview_ink(QWidget* card) {
    QWidget* preview = card->findChild<QWidget*>("template-preview");
    const QImage image = preview->grab().toImage();
    PreviewInk ink{{}, false, image.size()};
    // The card colour is sampled near the left edge at mid height, so a preview must leave that
    // spot unpainted for the rest to hold.
    const QColor ground = image.pixelColor(2, image.height() / 2);
    int strongest = 0;
    QColor strong = ground;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            const int off = std::abs(c.red() - ground.red()) + std::abs(c.green() - ground.green()) +
                            std::abs(c.blue() - ground.blue());
            // The difference sums three channels, 0 to 765; 60 or less is treated as card. Uniting
            // with an empty rectangle yields the pixel itself, so the first hit starts the bounds.
            if (off > 60) ink.ink |= QRect(x, y, 1, 1);
            if (off > strongest) strongest = off, strong = c;
            if (c.red() > 200 && c.green() < 80 && c.blue() < 80) ink.red = true;
        }
    const double a = luminance(strong), b = luminance(ground);
    // Runs from 1 for equal colours to 21 for black on white, 1.05 / 0.05.
    ink.contrast = (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
    return ink;
}

TEST_F(LeftPanelTest, TemplatePreviewsSitAndBoxAsTheirTitlesSay) {
    f.view.left_tab = 1;
    make(false);
    const PreviewInk headline = preview_ink(find<QWidget>("template-0"));
    const PreviewInk lower = preview_ink(find<QWidget>("template-1"));
    const PreviewInk credits = preview_ink(find<QWidget>("template-2"));
    const PreviewInk subscribe = preview_ink(find<QWidget>("template-3"));
    // Position checks mean nothing on an empty rectangle, so ink must exist first.
    ASSERT_FALSE(headline.ink.isEmpty());
    ASSERT_FALSE(lower.ink.isEmpty());
    EXPECT_NEAR(headline.ink.center().x(), headline.size.width() / 2, 3);
    EXPECT_NEAR(headline.ink.center().y(), headline.size.height() / 2, 3);
    EXPECT_LT(lower.ink.left(), lower.size.width() / 4) << "name and role sits at the left";
    EXPECT_GT(lower.ink.top(), lower.size.height() / 2) << "and at the bottom";
    EXPECT_FALSE(credits.red);
    EXPECT_TRUE(subscribe.red);
    EXPECT_FALSE(headline.red);
}

// Text without a title box stands on the card itself: it reads in both themes. The panel is
// drawn to the test output for a person to look at.
TEST_F(LeftPanelTest, UnboxedTemplatePreviewsReadInBothThemes) {
    f.view.left_tab = 1;
    std::filesystem::create_directories(ZVP_TEST_OUTPUT);
    for (bool dark : {false, true}) {
        // The theme is switched before the panel is built, so each pass builds and draws under its
        // own theme.
        ui::kit::show_dark_theme(dark);
        make(false);
        QApplication::processEvents();
        EXPECT_TRUE(panel->grab().save(
            QString::fromStdString(std::string(ZVP_TEST_OUTPUT) + "/titles-" + (dark ? "dark" : "light") + ".png")));
        for (const char* id : {"template-0", "template-2"}) {
            // 4.5 is the WCAG AA minimum for normal-size text.
            EXPECT_GE(preview_ink(find<QWidget>(id)).contrast, 4.5) << id << (dark ? " dark" : " light");
        }
    }
    // The theme is shared by the process, so later tests get the light one back.
    ui::kit::show_dark_theme(false);
}

}  // namespace
}  // namespace tavel_app::editor::panels
