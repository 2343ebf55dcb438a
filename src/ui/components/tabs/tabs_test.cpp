/*
 * Tests both tab rows through their widgets with clicks, tooltip events, object names and the
 * pixels of grabbed pictures; fold_tabs() is also checked alone against a table of numbers. The
 * widget tests show a window first, because a hidden widget gets its resize event only when shown,
 * and the panel row cannot fold before that. Callbacks append to a list, so the number and order
 * of calls are checked too.
 */
#include <QHelpEvent>
#include <QTest>

#include <gtest/gtest.h>

#include "l10n/language.h"
#include "ui/components/tabs/panel_tabs.h"
#include "ui/components/tabs/tab_strip.h"
#include "ui/components/tooltip/tip.h"
#include "ui/kit/popover.h"
#include "ui/kit/theme.h"
#include "ui/kit/tip_host.h"
#include "ui/palette/palette.h"

namespace ui::components::tabs {
namespace {

using V = std::vector<bool>;

TEST(PanelTabs, FoldingCountsTheFourPixelGapsItDraws) {
    // Three tabs of 60 px: 60 + 4 + 60 + 4 + 60 = 188 with the gaps drawn. "More" is 40, so its
    // reserve is 40 + 18 + 4 = 62.
    const std::vector<float> three = {60, 60, 60};
    const struct {
        std::vector<float> estimates;
        std::optional<float> room;
        std::size_t selected;
        V visible;
    } cases[] = {
        {three, std::nullopt, 0, {true, true, true}},   // not measured yet
        {three, 188, 0, {true, true, true}},
        {three, 187.5f, 0, {true, true, true}},         // within half a pixel
        {three, 186, 0, {true, true, false}},           // counting 2 px gaps would have kept all three
        {three, 126, 0, {true, false, false}},          // 60 + 4 + 60 + 62 = 186 > 126.5
        {three, 186, 2, {true, false, true}},           // the selected one stays, the highest other goes
        {three, 50, 1, {false, true, false}},           // even alone it does not fit: still shown
        {{60, 200, 20}, 200, 0, {true, false, false}},  // a narrow tab after a wide folded one stays folded
        {{}, 10, 0, {}},
        {three, 126, 7, {true, false, false}},          // a selection outside the list forces nothing
    };
    // The last argument is the "More" estimate. For {60, 200, 20} in 200 the first tab needs 60 +
    // 62 = 122 and the second brings it to 326, so folding starts there, although the first and
    // third alone would need only 60 + 4 + 20 + 62 = 146.
    for (const auto& c : cases)
        EXPECT_EQ(fold_tabs(c.estimates, c.room, c.selected, 40), c.visible)
            << c.room.value_or(-1) << " selected " << c.selected;
}

TEST(PanelTabs, FoldsOnceMeasuredAndTheMenuChoosesAndCloses) {
    QWidget window;
    auto* row = new PanelTabs(&window);
    std::vector<std::size_t> chosen;
    row->set({{"Media", "Titles", "Effects", "Transitions", "Audio"}, {std::nullopt, "Text on screen"}, "left-tabs", 0,
              [&](std::size_t i) { chosen.push_back(i); }});
    // set() has already laid the tabs out, but no resize event has come, so there is no room to
    // fold by.
    EXPECT_FALSE(row->room());
    EXPECT_EQ(row->visible(), V(5, true));
    row->resize(200, 45);
    window.show();
    ASSERT_TRUE(row->room());
    EXPECT_EQ(*row->room(), 176);
    // Label widths depend on the font, so the test asks whether tabs fold, not how many.
    const auto folded = std::count(row->visible().begin(), row->visible().end(), false);
    ASSERT_GT(folded, 0);
    QWidget* more = row->findChild<QWidget*>("more");
    ASSERT_TRUE(more && more->isVisible());
    EXPECT_EQ(row->findChild<QWidget*>("0")->height(), 36);
    EXPECT_EQ(row->height(), 45);

    QTest::mouseClick(more, Qt::LeftButton);
    kit::Popover* pop = row->more_popover();
    ASSERT_TRUE(pop->is_open());
    EXPECT_EQ(pop->objectName(), "left-tabs-more");
    // An item's id ends in the tab's index. Tab 4 must be in the menu if any tab is: tab 0 is
    // selected, so the row keeps tabs from the left and folds the end.
    QWidget* item = pop->findChild<QWidget*>("left-tabs-more: 4");
    ASSERT_NE(item, nullptr);
    QTest::mouseClick(item, Qt::LeftButton);
    EXPECT_FALSE(pop->is_open());
    EXPECT_EQ(chosen, std::vector<std::size_t>{4});

    // The owner selects it: it shows in the row.
    row->set({{"Media", "Titles", "Effects", "Transitions", "Audio"}, {}, "left-tabs", 4, nullptr});
    EXPECT_TRUE(row->visible()[4]);
    EXPECT_TRUE(row->findChild<QWidget*>("4")->isVisible());
}

TEST(PanelTabs, TheMoreTextFollowsTheLanguage) {
    // Set before the row gets its record, because "More" fetches its text in set(). The language
    // is shared by the whole process, hence the return to English at the end.
    l10n::set_language(l10n::Language::Deutsch);
    QWidget window;
    auto* row = new PanelTabs(&window);
    row->resize(120, 45);
    row->set({{"Medien", "Titel", "Effekte", "Übergänge"}, {}, "right-tabs", 0, nullptr});
    window.show();
    QWidget* more = row->findChild<QWidget*>("more");
    ASSERT_TRUE(more && more->isVisible());
    EXPECT_EQ(more->accessibleName(), "Mehr");
    l10n::set_language(l10n::Language::English);
}

// The middle of the inked rows of a widget's picture, the 2 px underline left out.
double ink_middle(QWidget* widget) {
    const QImage image = widget->grab().toImage();
    // The corner can serve as background because a label starts 4 px in and below the top edge.
    const QRgb background = image.pixel(0, 0);
    int top = -1, bottom = -1;
    for (int y = 0; y < image.height() - 2; ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != background) {
                // One differing pixel counts the whole row as inked; top keeps the first such row
                // and bottom the last. Rows 12 to 23 give 17.5, and a picture without ink gives
                // -1.
                if (top < 0)
                    top = y;
                bottom = y;
                break;
            }
    return top < 0 ? -1 : (top + bottom) / 2.0;
}

TEST(PanelTabs, EveryLabelSitsOnTheSameMiddle) {
    QWidget window;
    auto* row = new PanelTabs(&window);
    // "Titles" has a tip and paints itself; "More" shows once the row folds.
    row->set({{"Media", "Titles", "Effects", "Transitions", "Audio"}, {std::nullopt, "Text on screen"}, "tabs", 0,
              nullptr});
    row->resize(260, 45);
    window.show();
    QWidget* more = row->findChild<QWidget*>("more");
    ASSERT_TRUE(more && more->isVisible());
    const double media = ink_middle(row->findChild<QWidget*>("0"));
    ASSERT_GE(media, 0);
    // Middles move in steps of 0.5, so the tolerance lets one end of the ink differ by one row.
    EXPECT_NEAR(ink_middle(row->findChild<QWidget*>("1")), media, 0.5) << "a tab with a tip";
    EXPECT_NEAR(ink_middle(more), media, 0.5) << "More, chevron beside it";
}

// At 600 px neither tab has to shrink, as two take at most 2 * 220 + 2 + 16 = 458. The window is
// declared first because the strip is built with it as parent.
struct Strip {
    QWidget window;
    TabStrip* strip = new TabStrip(&window);
    std::vector<std::string> events;
    Strip() {
        strip->resize(600, 36);
        strip->set({{{"a", "Opening", false}, {"b", "Interview", true}}, "doc-tabs", 0,
                    [this](std::size_t i) { events.push_back("select " + std::to_string(i)); },
                    [this](std::size_t i) { events.push_back("close " + std::to_string(i)); }});
        window.show();
    }
};

TEST(TabStrip, ACloseClickDoesNotSelectAndTheSelectedTabReselects) {
    Strip s;
    QWidget* tab_b = s.strip->findChild<QWidget*>("doc-tabs-b");
    ASSERT_NE(tab_b, nullptr);
    QTest::mouseClick(tab_b->findChild<QWidget*>("close"), Qt::LeftButton);
    // The point lies clear of the close button, which starts 26 px before the right edge, so at 38
    // or more in a tab of at least 64. Tab a is already selected and must still report.
    QTest::mouseClick(s.strip->findChild<QWidget*>("doc-tabs-a"), Qt::LeftButton, {}, QPoint(20, 15));
    EXPECT_EQ(s.events, (std::vector<std::string>{"close 1", "select 0"}));
    EXPECT_EQ(tab_b->findChild<QWidget*>("close")->accessibleName(), "Close tab: Interview");
    EXPECT_EQ(s.strip->focusPolicy(), Qt::TabFocus);
}

TEST(TabStrip, OnlyAnUnsavedTabSaysNotSavedInItsCloseTooltip) {
    Strip s;
    for (const char* key : {"doc-tabs-a", "doc-tabs-b"}) {
        QWidget* close = s.strip->findChild<QWidget*>(key)->findChild<QWidget*>("close");
        // Sent straight to the button, so the test needs no hovering or waiting.
        QHelpEvent help(QEvent::ToolTip, QPoint(2, 2), close->mapToGlobal(QPoint(2, 2)));
        QApplication::sendEvent(close, &help);
        auto* tip = dynamic_cast<tooltip::Tip*>(kit::showing_tip());
        ASSERT_NE(tip, nullptr);
        EXPECT_EQ(tip->content().title, "Close tab");
        EXPECT_EQ(tip->content().shortcut, "secondary-w");
        EXPECT_EQ(tip->content().description.has_value(), std::string(key) == "doc-tabs-b") << key;
        kit::hide_tip();
    }
}

TEST(TabStrip, Is36PxOfChromeOverAOnePixelBorderAndTabsShrinkTo64) {
    Strip s;
    const auto& colors = palette::theme_variant_style(kit::current_theme().dark);
    const QImage shot = s.strip->grab().toImage();
    EXPECT_EQ(shot.height(), 36);
    // x = 598 is past both tabs, so the bare strip shows there. The point (30, 20) further down is
    // inside the selected tab, whose corner is at (8, 5).
    EXPECT_EQ(shot.pixelColor(598, 2).rgb(), kit::qcolor(colors[palette::Role::chrome]).rgb());
    EXPECT_EQ(shot.pixelColor(598, 35).rgb(), kit::qcolor(colors[palette::Role::border]).rgb());
    EXPECT_EQ(shot.pixelColor(30, 20).rgb(), kit::qcolor(colors[palette::Role::panel]).rgb());

    std::vector<TabItem> many;
    for (int i = 0; i < 20; ++i)
        many.push_back({std::to_string(i), "A fairly long document name " + std::to_string(i)});
    s.strip->set({many, "doc-tabs", 0, nullptr, nullptr});
    // Twenty tabs share 600 - 16 - 38 = 546 px, about 27 each, so they stop at the minimum and run
    // past the strip's edge.
    EXPECT_EQ(s.strip->findChild<QWidget*>("doc-tabs-5")->width(), 64);
    s.strip->set({{{"x", "Short"}}, "doc-tabs", 0, nullptr, nullptr});
    // A single tab has room to spare, so its natural width stands, held between the two limits.
    EXPECT_GE(s.strip->findChild<QWidget*>("doc-tabs-x")->width(), 64);
    EXPECT_LE(s.strip->findChild<QWidget*>("doc-tabs-x")->width(), 220);
}

}  // namespace
}  // namespace ui::components::tabs
