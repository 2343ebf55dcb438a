/*
 * Tests the kit's drawings, layouts, text measures, tips, animation and controls by their visible
 * results: rendered pixels, widget states and the calls their handlers receive. Input is sent as
 * synthetic events, and most results are checked straight after, without waiting for timers.
 * Reduced motion and the dark theme are shared by the whole process, so the tests that change them
 * set them back before they end.
 */
#include <QAccessible>
#include <QCoreApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>
#include <QFontMetricsF>
#include <QHelpEvent>
#include <QImage>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>

#include "ui/kit/accessibility.h"
#include "ui/kit/animate.h"
#include "ui/kit/controls.h"
#include "ui/kit/flags.h"
#include "ui/kit/icons.h"
#include "ui/kit/layouts.h"
#include "ui/kit/popover.h"
#include "ui/kit/theme.h"
#include "ui/kit/tip_host.h"
#include "ui/kit/type_scale.h"

namespace ui::kit {
namespace {

TEST(Icons, EveryNameResolvesAndDrawsInTheGivenColour) {
    for (std::uint16_t i = 0; i < static_cast<std::uint16_t>(Icon::kCount); ++i) {
        const Icon icon = static_cast<Icon>(i);
        const std::string path = "icons/" + std::string(icon_name(icon)) + ".svg";
        // Also catches a name listed twice, since icon_at returns the first match and the later
        // value would not come back.
        ASSERT_EQ(icon_at(path), icon) << path;
        const QImage image = icon_pixmap(icon, 16, QColor(10, 200, 30)).toImage();
        int covered = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QColor c = image.pixelColor(x, y);
                // Counts pixels at least half covered. A drawing missing from the resources leaves
                // the image transparent and fails the check below.
                covered += c.alpha() >= 128;
                // Only opaque pixels are compared: with premultiplied alpha, the colour of a
                // translucent pixel comes back rounded.
                if (c.alpha() == 255) {
                    EXPECT_EQ(c.rgb(), QColor(10, 200, 30).rgb()) << path;
                }
            }
        EXPECT_GT(covered, 3) << path;
    }
    // One case for each way to be refused: an unknown name, a missing prefix and a wrong suffix.
    EXPECT_FALSE(icon_at("icons/none.svg"));
    EXPECT_FALSE(icon_at("x.svg"));
    EXPECT_FALSE(icon_at("icons/x.png"));
}

TEST(ClearLayout, EmptiesInnerRowsAndLetsAButtonClearItsOwnRow) {
    QWidget holder;
    auto* column = new QVBoxLayout(&holder);
    auto* row = new QHBoxLayout;
    column->addLayout(row);
    // QPointer turns null on destruction, which lets the test tell a widget that is only detached
    // from one that is gone.
    QPointer<QPushButton> inner = new QPushButton("inner");
    row->addWidget(inner);
    QPointer<QPushButton> top = new QPushButton("top");
    column->addWidget(top);
    // The button clears the layout it sits in from its own click, so clear_layout must not delete
    // it on the spot.
    QObject::connect(top.data(), &QPushButton::clicked, [column] { clear_layout(column); });
    holder.show();
    top->click();  // the button is still alive while its own handler runs
    EXPECT_EQ(column->count(), 0);
    ASSERT_TRUE(inner && top);
    EXPECT_TRUE(inner->isHidden());
    EXPECT_EQ(inner->parent(), nullptr);
    // Deferred deletions normally wait for the event loop to regain control; this runs them now,
    // so the pointers below can be checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(inner);
    EXPECT_FALSE(top);
}

TEST(TextWidth, IsTheCeilingPlusOnePlusBothPaddings) {
    const float text = static_cast<float>(QFontMetricsF(interface_font(13, 500)).horizontalAdvance("More tabs"));
    // The 20 is the padding of 10 on both sides. Empty text with no padding still gives 0 + 1 = 1.
    EXPECT_EQ(label_width("More tabs", 13, 500, 10), std::ceil(text) + 1 + 20);
    EXPECT_EQ(label_width("", 13, 500, 0), 1);
}

TEST(TextWidth, TwelvePixelWidthsKeepTheFontAndAreNotRounded) {
    QWidget w;
    QFont big = w.font();
    big.setPixelSize(30);
    big.setBold(true);
    w.setFont(big);
    // Only the size differs from the widget's font; the bold set above must survive in the
    // measured width.
    QFont at12 = big;
    at12.setPixelSize(12);
    EXPECT_FLOAT_EQ(ui_text_width("00:00:10", &w), static_cast<float>(QFontMetricsF(at12).horizontalAdvance("00:00:10")));
    EXPECT_EQ(ui_text_width("", &w), 0);
    EXPECT_EQ(mono_text_width("", &w), 0);
    // The mono face gives every digit one width.
    EXPECT_NEAR(mono_text_width("1111", &w), mono_text_width("0000", &w), 0.01);
    EXPECT_LT(mono_text_width("1", &w), 15);
}

TEST(Tips, ShowOnTheTooltipEventAndGoOnPressOrWhenTheBuilderDeclines) {
    QWidget owner;
    owner.resize(100, 30);
    owner.show();
    bool offer = true;
    set_tip(&owner, [&]() -> QWidget* { return offer ? plain_tip("Save", "ctrl-s") : nullptr; });
    // Built by hand, so the test needs no hovering and no tooltip delay.
    QHelpEvent help(QEvent::ToolTip, QPoint(5, 5), owner.mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(&owner, &help);
    ASSERT_NE(showing_tip(), nullptr);
    // The tip must let the mouse through to whatever lies beneath it.
    EXPECT_TRUE(showing_tip()->testAttribute(Qt::WA_TransparentForMouseEvents));
    QTest::mousePress(&owner, Qt::LeftButton);
    EXPECT_EQ(showing_tip(), nullptr);
    // The builder runs again for the next event and now returns null, which means no tip.
    offer = false;
    QApplication::sendEvent(&owner, &help);
    EXPECT_EQ(showing_tip(), nullptr);
    // Removes the builder, which refers to a local variable of this test.
    set_tip(&owner, nullptr);
    EXPECT_FALSE(has_tip(&owner));
}

TEST(Animate, ANewKeyRestartsAndReducedMotionEndsAtOnce) {
    QWidget w;
    EXPECT_LT(animate(&w, "open", std::chrono::milliseconds(10000)), 0.01f);
    QTest::qWait(30);
    // After 30 ms of a 10 s run the progress is just above 0. The same key carries on from there,
    // while the new key below must fall back beneath this value.
    const float running = animate(&w, "open", std::chrono::milliseconds(10000));
    EXPECT_GT(running, 0.0f);
    EXPECT_LT(animate(&w, "closed", std::chrono::milliseconds(10000)), running);
    AppFlags::instance().set_reduced_motion(true);
    EXPECT_EQ(animate(&w, "again", std::chrono::milliseconds(10000)), 1.0f);
    // Shared by the whole process: left on, it would end the animations of later tests at once.
    AppFlags::instance().set_reduced_motion(false);
}

TEST(Switch, FlipsThroughItsHandlerOnlyWhenEnabled) {
    QWidget window;
    Switch sw("snap", &window);
    std::vector<bool> got;
    // The fields are the shown state, the disabled flag and the handler.
    sw.set({false, false, [&](bool on) { got.push_back(on); }});
    window.show();
    QTest::mouseClick(&sw, Qt::LeftButton);
    sw.setFocus(Qt::TabFocusReason);
    QTest::keyClick(&sw, Qt::Key_Space);
    // Return with Ctrl does not flip the switch, so three inputs give only two calls.
    QTest::keyClick(&sw, Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(got, (std::vector<bool>{true, true}));  // it shows what the owner hands back
    sw.set({true, true, [&](bool on) { got.push_back(on); }});
    QTest::mouseClick(&sw, Qt::LeftButton);
    EXPECT_EQ(got.size(), 2u);
    // A disabled switch keeps its focus policy, and its accessible state still reports the value
    // it was given.
    EXPECT_EQ(sw.focusPolicy(), Qt::TabFocus);
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(&sw);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->role(), QAccessible::CheckBox);
    EXPECT_TRUE(a->state().checked);
}

TEST(Checkbox, TogglesOnAClickAndTheActivationKeysThroughItsHandler) {
    QWidget window;
    Checkbox box("burn", &window);
    std::vector<bool> got;
    box.set({"Burn in", false, [&](bool checked) { got.push_back(checked); }});
    window.show();
    QTest::mouseClick(&box, Qt::LeftButton);
    box.setFocus(Qt::TabFocusReason);
    QTest::keyClick(&box, Qt::Key_Space);
    QTest::keyClick(&box, Qt::Key_Return);
    // The click, Space and plain Return each toggle; Return with Ctrl is ignored, which leaves
    // three calls.
    QTest::keyClick(&box, Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(got, (std::vector<bool>{true, true, true}));  // it shows what the owner hands back
    // Without a handler, a click or key must simply do nothing.
    box.set({"Burn in", true, nullptr});
    QTest::mouseClick(&box, Qt::LeftButton);
    QTest::keyClick(&box, Qt::Key_Space);
    EXPECT_EQ(got.size(), 3u);
}

TEST(Switch, AppearsAtRestWithoutSlidingIn) {
    QWidget window;
    window.show();
    Switch on("on", &window);
    on.set({true, false, {}});
    on.show();
    // The first paint has the light knob at the right end (its centre 23 px in) over the track.
    const QImage image = on.grab().toImage();
    // Grabbed straight after show: a knob still sliding in from the left would make the pixel at x
    // = 9 the lighter one.
    EXPECT_GT(image.pixelColor(23, 9).lightness(), image.pixelColor(9, 9).lightness());
}

// WCAG's relative luminance and contrast of two opaque colours.
double luminance(const QColor& c) {
    auto channel = [](double v) { return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}
double contrast(const QColor& a, const QColor& b) {
    const double x = luminance(a), y = luminance(b);
    // Dividing the lighter by the darker makes the order of the arguments irrelevant. White on
    // black gives 1.05 / 0.05 = 21, the highest ratio; equal colours give 1.
    return (std::max(x, y) + 0.05) / (std::min(x, y) + 0.05);
}

TEST(Switch, AnOffTrackShowsItsEdgeAgainstThePage) {
    for (bool dark : {false, true}) {
        show_dark_theme(dark);
        QWidget window;
        window.show();
        Switch off("off", &window);
        off.set({false, false, {}});
        off.show();
        const QColor page = current_theme().color("background");
        QImage image(off.size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(page);
        // Leaves out the widget's own window background, so the page colour filled in above stays
        // wherever the switch paints nothing. The 3.0 below is WCAG's minimum for the parts of a
        // control.
        off.render(&image, {}, {}, QWidget::DrawChildren);
        // The top edge in the middle of the track.
        EXPECT_GE(contrast(image.pixelColor(16, 0), page), 3.0) << (dark ? "dark" : "light");
    }
    show_dark_theme(false);
}

TEST(Popover, ReportsItsOpenStateAndBuildsItsContentOnOpening) {
    QWidget window;
    window.resize(200, 100);
    window.show();
    Popover pop(&window, "demo-more");
    std::vector<bool> states;
    int builds = 0;
    pop.on_open_changed = [&](bool open) { states.push_back(open); };
    pop.set_content([&](Popover&) {
        ++builds;
        return new QWidget;
    });
    pop.open();
    // Opening an open popover must change nothing: no second true in states and no second build.
    // The two builds expected below come from the two real openings, so closing does not keep the
    // content for reuse.
    pop.open();
    EXPECT_TRUE(pop.is_open());
    pop.close_popover();
    pop.open();
    pop.close_popover();
    EXPECT_EQ(states, (std::vector<bool>{true, false, true, false}));
    EXPECT_EQ(builds, 2);
    EXPECT_EQ(pop.objectName(), "demo-more");
}

}  // namespace
}  // namespace ui::kit
