/*
 * Checks how colour texts are read and merged, that current_theme follows the dark flag, and that
 * AppFlags signals only when a value really changes. The themes and flags are process-wide, so
 * what one test sets is still there for the next.
 */
#include "ui/kit/theme.h"

#include <gtest/gtest.h>

#include "ui/kit/flags.h"

namespace ui::kit {
namespace {

TEST(Themes, OverridesReadBrandColoursAndKeepWhatDoesNotRead) {
    EXPECT_EQ(parse_brand_color("#d70a0f"), QColor(0xd7, 0x0a, 0x0f));
    EXPECT_EQ(parse_brand_color("#d70a0f80"), QColor(0xd7, 0x0a, 0x0f, 0x80));
    // In turn: no hash, five digits, a bad digit in the alpha pair, no hex digits at all, empty,
    // and nine digits.
    for (const char* bad : {"d70a0f", "#d70a0", "#d70a0fz0", "#gggggg", "", "#12345678a"})
        EXPECT_FALSE(parse_brand_color(bad)) << bad;

    const ColorOverrides brand = {{"primary.background", "#d70a0f"}, {"ring", "#d70a0f80"}};
    const auto merged = merge_brand_overrides({{"overlay", "#0000005c"}}, brand);
    // One override, two brand pairs and the caret added for \"primary.background\".
    ASSERT_EQ(merged.size(), 4u);
    EXPECT_EQ(merged.back(), (std::pair<std::string, std::string>{"caret", "#d70a0f"}));
    EXPECT_EQ(merge_brand_overrides({}, {{"ring", "#000000"}}).size(), 1u) << "no caret without a primary";

    const ThemeConfig base = default_light_theme();
    const ThemeConfig themed = base.with_overrides("Zorvik Video Pro", {{"caret", "#d70a0f"}, {"border", "not a colour"}});
    EXPECT_EQ(themed.name, "Zorvik Video Pro");
    EXPECT_EQ(themed.color("caret"), QColor(0xd7, 0x0a, 0x0f));
    // The unreadable text leaves the base theme's border in place.
    EXPECT_EQ(themed.color("border"), base.color("border"));
}

TEST(Themes, TheShownThemeFollowsTheDarkFlag) {
    set_themes(default_light_theme().with_overrides("L", {}), default_dark_theme().with_overrides("D", {}));
    show_dark_theme(true);
    EXPECT_EQ(current_theme().name, "D");
    show_dark_theme(false);
    EXPECT_EQ(current_theme().name, "L");
}

TEST(AppFlags, SignalOnlyRealChanges) {
    int changes = 0;
    auto connection = QObject::connect(&AppFlags::instance(), &AppFlags::advanced_changed, [&](bool) { ++changes; });
    const bool before = AppFlags::instance().advanced();
    AppFlags::instance().set_advanced(before);
    AppFlags::instance().set_advanced(!before);
    AppFlags::instance().set_advanced(!before);
    // Of the three calls the first sets the value already held and the third repeats the second,
    // so just the second counts.
    EXPECT_EQ(changes, 1);
    // Puts the shared flag back for other tests.
    AppFlags::instance().set_advanced(before);
    QObject::disconnect(connection);
}

}  // namespace
}  // namespace ui::kit
