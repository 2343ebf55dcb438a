/*
 * Drives the button with synthetic events and observes it through the tip that the kit reports as
 * showing, the click counter or listener, and the colours it computes. That tip is state outside
 * the window under test, so the tests that show one hide it before they end.
 */
#include "ui/widgets/icon_button.h"

#include <QHelpEvent>
#include <QTest>

#include <gtest/gtest.h>

#include "ui/components/tooltip/tip.h"
#include "ui/kit/keymap.h"
#include "ui/kit/theme.h"
#include "ui/kit/tip_host.h"

namespace ui::widgets {
namespace {

// Sends the tooltip request directly, so no test waits for the hover delay.
void hover(QWidget* w) {
    QHelpEvent help(QEvent::ToolTip, QPoint(4, 4), w->mapToGlobal(QPoint(4, 4)));
    QApplication::sendEvent(w, &help);
}

void leave(QWidget* w) {
    QEvent e(QEvent::Leave);
    QApplication::sendEvent(w, &e);
}

TEST(IconButton, NoTooltipAfterAPressUntilThePointerLeaves) {
    QWidget window;
    auto* b = new IconButton(&window);
    int clicks = 0;
    b->set({.icon = kit::Icon::Diamond, .id = "key", .tooltip = "Add keyframe", .on_click = [&] { ++clicks; }});
    window.show();
    hover(b);
    ASSERT_NE(kit::showing_tip(), nullptr);
    QTest::mouseClick(b, Qt::LeftButton);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(kit::showing_tip(), nullptr);
    // The click left pressed_ set, so this request must yield no tip; only the leave below clears
    // it.
    hover(b);
    EXPECT_EQ(kit::showing_tip(), nullptr);
    leave(b);
    hover(b);
    EXPECT_NE(kit::showing_tip(), nullptr);
    kit::hide_tip();
}

TEST(IconButton, TheRichTipWinsAndAnActionIsDispatchedWithItsBindingShown) {
    // The initialiser of a static local runs once per process, so repeating the test does not
    // register the name and key map again.
    static const bool registered = [] {
        kit::register_action_name("test::Nudge");
        kit::install_key_map({*kit::key_binding("alt-n", {"test::Nudge", ""}, "")});
        return true;
    }();
    (void)registered;
    QWidget window;
    auto* b = new IconButton(&window);
    std::vector<std::string> got;
    // The listener sits on the parent window, so this also checks that an action dispatched from
    // the button reaches it there.
    kit::listen(&window, "test::Nudge", [&](const kit::Action& a) { got.push_back(a.name); });
    b->set({.icon = kit::Icon::Plus, .id = "nudge", .tooltip = "Nudge", .action = kit::Action{"test::Nudge", ""}});
    window.show();
    QTest::mouseClick(b, Qt::LeftButton);
    EXPECT_EQ(got, std::vector<std::string>{"test::Nudge"});
    leave(b);
    hover(b);
    ASSERT_NE(kit::showing_tip(), nullptr);
    EXPECT_EQ(kit::showing_tip()->objectName(), "plain-tip");
    kit::hide_tip();

    // The copy keeps its plain tooltip, so the check below proves that the rich tip takes
    // precedence. No leave is needed, as pressed_ was cleared before and set does not touch it.
    IconButtonRecord rich = b->record();
    rich.tip = components::tooltip::TipContent{"Nudge", "By one frame"};
    b->set(rich);
    hover(b);
    ASSERT_NE(kit::showing_tip(), nullptr);
    EXPECT_NE(dynamic_cast<components::tooltip::Tip*>(kit::showing_tip()), nullptr);
    kit::hide_tip();
}

TEST(IconButton, DisabledAndSelectedKeepsTheSelectedFillAndDoesNothing) {
    QWidget window;
    auto* b = new IconButton(&window);
    int clicks = 0;
    b->set({.icon = kit::Icon::Lock, .id = "lock", .on_click = [&] { ++clicks; }, .selected = true, .disabled = true});
    window.show();
    // Disabled is a flag in the record, not Qt's own enabled state, so the mouse events still
    // arrive and the release handler has to refuse the click.
    QTest::mouseClick(b, Qt::LeftButton);
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(b->cursor().shape(), Qt::ArrowCursor);
    QColor muted = kit::current_theme().color("muted.foreground");
    EXPECT_NEAR(b->icon_color().alphaF(), muted.alphaF() * 0.45, 0.01);
    QColor fg = kit::current_theme().color("foreground");
    // The tolerance of 0.01 is tight enough to tell the selected factor 0.12 from the hover factor
    // 0.07 on an opaque foreground.
    EXPECT_NEAR(b->fill().alphaF(), fg.alphaF() * 0.12, 0.01);
    EXPECT_EQ(b->fill().rgb(), fg.rgb());
    // Neither handler nor action: a click only sets the pressed flag.
    b->set({.icon = kit::Icon::Lock, .id = "lock"});
    QTest::mouseClick(b, Qt::LeftButton);
    EXPECT_TRUE(b->pressed_flag());
}

}  // namespace
}  // namespace ui::widgets
