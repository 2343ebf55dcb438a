/*
 * Checks the segmented control's width arithmetic, its keys and presses, and the pixels it paints.
 * One table sends the same keys to the tab strip, the panel tabs and the segmented control, so a
 * difference between them has to be written down as a separate expectation. The callbacks only
 * store the index they get and no new record is set, so the selection stays where each test put
 * it.
 */
#include "ui/components/segmented/segmented_control.h"

#include <QKeyEvent>
#include <QTest>

#include <gtest/gtest.h>

#include "ui/components/tabs/panel_tabs.h"
#include "ui/components/tabs/tab_strip.h"
#include "ui/kit/focus_ring.h"
#include "ui/kit/theme.h"
#include "ui/palette/palette.h"

namespace ui::components::segmented {
namespace {

TEST(Segmented, MinimumWidthsCountLabelsAs24) {
    const Segment labelled{"Fit"};
    const std::vector<Segment> three(3, labelled);
    // Compact padding is 9 px a side, so each segment counts 18 + 24 = 42. Three of them, two gaps
    // of 2 and 4 for the margins make 134; wrapped, one segment and the margins make 46.
    EXPECT_EQ(segmented_min_width(three, true, false), 134);
    EXPECT_EQ(segmented_min_width(three, true, true), 46);
    EXPECT_EQ(segmented_min_width({}, false, false), 4);
    EXPECT_EQ(segmented_min_width({}, false, true), 4);
    EXPECT_EQ(segment_estimate({std::nullopt, std::nullopt, kit::Icon::Play}, false), 16 + 24);
    EXPECT_EQ(segment_estimate({"Play", std::nullopt, kit::Icon::Play}, true), 18 + 16 + 24 + 6);
}

// The three index components under one table of keys: what on_select / on_change receives, or
// nothing (and the key travels on).
TEST(IndexNavigation, OneTableForTheTabStripThePanelTabsAndTheSegmentedControl) {
    struct Case {
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        std::size_t selected, count;
        std::optional<std::size_t> tabs, segments;
    };
    const Case cases[] = {
        {Qt::Key_Right, {}, 0, 3, 1, 1},
        {Qt::Key_Down, {}, 1, 3, 2, 2},
        {Qt::Key_Right, {}, 2, 3, std::nullopt, std::nullopt},  // the last: travels on
        {Qt::Key_Left, {}, 0, 3, std::nullopt, std::nullopt},
        {Qt::Key_Up, {}, 2, 3, 1, 1},
        {Qt::Key_Home, {}, 2, 3, 0, 0},
        {Qt::Key_End, {}, 0, 3, 2, 2},
        {Qt::Key_Right, Qt::ControlModifier, 0, 3, 1, std::nullopt},  // only the segments look at modifiers
        {Qt::Key_Right, {}, 9, 3, 2, 2},  // from outside the list
        {Qt::Key_Home, {}, 9, 3, 0, 0},
        {Qt::Key_Right, {}, 0, 0, std::nullopt, std::nullopt},
        {Qt::Key_A, {}, 0, 3, std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        // The slots follow the order of the widgets array: strip, panel, control. A slot still
        // empty after the key means that the callback did not run.
        std::vector<std::optional<std::size_t>> got(3);
        std::vector<std::string> labels;
        std::vector<tabs::TabItem> items;
        std::vector<Segment> segments;
        for (std::size_t i = 0; i < c.count; ++i) {
            labels.push_back("Tab " + std::to_string(i));
            items.push_back({std::to_string(i), labels.back()});
            segments.push_back({labels.back()});
        }
        QWidget window;
        auto* strip = new tabs::TabStrip(&window);
        strip->set({items, "doc-tabs", c.selected, [&](std::size_t i) { got[0] = i; }, nullptr});
        auto* panel = new tabs::PanelTabs(&window);
        panel->set({labels, {}, "left-tabs", c.selected, [&](std::size_t i) { got[1] = i; }});
        auto* control = new SegmentedControl(&window);
        control->set({segments, "mode", c.selected, [&](std::size_t i) { got[2] = i; }});
        QWidget* widgets[] = {strip, panel, control};
        for (int w = 0; w < 3; ++w) {
            QKeyEvent press(QEvent::KeyPress, c.key, c.mods);
            // A new event starts out accepted. It is cleared here so that the check below sees
            // only what a handler did with the key.
            press.setAccepted(false);
            QApplication::sendEvent(widgets[w], &press);
            const auto expected = w == 2 ? c.segments : c.tabs;
            EXPECT_EQ(got[w], expected) << "widget " << w << " key " << c.key << " selected " << c.selected;
            EXPECT_EQ(press.isAccepted(), expected.has_value()) << "widget " << w << " key " << c.key;
        }
    }
}

TEST(Segmented, APressChoosesAnotherSegmentAndFocusesWithoutARing) {
    QWidget window;
    auto* control = new SegmentedControl(&window);
    std::vector<std::size_t> changes;
    control->set({{{"Fit"}, {"Fill"}, {"1:1"}}, "zoom", 0, [&](std::size_t i) { changes.push_back(i); }});
    window.show();
    window.activateWindow();
    // hasFocus is true only in the active window, so the test has to wait for the activation.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    QTest::mouseClick(control->findChild<QWidget*>("0"), Qt::LeftButton);
    // Segment 0 is already selected, so the press gives the control focus but reports nothing.
    EXPECT_TRUE(changes.empty());
    EXPECT_TRUE(control->hasFocus());
    EXPECT_EQ(kit::ringed_widget(), nullptr);
    QTest::mouseClick(control->findChild<QWidget*>("2"), Qt::LeftButton);
    EXPECT_EQ(changes, std::vector<std::size_t>{2});
    EXPECT_NE(control->findChild<QWidget*>("segment-label-1"), nullptr);
}

TEST(Segmented, TheSelectedSegmentCastsItsShadowInTheLightThemeOnly) {
    for (bool dark : {false, true}) {
        kit::show_dark_theme(dark);
        QWidget window;
        auto* control = new SegmentedControl(&window);
        control->set({{{"Fit"}, {"Fill"}}, "zoom", 1, nullptr});
        // At its size hint the control keeps the full padding around "Fill", so the sample taken 3
        // px inside the segment misses the text.
        control->resize(control->sizeHint());
        window.show();
        const auto& colors = palette::theme_variant_style(dark);
        const QImage shot = control->grab().toImage();
        const QRect seg = control->findChild<QWidget*>("1")->geometry();
        const QColor track = shot.pixelColor(1, shot.height() / 2);
        // This pixel lies in the 2 px margin under the segment, where only a shadow can make the
        // track darker.
        const QColor below = shot.pixelColor(seg.center().x(), seg.bottom() + 1);
        const QColor inside = shot.pixelColor(seg.left() + 3, seg.center().y());
        const palette::Hsla under = palette::from_rgba(track.redF(), track.greenF(), track.blueF(), 1);
        // The expected colour is the fill blended over the sampled track, as the painter does it,
        // with one step left for rounding.
        EXPECT_NEAR(inside.red(), kit::qcolor(palette::blend_over(colors[palette::Role::raised_fill], under)).red(), 1);
        if (dark)
            EXPECT_EQ(below.rgb(), track.rgb());
        else
            EXPECT_LT(below.lightness(), track.lightness());
    }
    // The theme is shared by the whole process, so the light one is put back for the tests that
    // follow.
    kit::show_dark_theme(false);
}

}  // namespace
}  // namespace ui::components::segmented
