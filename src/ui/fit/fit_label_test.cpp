/*
 * Checks a FitLabel's flags, tooltip and cut text at widths around that of its text. The near-fit
 * widths are derived from the default body font, so they follow whatever font is in use. Each
 * label is shown before its flags are read.
 */
#include "ui/fit/fit_label.h"

#include <QFontMetricsF>

#include <gtest/gtest.h>

#include <cmath>

#include "ui/kit/tip_host.h"

namespace ui::fit {
namespace {

TEST(FitLabel, FitsWithinHalfAPixelCutsBeyondAndHidesBelowTheThreshold) {
    const std::string text = "Colour grading and looks";
    const double t = QFontMetricsF(kit::TypeScale::body().font()).horizontalAdvance(kit::qt(text));
    struct Case {
        double width;
        std::optional<float> hide_below;
        bool overflowing, hidden;
    };
    // The third row tests the half-pixel allowance: with t = 100.3, ceil(t - 0.5) gives 100, and
    // 100 + 0.5 is not below t, so the text still counts as fitting.
    const Case cases[] = {
        {std::ceil(t) + 10, std::nullopt, false, false},
        {std::ceil(t), std::nullopt, false, false},
        {std::ceil(t - 0.5), std::nullopt, std::ceil(t - 0.5) + 0.5 < t, false},
        {20, std::nullopt, true, false},   // no threshold: never hidden
        {79, 80.0f, true, true},
        {80, 80.0f, true, false},
    };
    // The fixed rows need a text wider than 80.5 px, or the 80 px row would not overflow.
    ASSERT_GT(t, 81);
    for (const auto& c : cases) {
        FitLabel label(0, "label");
        label.set({text, c.hide_below});
        label.setFixedWidth(static_cast<int>(c.width));
        label.resize(static_cast<int>(c.width), 18);
        label.show();
        EXPECT_EQ(label.overflowing(), c.overflowing) << c.width;
        EXPECT_EQ(label.text_hidden(), c.hidden) << c.width;
        EXPECT_EQ(kit::has_tip(&label), c.overflowing && !c.hidden) << c.width;
        if (c.overflowing && !c.hidden) {
            EXPECT_TRUE(label.shown_text().endsWith(QChar(0x2026))) << c.width;
        }
    }
}

TEST(FitLabel, WideningAgainClearsBothFlags) {
    FitLabel label(0, "label");
    label.set({"A long enough label text", 80.0f});
    label.resize(40, 18);
    label.show();
    EXPECT_TRUE(label.text_hidden());
    label.resize(600, 18);
    EXPECT_FALSE(label.overflowing());
    EXPECT_FALSE(label.text_hidden());
    EXPECT_FALSE(kit::has_tip(&label));
    EXPECT_EQ(label.objectName(), "label");
}

}  // namespace
}  // namespace ui::fit
