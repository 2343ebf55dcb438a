/*
 * Turns an Icon value into a drawing: the value indexes a table of names, the name picks an SVG
 * among the linked resources, and the SVG is rendered at device resolution and recoloured into a
 * pixmap. icon_at reads the same table the other way, from a resource path back to the value.
 * Finished pixmaps stay in a static cache, so painting an icon again costs only a lookup.
 */
#include "ui/kit/icons.h"

#include <QHash>
#include <QPainter>
#include <QSvgRenderer>

#include <array>

#include "ui/kit/type_scale.h"

// The drawings live in this static library: naming their initialiser keeps the linker from
// dropping them.
static void init_icon_resources() { Q_INIT_RESOURCE(icons); }

namespace ui::kit {
namespace {

// Indexed by the Icon value, so the names must stand in the enum's order; a swapped pair still
// compiles and shows the wrong drawing. Too few names leave empty ones at the end.
constexpr std::array<std::string_view, static_cast<std::size_t>(Icon::kCount)> kNames = {
    "alert-triangle",
    "arrow-left",
    "arrow-right",
    "audio-lines",
    "blend",
    "bookmark",
    "captions",
    "check",
    "chevron-down",
    "chevron-left",
    "chevron-right",
    "chevron-up",
    "chevrons-up-down",
    "circle",
    "circle-alert",
    "circle-check",
    "copy",
    "diamond",
    "download",
    "external-link",
    "eye",
    "eye-off",
    "film",
    "folder",
    "folder-plus",
    "headphones",
    "help",
    "home",
    "image",
    "info",
    "keyboard",
    "layers",
    "link",
    "lock",
    "magnet",
    "maximize",
    "menu",
    "minimize",
    "minus",
    "more-horizontal",
    "music",
    "palette",
    "pause",
    "play",
    "plus",
    "redo",
    "restore",
    "scissors",
    "search",
    "settings",
    "sparkles",
    "split",
    "square",
    "trash",
    "type",
    "undo",
    "unlock",
    "upload",
    "volume",
    "volume-off",
    "x",
    "zoom-in",
    "zoom-out",
    "arrow-left-to-line",
    "arrow-right-to-line",
    "between-horizontal-start",
    "square-split-horizontal",
    "arrow-up-from-line",
    "fold-horizontal",
    "camera",
    "frame",
    "list-video",
    "mouse-pointer-2",
    "arrow-right-from-line",
    "arrow-left-right",
    "gauge",
    "move-horizontal",
    "chevrons-left-right",
    "hand",
    "maximize-2",
    "folder-open",
    "step-back",
    "step-forward",
    "repeat",
    "clapperboard",
    "compass",
    "file-text",
    "graduation-cap",
    "images",
    "inbox",
    "monitor-play",
    "package",
    "sliders-horizontal",
    "smartphone",
    "sun-moon",
    "bot",
    "hard-drive-download",
    "sun",
    "moon",
    "monitor",
    "mail",
    "arrow-up",
    "file-input",
    "flip-horizontal-2",
    "flip-vertical-2",
    "bold",
    "italic",
    "clock",
    "list-ordered",
    "book-open",
    "lightbulb",
};

}  // namespace

// at() throws std::out_of_range for a value past the table, Icon::kCount included.
std::string_view icon_name(Icon icon) { return kNames.at(static_cast<std::size_t>(icon)); }

std::optional<Icon> icon_at(std::string_view path) {
    if (!path.starts_with("icons/") || !path.ends_with(".svg"))
        return std::nullopt;
    // Drops the 6 characters of the prefix and the 4 of the suffix: "icons/eye.svg" has 13, which
    // leaves the 3 of "eye". Prefix and suffix cannot overlap, so the subtraction never wraps.
    const std::string_view name = path.substr(6, path.size() - 10);
    for (std::size_t i = 0; i < kNames.size(); ++i)
        if (kNames[i] == name)
            return static_cast<Icon>(i);
    return std::nullopt;
}

QPixmap icon_pixmap(Icon icon, int size, const QColor& color, qreal pixel_ratio) {
    // Runs once, before the first renderer looks up a ":/icons/" path.
    static const bool loaded = (init_icon_resources(), true);
    (void)loaded;
    static QHash<QString, QPixmap> cache;
    // The key holds every input that changes the pixels, the colour's alpha included.
    const QString key = QStringLiteral("%1/%2/%3/%4").arg(static_cast<int>(icon)).arg(size).arg(color.rgba()).arg(pixel_ratio);
    if (auto found = cache.find(key); found != cache.end())
        return *found;
    // Rounds up to whole device pixels: 15 at ratio 1.25 is 18.75, so 19. The lower bound of 1
    // keeps the image valid for size 0.
    const int device = std::max(1, static_cast<int>(std::ceil(size * pixel_ratio)));
    QImage image(device, device, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, and the recolouring below depends on their alpha.
    image.fill(Qt::transparent);
    {
        // The drawings are black strokes; the colour replaces them where they cover.
        QSvgRenderer svg(QStringLiteral(":/icons/") + qt(icon_name(icon)) + QStringLiteral(".svg"));
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        svg.render(&p, QRectF(0, 0, device, device));
        // SourceIn keeps the alpha already drawn and takes the colour from the fill, so a
        // half-covered edge pixel becomes the colour at half strength.
        p.setCompositionMode(QPainter::CompositionMode_SourceIn);
        p.fillRect(image.rect(), color);
    }
    QPixmap pixmap = QPixmap::fromImage(image);
    // Makes 32 device pixels at ratio 2 draw as 16 logical ones; paint_icon's centring counts on
    // that.
    pixmap.setDevicePixelRatio(pixel_ratio);
    cache.insert(key, pixmap);
    return pixmap;
}

void paint_icon(QPainter& painter, const QRectF& box, Icon icon, int size, const QColor& color) {
    const QPixmap pixmap = icon_pixmap(icon, size, color, painter.device()->devicePixelRatioF());
    painter.drawPixmap(QPointF(box.center().x() - size / 2.0, box.center().y() - size / 2.0), pixmap);
}

}  // namespace ui::kit
