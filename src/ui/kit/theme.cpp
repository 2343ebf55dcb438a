/*
 * Holds one light and one dark theme for the whole process, with a flag for which one shows, and
 * pushes the current one out to the application palette, to listeners and to the windows. A theme
 * starts as a built-in table, gets text overrides laid over a copy by with_overrides, and is
 * installed by set_themes. A switch changes the store first, then the palette, then emits
 * theme_changed and redraws, so listeners already read the new colours through current_theme.
 * Widgets with colours of their own carry a small keeper object that answers that signal.
 */
#include "ui/kit/theme.h"

#include <QApplication>
#include <QPalette>
#include <QWidget>

#include "logging/log.h"
#include "ui/kit/flags.h"
#include "ui/palette/palette.h"

namespace ui::kit {
namespace {

struct Themes {
    ThemeConfig light = default_light_theme();
    ThemeConfig dark = default_dark_theme();
    bool showing_dark = false;
};

// Built on first use, so the default themes are there even when nothing has called set_themes yet.
Themes& themes() {
    static Themes t;
    return t;
}

void apply_palette(const ThemeConfig& t) {
    // Themes can be installed and read without an application object, in which case there is no
    // palette to set.
    if (!qApp)
        return;
    QPalette palette;
    palette.setColor(QPalette::Window, t.color("background"));
    palette.setColor(QPalette::WindowText, t.color("foreground"));
    palette.setColor(QPalette::Base, t.color("background"));
    palette.setColor(QPalette::Text, t.color("foreground"));
    palette.setColor(QPalette::Button, t.color("secondary.background"));
    palette.setColor(QPalette::ButtonText, t.color("foreground"));
    palette.setColor(QPalette::Highlight, t.color("primary.background"));
    palette.setColor(QPalette::HighlightedText, t.color("primary.foreground"));
    palette.setColor(QPalette::PlaceholderText, t.color("muted.foreground"));
    QApplication::setPalette(palette);
}

// Both tables list the same keys. A key added to just one of them would come out magenta from
// color() in the other theme.
ThemeConfig base_theme(bool dark) {
    // Neutral greys; the program's own overrides and brand colours go on top.
    const char* light[][2] = {
        {"background", "#ffffff"},          {"foreground", "#18181b"},         {"muted.foreground", "#52525b"},
        {"border", "#e4e4e7"},              {"input.border", "#e4e4e7"},       {"overlay", "#0000005c"},
        {"popover.background", "#ffffff"},  {"muted.background", "#f4f4f5"},   {"accent.background", "#f4f4f5"},
        {"secondary.background", "#f4f4f5"}, {"title_bar.background", "#f4f4f5"}, {"title_bar.border", "#e4e4e7"},
        {"sidebar.background", "#f4f4f5"},  {"sidebar.border", "#e4e4e7"},     {"sidebar.accent.background", "#e4e4e7"},
        {"sidebar.foreground", "#18181b"},  {"danger.background", "#dc2626"},  {"danger.foreground", "#ffffff"},
        {"danger.hover.background", "#ef4444"}, {"danger.active.background", "#b91c1c"},
        {"button.danger.background", "#dc2626"}, {"button.danger.foreground", "#ffffff"},
        {"button.danger.hover.background", "#ef4444"}, {"button.danger.active.background", "#b91c1c"},
        {"primary.background", "#18181b"}, {"primary.foreground", "#ffffff"}, {"primary.hover.background", "#27272a"},
        {"primary.active.background", "#09090b"}, {"ring", "#18181b80"}, {"selection.background", "#18181b29"},
        {"caret", "#18181b"},
    };
    const char* dark_colors[][2] = {
        {"background", "#09090b"},          {"foreground", "#fafafa"},         {"muted.foreground", "#a1a1aa"},
        {"border", "#27272a"},              {"input.border", "#27272a"},       {"overlay", "#0000007a"},
        {"popover.background", "#18181b"},  {"muted.background", "#27272a"},   {"accent.background", "#27272a"},
        {"secondary.background", "#27272a"}, {"title_bar.background", "#18181b"}, {"title_bar.border", "#09090b"},
        {"sidebar.background", "#18181b"},  {"sidebar.border", "#09090b"},     {"sidebar.accent.background", "#27272a"},
        {"sidebar.foreground", "#fafafa"},  {"danger.background", "#dc2626"},  {"danger.foreground", "#ffffff"},
        {"danger.hover.background", "#ef4444"}, {"danger.active.background", "#b91c1c"},
        {"button.danger.background", "#dc2626"}, {"button.danger.foreground", "#ffffff"},
        {"button.danger.hover.background", "#ef4444"}, {"button.danger.active.background", "#b91c1c"},
        {"primary.background", "#fafafa"},  {"primary.foreground", "#18181b"}, {"primary.hover.background", "#e4e4e7"},
        {"primary.active.background", "#d4d4d8"}, {"ring", "#fafafa80"}, {"selection.background", "#fafafa29"},
        {"caret", "#fafafa"},
    };
    // The colour texts below are dereferenced without a check, so each one in the tables must be a
    // form that parse_brand_color reads.
    ThemeConfig t;
    t.name = dark ? "Default Dark" : "Default Light";
    t.dark = dark;
    if (dark)
        for (const auto& [key, value] : dark_colors)
            t.colors[key] = *parse_brand_color(value);
    else
        for (const auto& [key, value] : light)
            t.colors[key] = *parse_brand_color(value);
    return t;
}

}  // namespace

QColor qcolor(const palette::Hsla& color) {
    const palette::Rgba rgba = palette::to_rgba(color);
    return QColor::fromRgbF(rgba.r, rgba.g, rgba.b, rgba.a);
}

std::optional<QColor> parse_brand_color(std::string_view text) {
    auto bytes = palette::parse_hex_color(text);
    if (!bytes)
        return std::nullopt;
    // The bytes are red, green, blue and alpha; \"#d70a0f80\" gives 215, 10, 15, 128, and without
    // the last two digits the colour is opaque.
    return QColor((*bytes)[0], (*bytes)[1], (*bytes)[2], (*bytes)[3]);
}

ThemeConfig ThemeConfig::with_overrides(std::string_view new_name, const ColorOverrides& overrides) const {
    // Works on a copy, so the base theme stays as it was and the dark flag carries over. Pairs
    // apply in order: for a repeated key the last readable text wins, and a key the base lacks is
    // added.
    ThemeConfig out = *this;
    out.name = std::string(new_name);
    for (const auto& [key, text] : overrides) {
        if (auto c = parse_brand_color(text))
            out.colors[key] = *c;
        else
            logging::log(logging::Level::Warn, "ui::theme", "the colour \"{}\" of \"{}\" does not read; kept", text, key);
    }
    return out;
}

QColor ThemeConfig::color(std::string_view key) const {
    auto found = colors.find(key);
    // An unknown key gives magenta instead of failing, so a misspelt key shows up on screen.
    return found == colors.end() ? QColor(Qt::magenta) : found->second;
}

ColorOverrides merge_brand_overrides(const ColorOverrides& overrides, const ColorOverrides& brand) {
    ColorOverrides out = overrides;
    // Brand pairs go after the others because with_overrides lets the later pair win.
    out.insert(out.end(), brand.begin(), brand.end());
    for (const auto& [key, value] : brand)
        if (key == "primary.background") {
            // Added last, so it also beats a \"caret\" given in either list. For example one
            // override plus a brand of \"primary.background\" and \"ring\" makes four pairs,
            // ending in \"caret\". A brand without \"primary.background\" adds no caret.
            out.emplace_back("caret", value);
            break;
        }
    return out;
}

ThemeConfig default_light_theme() { return base_theme(false); }
ThemeConfig default_dark_theme() { return base_theme(true); }

// Leaves the light or dark choice alone and announces the change even if the new themes equal the
// old ones.
void set_themes(ThemeConfig light, ThemeConfig dark) {
    themes().light = std::move(light);
    themes().dark = std::move(dark);
    // Must come after both themes are stored and before the signal, since keepers and other
    // listeners read the current theme while the signal runs.
    apply_palette(current_theme());
    emit AppFlags::instance().theme_changed();
    redraw_all_windows();
}

void show_dark_theme(bool dark) {
    // Asking for the theme already showing costs nothing: no signal and no redraw.
    if (themes().showing_dark == dark)
        return;
    themes().showing_dark = dark;
    apply_palette(current_theme());
    emit AppFlags::instance().theme_changed();
    redraw_all_windows();
}

namespace {

// The colours one widget takes from the theme, kept beside it and set again after each switch.
class ThemeColours : public QObject {
public:
    // Being a child of the widget, the keeper dies with it, so widget_ cannot dangle; naming this
    // as the connection's context ends the connection at the same time.
    explicit ThemeColours(QWidget* widget) : QObject(widget), widget_(widget) {
        setObjectName("kit-theme-colours");
        connect(&AppFlags::instance(), &AppFlags::theme_changed, this, [this] { apply(); });
    }
    void set(std::vector<ThemeColour> colours) {
        colours_ = std::move(colours);
        apply();
    }

private:
    void apply() {
        // Starts from the widget's present palette so that roles not in the list keep their
        // colours.
        QPalette p = widget_->palette();
        for (const auto& [role, colour] : colours_)
            p.setColor(role, colour());
        widget_->setPalette(p);
    }
    QWidget* widget_;
    std::vector<ThemeColour> colours_;
};

}  // namespace

void theme_colours(QWidget* widget, std::vector<ThemeColour> colours) {
    // One keeper a widget, found by its name: it has no meta-object of its own to be cast by.
    auto* kept = static_cast<ThemeColours*>(widget->findChild<QObject*>("kit-theme-colours", Qt::FindDirectChildrenOnly));
    // Only direct children were searched, so a keeper belonging to a child widget is not taken for
    // this widget's own.
    if (kept == nullptr)
        kept = new ThemeColours(widget);
    kept->set(std::move(colours));
}

void theme_colours(QWidget* widget, QPalette::ColorRole role, std::string key) {
    // Captures the key and not the colour; a colour looked up here would stay that of the theme
    // showing at the time of the call.
    theme_colours(widget, {{role, [key = std::move(key)] { return current_theme().color(key); }}});
}

// The reference points into the store: set_themes changes what it reads, while show_dark_theme
// leaves it on the theme it was taken from. Copy the theme to keep it as it is.
const ThemeConfig& current_theme() { return themes().showing_dark ? themes().dark : themes().light; }
const ThemeConfig& theme(bool dark) { return dark ? themes().dark : themes().light; }

}  // namespace ui::kit
