/*
 * Checks the tooltip's measured width, its translated alias line and its look on a real X screen,
 * then the colours and height of the key chip. Expected widths come from the same label and chip
 * measuring functions the tip uses, so they hold for whatever font is installed. The screen test
 * needs the xcb platform and is skipped elsewhere.
 */
#include "ui/components/tooltip/tip.h"

#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>

#include "l10n/language.h"
#include "ui/components/kbd/kbd.h"
#include "ui/kit/keymap.h"
#include "ui/kit/theme.h"
#include "ui/kit/type_scale.h"

namespace ui::components::tooltip {
namespace {

TEST(Tip, WidthIsTheWidestLinePlus22AtMost300) {
    const std::string long_text(400, 'w');
    const float title = kit::label_width("Split clip", 13, 600, 0);
    const float ripple = kit::label_width("Ripple delete", 13, 600, 0);
    // Chip width plus the gap before it, as the constructor adds to the title.
    auto chip = [](const char* keys) {
        return static_cast<float>(kbd::kbd_size({kit::format_keystroke(keys), std::nullopt}).width()) + 8;
    };
    const float detail = kit::label_width("Cuts at the playhead", 12, 400, 0);
    const struct {
        TipContent content;
        float width;
    } cases[] = {
        {{"Split clip"}, title + 22},
        {{"Split clip", std::nullopt, "ctrl-k"}, title + chip("ctrl-k") + 22},
        {{"Ripple delete", std::nullopt, "shift-delete"}, ripple + chip("shift-delete") + 22},
        {{"Split clip", "Cuts at the playhead"}, std::max(title, detail) + 22},
        {{"Split clip", long_text}, 300},
        {{"Split clip", std::nullopt, std::nullopt, "Razor"},
         std::max(title, kit::label_width("Also called: Razor", 12, 400, 0)) + 22},
    };
    // The cases cover a title alone, a title with a chip, a description, a description beyond the
    // cap and an alias, each differing in which line is widest.
    for (const auto& c : cases) {
        Tip tip(c.content);
        EXPECT_FLOAT_EQ(tip.box_width(), c.width) << c.content.title << " " << c.content.description.value_or("");
    }
    EXPECT_GT(chip("shift-delete"), 60.0f) << "the case a fixed 60 px allowance cut to \"Ripple del...\"";
    // A long description wraps inside the 300 px box instead of widening it.
    Tip wrapped({"Split clip", long_text + " " + long_text});
    // Word wrap breaks at the blank between the two long words, so this description takes more
    // lines than the short one, and the box grows in height.
    EXPECT_GT(wrapped.box().height(), Tip({"Split clip", "short"}).box().height());
}

TEST(Tip, TheAliasLineFollowsTheLanguage) {
    l10n::set_language(l10n::Language::Deutsch);
    Tip tip({"Clip", std::nullopt, std::nullopt, "X"});
    // Switched back before the width is read, which shows that the tip keeps the language it was
    // built in. It also leaves English set for the tests that follow.
    l10n::set_language(l10n::Language::English);
    EXPECT_FLOAT_EQ(tip.box_width(), std::max(kit::label_width("Clip", 13, 600, 0),
                                              kit::label_width("Auch genannt: X", 12, 400, 0)) + 22);
}

// On a plain X screen without a compositor a window's see-through pixels come out black. A tip
// shown there stands as its panel alone: around it, the window below shows.
TEST(TipScreen, AroundThePanelTheWindowBelowShows) {
    if (QGuiApplication::platformName() != "xcb") GTEST_SKIP() << "needs an X screen";
    QWidget below;
    // A white window makes black or shaded pixels around the panel stand out.
    QPalette white = below.palette();
    white.setColor(QPalette::Window, Qt::white);
    below.setPalette(white);
    below.setAutoFillBackground(true);
    below.setGeometry(0, 0, 600, 400);
    below.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&below));
    Tip* tip = Tip::build({"Split clip", "Cuts the clips at the playhead."});
    // The parent comes first because setParent() resets the window flags; the next call makes the
    // tip a top-level window again. The parent also deletes the tip at the end of the test.
    tip->setParent(&below);
    tip->setWindowFlags(Qt::ToolTip | Qt::FramelessWindowHint);
    // A top-level window is placed in screen coordinates, so the point is mapped from the window
    // below.
    tip->move(below.mapToGlobal(QPoint(100, 100)));
    tip->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(tip));
    const QPoint inside = tip->box().center().toPoint();
    // Window 0 stands for the whole screen, so the shot holds what is really visible there,
    // including the window behind the tip. Grabbing the widget itself would show only its own
    // painting.
    auto grab = [&] { return tip->screen()->grabWindow(0, tip->x(), tip->y(), tip->width(), tip->height()).toImage(); };
    // The panel's colour in its middle first: the tip has been drawn.
    const QColor panel = tip->grab().toImage().pixelColor(inside);
    QImage shot = grab();
    // Being exposed does not mean that the drawing has reached the screen, so shots are repeated
    // until the middle pixel matches the widget's own rendering. The corner checks would otherwise
    // pass on a tip not drawn yet.
    while (shot.pixelColor(inside) != panel) {
        QTest::qWait(20);
        shot = grab();
    }
    // Both samples lie near opposite corners of the widget, in the margin that box() leaves around
    // the panel.
    EXPECT_EQ(shot.pixelColor(2, 2), QColor(Qt::white));
    EXPECT_EQ(shot.pixelColor(tip->width() - 3, tip->height() - 3), QColor(Qt::white));
}

TEST(Kbd, ATintGivesItsColourAtOneFifthBehindTheFullColour) {
    const palette::Hsla red{0, 1, 0.5f, 1};
    const kbd::Kbd tinted{"Ctrl+K", red};
    EXPECT_EQ(kbd::kbd_text_color(tinted), kit::qcolor(red));
    // The tolerance is below one step of an 8-bit channel, 1/255 or about 0.0039.
    EXPECT_NEAR(kbd::kbd_background(tinted).alphaF(), 0.2, 0.003);
    // rgb() leaves the alpha out, so this compares the colour alone; the line above covers the
    // opacity.
    EXPECT_EQ(kbd::kbd_background(tinted).rgb(), kit::qcolor(red).rgb());
    // Without a tint both colours come from the current theme's palette.
    const kbd::Kbd plain{"Ctrl+K"};
    const auto& colors = palette::theme_variant_style(kit::current_theme().dark);
    EXPECT_EQ(kbd::kbd_background(plain), kit::qcolor(colors[palette::kControlBackground]));
    EXPECT_EQ(kbd::kbd_text_color(plain), kit::qcolor(colors[palette::kAccent]));
    EXPECT_EQ(kbd::kbd_size(plain).height(), 18);
}

}  // namespace
}  // namespace ui::components::tooltip
