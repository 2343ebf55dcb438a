/*
 * Checks menu sizes, row choices and the popover trigger through real widgets and clicks. Rows are
 * looked up by item id, which they carry as object name, and the label child tells where the label
 * lies, since the text itself is painted by the row.
 */
#include "ui/components/menu/menu.h"

#include <QTest>

#include <gtest/gtest.h>

#include "ui/kit/popover.h"

namespace ui::components::menu {
namespace {

TEST(Menu, WidthStaysWithin200And360AndTheLabelGivesWayFirst) {
    Menu empty;
    empty.set({});
    EXPECT_EQ(empty.sizeHint(), QSize(200, 0));

    Menu menu;
    menu.set({MenuItem{.id = "short", .label = "Cut", .hint = "Ctrl+X"},
              MenuItem{.id = "long", .label = std::string(200, 'm'), .hint = "Ctrl+Shift+L", .icon = kit::Icon::Film}});
    // 200 letters ask for far more than 360 px, so the cap applies and the label is what shrinks.
    EXPECT_EQ(menu.sizeHint().width(), 360);
    menu.resize(menu.sizeHint());
    // The label's place is set in the row's resize event, so the menu is shown before it is read.
    menu.show();
    QWidget* label = menu.findChild<QWidget*>("long")->findChild<QWidget*>("label");
    ASSERT_NE(label, nullptr);
    EXPECT_GT(label->x(), 16 + 8);  // after the icon slot
    EXPECT_LT(label->geometry().right(), 360 - 8 - 40);  // before the hint
    EXPECT_GT(label->width(), 0);
}

TEST(Menu, RowsChooseUnlessDisabledAndSeparatorsStayAsGiven) {
    std::vector<std::string> chosen;
    Menu menu;
    menu.set({MenuItem{.id = "copy", .label = "Copy", .on_select = [&] { chosen.push_back("copy"); }}, Separator{},
              Separator{},
              MenuItem{.id = "delete", .label = "Delete", .on_select = [&] { chosen.push_back("delete"); },
                       .danger = true, .disabled = true}});
    menu.resize(menu.sizeHint());
    menu.show();
    EXPECT_EQ(menu.sizeHint().height(), 32 + 9 + 9 + 32);
    QTest::mouseClick(menu.findChild<QWidget*>("copy"), Qt::LeftButton);
    // The disabled row has a callback too; the list below shows that it did not run.
    QTest::mouseClick(menu.findChild<QWidget*>("delete"), Qt::LeftButton);
    EXPECT_EQ(chosen, std::vector<std::string>{"copy"});
}

TEST(Trigger, FollowsThePopoverWithoutChangingItsElement) {
    QWidget window;
    window.resize(200, 60);
    auto* anchor = new QWidget(&window);
    anchor->setObjectName("more");
    anchor->resize(40, 20);
    window.show();
    kit::Popover popover(anchor, "tabs-more");
    popover.set_content([](kit::Popover&) { return new Menu; });
    Trigger trigger(anchor);
    trigger.attach(popover);
    // Taken before opening and compared after, which shows that the selected state leaves the
    // element's look alone.
    const QImage before = anchor->grab().toImage();
    QTest::mouseClick(anchor, Qt::LeftButton);
    EXPECT_TRUE(popover.is_open());
    EXPECT_TRUE(trigger.selected);
    EXPECT_EQ(anchor->grab().toImage(), before);
    popover.close_popover();
    EXPECT_FALSE(trigger.selected);
    // Calls add up: a later false does not undo an earlier true.
    EXPECT_EQ(Trigger(anchor).selected_by(false).selected_by(true).selected_by(false).selected, true);
}

}  // namespace
}  // namespace ui::components::menu
