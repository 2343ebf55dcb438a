/*
 * Pins the window placement rules with tables of cases, and checks the window's identity and a
 * label's colour on live widgets. The placement tests pass plain rectangles as the screens, so
 * their results do not depend on the monitors of the machine. A failing row reports its name or
 * its screen size and the loop goes on, since the checks are EXPECT and not ASSERT. The identity
 * and theme tests change program-wide state, the app info and the current theme, so each sets what
 * it needs before it builds its widget.
 */
#include "shell/run/window_placement.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QIcon>
#include <QLabel>

#include <vector>

#include "shell/app/app_info.h"
#include "ui/kit/theme.h"

namespace shell::run {
namespace {

prefs::WindowState saved(float x, float y, float w, float h) { return {x, y, w, h, false}; }

TEST(WindowPlacement, ASavedPlacementIsCutToTheScreenItOverlapsMostAndMovedOntoIt) {
    // The centred default sits at (1600 - 1440) / 2 = 80 and (1000 - 900) / 2 = 50, and a window
    // hanging over the right edge moves back to 1600 - 1440 = 160.
    const std::vector<QRect> one{QRect(0, 0, 1600, 1000)};
    // The primary's area leaves a 30 px panel at the top; the second screen stands to the right.
    const std::vector<QRect> two{QRect(0, 30, 1600, 970), QRect(1600, 0, 1920, 1080)};
    // The two-screen row at x = 900 with a width of 1400 overlaps each screen by 700 by 900, so it
    // also pins that a tie goes to the earlier screen. Sharing an edge, as at x = 1600 on the
    // single screen, counts as no overlap.
    struct Case {
        const char* what;
        std::vector<QRect> screens;
        std::optional<prefs::WindowState> placement;
        QRect expected;
    } cases[] = {
        {"none saved", one, std::nullopt, QRect(80, 50, 1440, 900)},
        {"fits", one, saved(10, 20, 1200, 800), QRect(10, 20, 1200, 800)},
        {"huge", one, saved(0, 0, 20000, 20000), QRect(0, 0, 1600, 1000)},
        {"corner showing", one, saved(1500, 900, 1440, 900), QRect(160, 100, 1440, 900)},
        {"above and left", one, saved(-700, -300, 1000, 800), QRect(0, 0, 1000, 800)},
        {"no overlap", one, saved(-3000, 0, 1000, 800), QRect(80, 50, 1440, 900)},
        {"touching edge only", one, saved(1600, 0, 1000, 800), QRect(80, 50, 1440, 900)},
        {"under the panel", two, saved(100, 0, 1000, 800), QRect(100, 30, 1000, 800)},
        {"mostly on the second", two, saved(1200, 100, 1400, 900), QRect(1600, 100, 1400, 900)},
        {"mostly on the first", two, saved(900, 100, 1400, 900), QRect(200, 100, 1400, 900)},
        {"across both, too big", two, saved(1000, 0, 3000, 1200), QRect(1600, 0, 1920, 1080)},
        {"no screens", {}, saved(0, 0, 800, 600), QRect(0, 0, 1440, 900)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(place_saved_window(c.placement, c.screens), c.expected) << c.what;
}

TEST(WindowPlacement, ASmallScreenGetsTheWholeWindow) {
    // Maximising depends on the default size and not on the minimum: 1280 by 800 holds the minimum
    // and still opens maximised, while exactly 1440 by 900 does not. An empty area cuts nothing
    // and does not maximise.
    struct Case {
        QRect screen;
        std::optional<prefs::WindowState> placement;
        QSize minimum;
        bool maximized;
    } cases[] = {
        {QRect(0, 0, 1024, 600), std::nullopt, QSize(1024, 600), true},
        {QRect(0, 27, 1024, 573), std::nullopt, QSize(1024, 573), true},
        {QRect(0, 0, 1280, 800), std::nullopt, QSize(1100, 700), true},
        {QRect(0, 0, 1440, 900), std::nullopt, QSize(1100, 700), false},
        {QRect(0, 0, 2560, 1440), std::nullopt, QSize(1100, 700), false},
        {QRect(0, 0, 1024, 600), saved(0, 0, 900, 500), QSize(1024, 600), false},
        {QRect(), std::nullopt, QSize(1100, 700), false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(minimum_window_size(c.screen), c.minimum) << c.screen.width() << "x" << c.screen.height();
        EXPECT_EQ(opens_maximized(c.placement, c.screen), c.maximized) << c.screen.width() << "x" << c.screen.height();
    }
}

TEST(WindowPlacement, ABigPlacementOutlivesARunOnASmallScreen) {
    const prefs::WindowState big = saved(100, 80, 1800, 1100);
    const QRect cut(0, 0, 1024, 600);
    // Only the size and the maximised state count as a change to a cut window, so a shift of 24 px
    // still keeps the stored placement. Where the stored size was not cut, the current placement
    // wins and a plain move is saved.
    struct Case {
        const char* what;
        std::optional<prefs::WindowState> stored;
        QRect opened;
        prefs::WindowState now;
        prefs::WindowState kept;
    } cases[] = {
        {"cut and left alone", big, cut, saved(0, 0, 1024, 600), big},
        {"cut and moved by the desktop only", big, cut, saved(0, 24, 1024, 600), big},
        {"cut and resized", big, cut, saved(0, 0, 900, 560), saved(0, 0, 900, 560)},
        {"cut and maximised", big, cut, {0, 0, 1024, 600, true}, {0, 0, 1024, 600, true}},
        {"not cut, moved", saved(10, 10, 800, 500), QRect(10, 10, 800, 500), saved(50, 60, 800, 500),
         saved(50, 60, 800, 500)},
        {"none saved", std::nullopt, cut, saved(0, 0, 1024, 600), saved(0, 0, 1024, 600)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(placement_to_keep(c.stored, c.opened, false, c.now), c.kept) << c.what;
}

TEST(WindowIdentity, TheWindowCarriesTheProgramsIconAndDesktopFileName) {
    // The identifier compared below comes from app(), so the app info is set before the identity
    // is applied.
    set_app(zorvik_app_info());
    QWidget window;
    set_window_identity(&window);
    EXPECT_FALSE(window.windowIcon().isNull());
    EXPECT_FALSE(window.windowIcon().pixmap(48, 48).toImage().isNull());
    EXPECT_EQ(QGuiApplication::desktopFileName().toStdString(), std::string(app().app_id));
    EXPECT_EQ(QCoreApplication::applicationName().toStdString(), std::string(app().app_id));
}

TEST(WindowIdentity, LabelTextFollowsEveryThemeSwitch) {
    ui::kit::set_themes(ui::kit::default_light_theme(), ui::kit::default_dark_theme());
    ui::kit::show_dark_theme(false);
    QLabel label("Zorvik Video Pro");
    follow_theme_text(&label);
    // The first round asks for the theme already showing, and the others switch both ways. The
    // grab renders the label without showing it, which gives the paint that refreshes its colour;
    // without it the palette could still hold the old theme's colour.
    for (bool dark : {false, true, false, true}) {
        ui::kit::show_dark_theme(dark);
        (void)label.grab();
        EXPECT_EQ(label.palette().color(QPalette::WindowText), ui::kit::theme(dark).color("foreground")) << dark;
    }
}

}  // namespace
}  // namespace shell::run
