#pragma once

#include <QColor>
#include <QPalette>

#include <functional>

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class QWidget;

namespace ui::palette {
struct Hsla;
}

namespace ui::kit {

// A palette colour for painting.
QColor qcolor(const palette::Hsla& color);

using ColorOverrides = std::vector<std::pair<std::string, std::string>>;

// A theme: its name, light or dark, and its colours by dotted key ("background",
// "title_bar.border", "caret", ...).
struct ThemeConfig {
    std::string name;
    bool dark = false;
    std::map<std::string, QColor, std::less<>> colors;

    // "#rrggbb" or "#rrggbbaa" per key; a text that does not read keeps the old colour and is
    // logged.
    ThemeConfig with_overrides(std::string_view new_name, const ColorOverrides& overrides) const;
    QColor color(std::string_view key) const;
};

// "#rrggbb" or "#rrggbbaa"; nothing for anything else.
std::optional<QColor> parse_brand_color(std::string_view text);

// The given pairs, then the six brand pairs, then "caret" with the brand's "primary.background".
ColorOverrides merge_brand_overrides(const ColorOverrides& overrides, const ColorOverrides& brand);

// The kit's own defaults, before the program's overrides.
ThemeConfig default_light_theme();
ThemeConfig default_dark_theme();

// The installed light and dark themes and which one is showing; a change repaints every window
// and refreshes the application palette.
void set_themes(ThemeConfig light, ThemeConfig dark);
void show_dark_theme(bool dark);
const ThemeConfig& current_theme();
const ThemeConfig& theme(bool dark);

// Palette colours a widget takes from the theme: set now and again after every switch of theme
// for as long as the widget lives, so that a widget with colours of its own follows the theme as
// one that takes the application's palette does. A later call for the same widget replaces the
// colours of the earlier one.
using ThemeColour = std::pair<QPalette::ColorRole, std::function<QColor()>>;
void theme_colours(QWidget* widget, std::vector<ThemeColour> colours);
// One role in the theme colour of that key ("foreground", "muted.foreground", …).
void theme_colours(QWidget* widget, QPalette::ColorRole role, std::string key);

}  // namespace ui::kit
