/*
 * Decides where the main window opens and which placement is kept for the next start, and sets the
 * window's icon and identifier. saved_window_geometry collects the real screens and hands them to
 * place_saved_window, which works on plain rectangles and needs no screen itself.
 * follow_theme_text stands apart from this and keeps a label in the theme's text colour.
 */
#include "shell/run/window_placement.h"

#include <QEvent>
#include <QGuiApplication>
#include <QIcon>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QSvgRenderer>

#include <algorithm>
#include <cmath>
#include <vector>

#include "shell/app/app_info.h"
#include "ui/kit/theme.h"

namespace shell::run {
namespace {

// A float from the file as a pixel count, kept well inside int so the overlap sums cannot overflow.
int to_pixels(float v) { return static_cast<int>(std::clamp(std::round(v), -1.0e8f, 1.0e8f)); }

// Widened to 64 bits before multiplying: 50,000 by 50,000 pixels is already 2,500,000,000, more
// than a 32-bit int holds.
std::int64_t overlap_area(const QRect& a, const QRect& b) {
    const QRect both = a.intersected(b);
    return both.isEmpty() ? 0 : std::int64_t{both.width()} * both.height();
}

// Corrects a label's text colour just before it paints, so a theme change needs no signal of its
// own. The cast below requires that it is installed on a QLabel only.
class ThemeText : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            auto* label = static_cast<QLabel*>(watched);
            const QColor wanted = ui::kit::current_theme().color("foreground");
            // Setting a palette asks for a repaint, so without this comparison each paint would
            // bring on the next.
            if (label->palette().color(QPalette::WindowText) != wanted) {
                QPalette p = label->palette();
                p.setColor(QPalette::WindowText, wanted);
                label->setPalette(p);
            }
        }
        return false;
    }
};

}  // namespace

// Centres the window: 1920x1040 at the origin gives 1440x900 at (240, 70). A screen smaller than
// that in one direction is filled in that direction.
QRect default_window_geometry(const QRect& available) {
    const int w = std::min(1440, available.width());
    const int h = std::min(900, available.height());
    return QRect(available.x() + (available.width() - w) / 2, available.y() + (available.height() - h) / 2, w, h);
}

QSize minimum_window_size(const QRect& available) {
    if (available.isEmpty())
        return {1100, 700};
    return {std::min(1100, available.width()), std::min(700, available.height())};
}

bool opens_maximized(const std::optional<prefs::WindowState>& saved, const QRect& available) {
    if (saved)
        return saved->maximized;
    // With nothing saved, a 1366x768 screen opens the window maximized; an unknown, empty screen
    // does not.
    return !available.isEmpty() && (available.width() < 1440 || available.height() < 900);
}

QRect place_saved_window(const std::optional<prefs::WindowState>& saved, std::span<const QRect> screens) {
    const QRect primary = screens.empty() ? QRect(0, 0, 1440, 900) : screens.front();
    if (!saved)
        return default_window_geometry(primary);
    const QRect wanted(to_pixels(saved->x), to_pixels(saved->y), to_pixels(saved->width), to_pixels(saved->height));
    const QRect* best = nullptr;
    std::int64_t best_area = 0;
    // Only a strictly larger overlap replaces the best, so a tie stays with the earlier screen,
    // and a window that overlaps none leaves best null.
    for (const QRect& screen : screens)
        if (const std::int64_t area = overlap_area(wanted, screen); area > best_area) {
            best = &screen;
            best_area = area;
        }
    if (!best)
        return default_window_geometry(primary);
    const int w = std::min(wanted.width(), best->width());
    const int h = std::min(wanted.height(), best->height());
    // The size was cut to the screen first, so the upper bound cannot fall below the lower one, as
    // clamp requires. A 1200 wide window saved at x 1800 on a 1920 wide screen moves to 720.
    const int x = std::clamp(wanted.x(), best->x(), best->x() + best->width() - w);
    const int y = std::clamp(wanted.y(), best->y(), best->y() + best->height() - h);
    return QRect(x, y, w, h);
}

// Keeps a large saved size from being lost to one start on a small screen. Saved 2000x1200 and
// opened at 1440x900, it stays 2000x1200 unless the user resizes the window or changes its
// maximized state. Position is not compared, so a move alone keeps the saved placement.
prefs::WindowState placement_to_keep(const std::optional<prefs::WindowState>& saved, const QRect& opened,
                                     bool opened_maximized, const prefs::WindowState& now) {
    if (!saved)
        return now;
    const bool cut = opened.width() < to_pixels(saved->width) || opened.height() < to_pixels(saved->height);
    const bool untouched = to_pixels(now.width) == opened.width() && to_pixels(now.height) == opened.height() &&
                           now.maximized == opened_maximized;
    return cut && untouched ? *saved : now;
}

QRect saved_window_geometry(const std::optional<prefs::WindowState>& saved) {
    std::vector<QRect> screens;
    if (QScreen* primary = QGuiApplication::primaryScreen())
        screens.push_back(primary->availableGeometry());
    // The primary screen is already in front, where place_saved_window expects it, and must not be
    // added twice.
    for (QScreen* screen : QGuiApplication::screens())
        if (screen != QGuiApplication::primaryScreen())
            screens.push_back(screen->availableGeometry());
    return place_saved_window(saved, screens);
}

void set_window_identity(QWidget* window) {
    const std::string_view svg = app().icon_svg;
    QSvgRenderer renderer(QByteArray(svg.data(), static_cast<qsizetype>(svg.size())));
    QIcon icon;
    // An SVG that cannot be read leaves the icon null, and the window icons are then not touched.
    if (renderer.isValid())
        for (int side : {16, 24, 32, 48, 64, 128, 256}) {
            QPixmap pixmap(side, side);
            // A new pixmap has undefined content, so it is cleared before drawing.
            pixmap.fill(Qt::transparent);
            QPainter painter(&pixmap);
            renderer.render(&painter);
            // Painting must have ended before the pixmap is copied into the icon.
            painter.end();
            icon.addPixmap(pixmap);
        }
    const QString id = QString::fromUtf8(app().app_id.data(), static_cast<qsizetype>(app().app_id.size()));
    QGuiApplication::setDesktopFileName(id);
    // On X11 the desktop matches a window to its entry by WM_CLASS, whose class Qt takes from the
    // application name: the identifier there too.
    QCoreApplication::setApplicationName(id);
    if (!icon.isNull()) {
        QGuiApplication::setWindowIcon(icon);
        window->setWindowIcon(icon);
    }
}

// The label is the filter's parent and deletes it along with itself.
void follow_theme_text(QLabel* label) { label->installEventFilter(new ThemeText(label)); }

}  // namespace shell::run
