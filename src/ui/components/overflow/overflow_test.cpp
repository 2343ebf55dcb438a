/*
 * Checks the folding rule twice: first as plain arithmetic through fold_items, then in a live
 * OverflowRow inside a shown window. The widget tests hand over a record with set(), give the row
 * a geometry, show the window and run the event loop before they read the fold, the button or the
 * room.
 */
#include "ui/components/overflow/overflow_row.h"

#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include "ui/kit/popover.h"
#include "ui/widgets/icon_button.h"

using namespace ui::components;
using namespace ui::components::overflow;

TEST(Fold, FoldsInOrderWithTheButtonReserveAndTolerance) {
    using W = std::vector<std::optional<float>>;
    using B = std::vector<bool>;
    struct Case {
        const char* name;
        W widths;
        B foldable;
        std::optional<float> available;
        bool from_last;
        B folded;
        bool overflows;
    };
    // The gap is 4 in each case. Three widths of 100 need 308, so a room of 250 folds one: 204 for
    // the rest plus 32 for the button makes 236. Two widths need 204, which is 0.4 over 203.6 and
    // still fits.
    const Case cases[] = {
        {"no room yet", {100, 100}, {true, true}, std::nullopt, false, {false, false}, false},
        {"no items", {}, {}, 50, false, {}, false},
        {"fits within half a pixel", {100, 100}, {true, true}, 203.6f, false, {false, false}, false},
        {"first folds first", {100, 100, 100}, {true, true, true}, 250, false, {true, false, false}, false},
        {"last folds first", {100, 100, 100}, {true, true, true}, 250, true, {false, false, true}, false},
        // 100+4+100 = 204 fits 210 alone, but folding one adds 4 + 28: the reserve folds a second.
        {"reserve folds one more", {100, 100, 100}, {true, true, true}, 210, false, {true, true, false}, false},
        {"nothing foldable overflows", {100, 100}, {false, false}, 50, false, {false, false}, true},
        {"unmeasured counts zero", {std::nullopt, 100}, {true, true}, 104, false, {false, false}, false},
        {"negative room folds all", {10, 10}, {true, true}, -20, false, {true, true}, true},
    };
    for (const Case& c : cases) {
        const Fold f = fold_items(c.widths, c.foldable, c.available, 4, c.from_last);
        EXPECT_EQ(f.folded, c.folded) << c.name;
        EXPECT_EQ(f.overflows, c.overflows) << c.name;
    }
}

// The four items need 100 + 100 + 100 + 50 + 12 = 362. In 200, folding alpha leaves 258 + 32 =
// 290, and folding beta too leaves 154 + 32 = 186, which fits. At 400 the full 362 fits without
// the button.
TEST(OverflowRow, MoreMenuListsFoldedEntriesAndClosesAfterAChoice) {
    QWidget window;
    window.resize(400, 40);
    auto* row = new OverflowRow(&window);
    std::vector<std::string> chosen;
    OverflowRecord r;
    r.id = "tools";
    r.gap = 4;
    for (const char* name : {"alpha", "beta", "gamma"}) {
        auto* b = new QPushButton(name);
        b->setFixedSize(100, 28);
        // The callback keeps a reference to `chosen`, but copies `name`, a pointer to a string
        // literal that stays valid after the loop.
        r.items.push_back({b, menu::MenuItem{.id = name, .label = name, .on_select = [&chosen, name] { chosen.push_back(name); }}});
    }
    // An item without an entry never folds in the menu form.
    auto* fixed = new QPushButton("fixed");
    fixed->setFixedSize(50, 28);
    r.items.push_back({fixed, std::nullopt});
    row->set(std::move(r));
    row->setGeometry(0, 0, 200, 40);
    window.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(row->fold().folded, (std::vector<bool>{true, true, false, false}));
    ASSERT_TRUE(row->more_button()->isVisible());
    EXPECT_EQ(row->more_button()->objectName(), "tools-more-button");
    // Packed to the end: the last item ends at the row's right edge less the button.
    EXPECT_EQ(fixed->geometry().right() + 1, 200 - 4 - 28);
    row->more_popover()->open();
    ASSERT_TRUE(row->more_popover()->is_open());
    auto rows = row->more_popover()->content()->findChildren<QWidget*>("beta");
    ASSERT_FALSE(rows.empty());
    QTest::mouseClick(rows.front(), Qt::LeftButton);
    EXPECT_EQ(chosen, std::vector<std::string>{"beta"});
    EXPECT_FALSE(row->more_popover()->is_open());
    // Growing brings everything back.
    row->setGeometry(0, 0, 400, 40);
    EXPECT_EQ(row->fold().folded, (std::vector<bool>(4, false)));
    EXPECT_FALSE(row->more_button()->isVisible());
}

// The row starts at 100 and would reach 500, so the limit of 300 is what ends the room: 300 - 100
// - 10 reserved = 190.
TEST(OverflowRow, ALimitEndsTheRoomInWindowPixels) {
    QWidget window;
    window.resize(500, 40);
    auto* row = new OverflowRow(&window);
    OverflowRecord r;
    r.id = "t";
    r.limit = 300;
    r.reserved = 10;
    row->set(std::move(r));
    row->setGeometry(100, 0, 400, 40);
    window.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(row->available(), 190.0f);
}
