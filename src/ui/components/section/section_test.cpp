/*
 * Sends mouse and key events to a Section and checks what it shows, hides and reports back. The
 * tests build their records with one helper and then set only the fields they are about. The
 * advanced-mode flag is shared by the whole process, so the test that turns it on also turns it
 * off again.
 */
#include "ui/components/section/section.h"

#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

#include "ui/fit/fit_label.h"
#include "ui/kit/flags.h"
#include "ui/kit/tip_host.h"

using namespace ui::components::section;

namespace {

SectionRecord record(std::vector<QWidget*> children = {}, std::vector<QWidget*> advanced = {}) {
    SectionRecord r;
    r.id = "transform";
    r.title = "Transform";
    r.children = std::move(children);
    r.advanced_children = std::move(advanced);
    return r;
}

}  // namespace

TEST(Section, TogglesItsOwnStateAndHidesUnshownChildren) {
    Section s;
    auto* basic = new QLabel("basic");
    auto* extra = new QLabel("extra");
    s.set(record({basic}, {extra}));
    s.resize(300, 200);
    s.show();
    EXPECT_TRUE(s.is_open());
    EXPECT_EQ(s.chevron(), "chevron-down");
    EXPECT_TRUE(basic->isVisible());
    EXPECT_FALSE(extra->isVisible());
    // The flag reaches the section without another call to set, so the extra child has to appear
    // at once.
    ui::kit::AppFlags::instance().set_advanced(true);
    EXPECT_TRUE(extra->isVisible());
    QTest::mouseClick(s.header(), Qt::LeftButton);
    EXPECT_FALSE(s.is_open());
    EXPECT_EQ(s.chevron(), "chevron-right");
    EXPECT_FALSE(basic->isVisible());
    // Advanced mode is still on here, so it is the closed body that hides the extra child.
    EXPECT_FALSE(extra->isVisible());
    EXPECT_FALSE(s.body()->isVisible());
    ui::kit::AppFlags::instance().set_advanced(false);
}

TEST(Section, KeysToggleOnlyWithoutModifiersAndAControlledSectionAsks) {
    Section s;
    std::vector<bool> asked;
    auto r = record();
    r.open = false;
    r.on_toggle = [&](bool open) { asked.push_back(open); };
    s.set(std::move(r));
    s.show();
    QTest::keyClick(s.header(), Qt::Key_Space, Qt::ShiftModifier);
    QTest::keyClick(s.header(), Qt::Key_Return, Qt::ControlModifier);
    EXPECT_TRUE(asked.empty());
    QTest::keyClick(s.header(), Qt::Key_Space);
    QTest::keyClick(s.header(), Qt::Key_Enter);
    // Both presses ask for true: the callback only notes the request and the record's open stays
    // false, so the second press asks the same thing again.
    EXPECT_EQ(asked, (std::vector<bool>{true, true}));
    EXPECT_FALSE(s.is_open());
}

TEST(Section, ResetTakesTheClickAndTheHintDecidesTheTitle) {
    Section s;
    auto r = record();
    EXPECT_EQ(s.reset_button(), nullptr);
    s.set(r);
    EXPECT_EQ(s.findChild<QWidget*>("reset"), nullptr);
    EXPECT_NE(dynamic_cast<ui::fit::FitLabel*>(s.header()->findChild<QWidget*>("title")), nullptr);
    EXPECT_FALSE(ui::kit::has_tip(s.header()));
    int resets = 0;
    r.on_reset = [&] { ++resets; };
    r.hint = "Position, scale and rotation";
    s.set(r);
    s.resize(300, 100);
    s.show();
    ASSERT_NE(s.reset_button(), nullptr);
    EXPECT_EQ(dynamic_cast<ui::fit::FitLabel*>(s.header()->findChild<QWidget*>("title")), nullptr);
    EXPECT_TRUE(ui::kit::has_tip(s.header()));
    EXPECT_EQ(s.header()->accessibleDescription(), "Position, scale and rotation");
    QTest::mouseClick(s.reset_button(), Qt::LeftButton);
    EXPECT_EQ(resets, 1);
    // The reset click must not also count as a click on the header, which would have closed the
    // section.
    EXPECT_TRUE(s.is_open());
}
