/*
 * Checks the step card from outside: which step counts as current, when the close and done buttons
 * exist, and how a short card shares its height between title and steps. A test fills a card
 * through set, then reads back its rows, buttons and scroll area, or sends clicks and keys and
 * counts the closing callback. The last test hosts the card in a shown window, since scroll ranges
 * and positions depend on a finished layout.
 */
#include "ui/components/checklist/checklist.h"

#include <QApplication>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "l10n/language.h"
#include "ui/kit/tip_host.h"

using namespace ui::components::checklist;

namespace {

// Gives an empty string both for a missing label and for one with no text, so a caller can test
// with isEmpty alone.
QString label_of(QWidget* row, const char* id) {
    auto* label = row->findChild<QLabel*>(id);
    return label ? label->text() : QString();
}

}  // namespace

TEST(Checklist, CurrentStepIsTheFirstUndoneAndAllDoneShowsDone) {
    struct Case {
        std::vector<bool> done;
        std::optional<std::size_t> current;
    };
    // Two done steps and no steps at all both give no current step. An empty optional differs from
    // each index, so the hint check below then wants every row without a hint.
    for (const Case& c : {Case{{true, false, false}, 1}, Case{{true, true}, std::nullopt}, Case{{}, std::nullopt},
                          Case{{false}, 0}}) {
        std::vector<ChecklistItem> items;
        for (bool d : c.done)
            items.push_back({"step", d});
        EXPECT_EQ(current_step(items), c.current);
        int closed = 0;
        Checklist list;
        list.set({items, "guide", "First edit", "Drag a clip", [&] { ++closed; }});
        EXPECT_EQ(list.rows().size(), items.size());
        EXPECT_EQ(list.done_button() != nullptr, !c.current);
        if (list.done_button()) {
            EXPECT_EQ(list.done_button()->objectName(), "guide-done");
            QTest::mouseClick(list.done_button(), Qt::LeftButton);
            EXPECT_EQ(closed, 1);
        }
        // Only the current step carries the hint.
        for (std::size_t i = 0; i < list.rows().size(); ++i)
            EXPECT_EQ(label_of(list.rows()[i], "hint").isEmpty(), c.current != i);
    }
}

TEST(Checklist, WithoutOnCloseThereIsNoCloseOrDoneButton) {
    Checklist list;
    // The one step is done, so the null callback alone is what keeps the done button away.
    list.set({{{"a", true}}, "guide", "Title", std::nullopt, nullptr});
    EXPECT_EQ(list.close_button(), nullptr);
    EXPECT_EQ(list.done_button(), nullptr);
    EXPECT_EQ(list.findChild<QWidget*>("close"), nullptr);
}

TEST(Checklist, CloseButtonKeysAndALongTitleAndFrench) {
    int closed = 0;
    Checklist list;
    list.set({{{"a", false}}, "guide", std::string(300, 'T'), std::nullopt, [&] { ++closed; }});
    list.show();
    QWidget* close = list.close_button();
    ASSERT_NE(close, nullptr);
    EXPECT_EQ(list.width(), 288);
    EXPECT_EQ(close->width(), 28);
    // The button's right edge, local x 28, may reach 288 - 14 = 274 at most, however long the
    // title is.
    EXPECT_LE(close->mapTo(&list, QPoint(28, 0)).x(), 288 - 14);
    EXPECT_TRUE(ui::kit::has_tip(close));
    // Shift+Space must not count as a press; Return and the mouse click then add one each, giving
    // 2.
    QTest::keyClick(close, Qt::Key_Space, Qt::ShiftModifier);
    EXPECT_EQ(closed, 0);
    QTest::keyClick(close, Qt::Key_Return);
    QTest::mouseClick(close, Qt::LeftButton);
    EXPECT_EQ(closed, 2);
    EXPECT_EQ(close->accessibleName(), "Close the guide");

    // The language outlives this card, so the test ends by putting English back for those that run
    // after it.
    l10n::set_language(l10n::Language::Francais);
    list.set({{}, "guide", "Guide", std::nullopt, [] {}});
    EXPECT_EQ(list.close_button()->accessibleName(), "Fermer le guide");
    EXPECT_EQ(static_cast<QWidget*>(list.done_button())->accessibleName(), "Terminé");
    l10n::set_language(l10n::Language::English);
}

// A card given less room than its steps take keeps its title and scrolls the steps, the current
// one in view; given room, it takes what it needs and nothing scrolls.
TEST(Checklist, StepsScrollWhereTheCardIsShort) {
    std::vector<ChecklistItem> items;
    // Steps 1 to 4 are done, so index 4, Step 5, is current; its row is looked up further down.
    for (int i = 0; i < 6; ++i) items.push_back({"Step " + std::to_string(i + 1), i < 4});
    QWidget host;
    host.resize(400, 600);
    auto* list = new Checklist(&host);
    list->set({items, "guide", "Make a holiday video", "Drag a song under your clips", [] {}});
    host.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    const int natural = list->natural_height();
    // One line a step, and the hint under the current one.
    EXPECT_LT(natural, 6 * 40 + 90);
    list->fit(1000);
    EXPECT_EQ(list->height(), natural);
    EXPECT_EQ(list->steps()->verticalScrollBar()->maximum(), 0);

    list->fit(150);
    QApplication::processEvents();
    EXPECT_EQ(list->height(), 150);
    EXPECT_GT(list->steps()->verticalScrollBar()->maximum(), 0);
    QWidget* title = list->findChild<QWidget*>("title");
    EXPECT_GE(title->mapTo(list, QPoint(0, 0)).y(), 0);
    QWidget* current = list->rows()[4];
    const QRect shown = list->steps()->viewport()->rect();
    // Mapping into the viewport takes in the scroll offset, so contains holds only when the whole
    // row is visible.
    const QRect at(current->mapTo(list->steps()->viewport(), QPoint(0, 0)), current->size());
    EXPECT_TRUE(shown.contains(at)) << at.y() << "+" << at.height() << " in " << shown.height();
    // For a person to look at.
    std::filesystem::create_directories(ZVP_TEST_OUTPUT);
    EXPECT_TRUE(list->grab().save(ZVP_TEST_OUTPUT "/checklist-scrolled.png"));
}
