/*
 * Checks the button through a real window: how tooltips merge, which clicks and keys reach the
 * handler, what colours are painted, and how size hints treat full width. The interaction and
 * colour tests share a fixture that puts a text field beside the button, so focus has somewhere
 * else to be. The colour test also switches the process-wide theme and has to put it back.
 */
#include "ui/components/button/button.h"

#include <QHBoxLayout>
#include <QHelpEvent>
#include <QImage>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include "ui/kit/theme.h"
#include "ui/kit/tip_host.h"
#include "ui/palette/palette.h"

namespace ui::components::button {
namespace {

using tooltip::TipContent;

// Allows each channel to differ by 1 for rounding in colour conversion: red 120 matches 121 but
// not 122. Alpha is not compared.
bool close_to(QColor a, QColor b) {
    return std::abs(a.red() - b.red()) <= 1 && std::abs(a.green() - b.green()) <= 1 && std::abs(a.blue() - b.blue()) <= 1;
}

TEST(Button, TooltipMergesTheShortcut) {
    const TipContent with_own{"Save", "To disk", "ctrl-s"};
    const TipContent without{"Save", "To disk"};
    // Each row gives the shortcut, the tip and the expected result; the label is "Export"
    // throughout, so it shows up only where no tip is given.
    const struct {
        std::optional<std::string> shortcut;
        std::optional<TipContent> tip;
        std::optional<TipContent> merged;
    } cases[] = {
        {std::nullopt, std::nullopt, std::nullopt},
        {"secondary-k", std::nullopt, TipContent{"Export", std::nullopt, "secondary-k"}},
        {"secondary-k", without, TipContent{"Save", "To disk", "secondary-k"}},
        {"secondary-k", with_own, with_own},
        {std::nullopt, without, without},
    };
    for (const auto& c : cases)
        EXPECT_EQ(merged_tooltip("Export", c.shortcut, c.tip), c.merged);
}

struct Fixture {
    // Comes first because the field and the button take its address as their parent; it also
    // deletes them.
    QWidget window;
    QLineEdit* field = new QLineEdit(&window);
    Button* button = new Button(&window);
    int clicks = 0;
    Fixture() {
        auto* row = new QHBoxLayout(&window);
        row->addWidget(field);
        row->addWidget(button);
        button->set({.id = "save", .label = "Save", .on_click = [this] { ++clicks; }, .kind = ButtonKind::Primary});
        window.show();
        (void)QTest::qWaitForWindowExposed(&window);
    }
};

TEST(Button, KeysAndClicksActOnlyWhenEnabledWithAHandler) {
    Fixture f;
    f.field->setFocus();
    QTest::mouseClick(f.button, Qt::LeftButton);
    EXPECT_EQ(f.clicks, 1);
    EXPECT_TRUE(f.field->hasFocus());  // a press leaves the focus in the text field
    f.button->setFocus(Qt::TabFocusReason);
    QTest::keyClick(f.button, Qt::Key_Return);
    QTest::keyClick(f.button, Qt::Key_Space);
    // Keys with a modifier must not count: one mouse click plus plain Return and plain Space make
    // 3.
    QTest::keyClick(f.button, Qt::Key_Return, Qt::ControlModifier);
    QTest::keyClick(f.button, Qt::Key_Space, Qt::ShiftModifier);
    EXPECT_EQ(f.clicks, 3);

    // Copying the live record keeps the handler set, so only the disabled flag can be what stops
    // the clicks.
    ButtonRecord disabled = f.button->record();
    disabled.disabled = true;
    disabled.tooltip = TipContent{"Saving is off"};
    f.button->set(disabled);
    QTest::mouseClick(f.button, Qt::LeftButton);
    QTest::keyClick(f.button, Qt::Key_Return);
    EXPECT_EQ(f.clicks, 3);
    EXPECT_EQ(f.button->cursor().shape(), Qt::ArrowCursor);
    EXPECT_TRUE(kit::has_tip(f.button));  // a disabled button keeps its tooltip
    // Disabling lives in the record alone and never calls setEnabled, so Tab can still reach the
    // button.
    EXPECT_EQ(f.button->focusPolicy(), Qt::TabFocus);

    ButtonRecord no_handler = disabled;
    no_handler.disabled = false;
    no_handler.on_click = nullptr;
    f.button->set(no_handler);
    EXPECT_EQ(f.button->cursor().shape(), Qt::PointingHandCursor);
    QTest::mouseClick(f.button, Qt::LeftButton);  // nothing to call, nothing breaks
}

TEST(Button, PrimaryFillAndFocusRingInBothThemes) {
    for (bool dark : {false, true}) {
        kit::show_dark_theme(dark);
        Fixture f;
        const auto& colors = palette::theme_variant_style(dark);
        QImage shot = f.button->grab().toImage();
        // Three pixels in at mid-height lies clear of the rounded corners and inside the 12 px
        // padding, so only the fill is sampled.
        EXPECT_TRUE(close_to(shot.pixelColor(3, shot.height() / 2), kit::qcolor(colors[palette::Role::accent]))) << dark;

        f.button->setFocus(Qt::TabFocusReason);
        QApplication::processEvents();
        // The ring is drawn outside the button's own rectangle, so the whole window is grabbed.
        const QImage window = f.window.grab().toImage();
        // This is the middle of the left edge. The samples step outwards from it: the gap at 1 px,
        // the ring at 3 px and the plain window at 5 px.
        const QPoint corner = f.button->mapTo(&f.window, QPoint(0, f.button->height() / 2));
        EXPECT_TRUE(close_to(window.pixelColor(corner - QPoint(1, 0)), kit::qcolor(colors[palette::Role::background])))
            << dark;
        // The outer ring is translucent: it lies over whatever the window shows beyond it.
        const QColor beyond = window.pixelColor(corner - QPoint(5, 0));
        const palette::Hsla under = palette::from_rgba(beyond.redF(), beyond.greenF(), beyond.blueF(), 1);
        EXPECT_TRUE(close_to(window.pixelColor(corner - QPoint(3, 0)),
                             kit::qcolor(palette::blend_over(colors[palette::Role::focus_ring], under))))
            << dark;
    }
    // The theme outlives this test. The loop uses EXPECT, which carries on after a failure, so
    // this line is still reached.
    kit::show_dark_theme(false);
}

TEST(Button, FullWidthMayShrinkOthersKeepTheirContent) {
    Button b;
    b.set({.id = "b", .label = "A rather long label for a button"});
    EXPECT_EQ(b.minimumSizeHint(), b.sizeHint());
    b.set({.id = "b", .label = "A rather long label for a button", .full_width = true});
    EXPECT_EQ(b.minimumSizeHint().width(), 0);
    EXPECT_EQ(dropdown_button({.id = "x", .icon = kit::Icon::Plus}).icon, kit::Icon::ChevronsUpDown);
}

}  // namespace
}  // namespace ui::components::button
