#include "tavel_app/editor/panels/drag_label.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <vector>

#include "tavel_app/editor/panels/panel_look.h"
#include "ui/kit/theme.h"

namespace tavel_app::editor::panels {
namespace {

constexpr int kRadius = 6;
constexpr int kPadX = 10;
constexpr int kPadY = 4;

struct Shadow {
    QColor colour;
    int down = 0;
    int blur = 0;
};

// Three box blurs of the alpha channel approach a Gaussian of the shadow's blur.
void blur_alpha(QImage& image, int blur) {
    const int radius = std::max(1, blur / 3);
    const int w = image.width();
    const int h = image.height();
    std::vector<int> alpha(static_cast<size_t>(w) * h);
    for (int y = 0; y < h; ++y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < w; ++x) alpha[static_cast<size_t>(y) * w + x] = qAlpha(line[x]);
    }
    std::vector<int> out(alpha.size());
    auto pass = [&](bool across) {
        const int lines = across ? h : w;
        const int length = across ? w : h;
        for (int l = 0; l < lines; ++l) {
            auto at = [&](int i) -> int& {
                return across ? alpha[static_cast<size_t>(l) * w + i] : alpha[static_cast<size_t>(i) * w + l];
            };
            auto put = [&](int i) -> int& {
                return across ? out[static_cast<size_t>(l) * w + i] : out[static_cast<size_t>(i) * w + l];
            };
            int sum = 0;
            for (int i = -radius; i <= radius; ++i) sum += (i >= 0 && i < length) ? at(i) : 0;
            for (int i = 0; i < length; ++i) {
                put(i) = sum / (2 * radius + 1);
                const int leave = i - radius;
                const int enter = i + radius + 1;
                if (leave >= 0) sum -= at(leave);
                if (enter < length) sum += at(enter);
            }
        }
        alpha.swap(out);
    };
    for (int i = 0; i < 3; ++i) {
        pass(true);
        pass(false);
    }
    for (int y = 0; y < h; ++y) {
        QRgb* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < w; ++x) {
            const QColor c = QColor::fromRgba(line[x]);
            line[x] = qRgba(c.red(), c.green(), c.blue(), alpha[static_cast<size_t>(y) * w + x]);
        }
    }
}

}  // namespace

QImage DragLabel::render(qreal device_ratio) const {
    const bool dark = ui::kit::current_theme().dark;
    const Shadow shadows[2] = {
        dark ? Shadow{QColor(0, 0, 0, 128), 6, 20} : Shadow{QColor(0, 0, 0, 26), 4, 16},
        dark ? Shadow{QColor(255, 255, 255, 20), 0, 1} : Shadow{QColor(0, 0, 0, 15), 0, 1},
    };
    QFont font;
    font.setPixelSize(13);
    const QFontMetrics metrics(font);
    const QString label = QString::fromStdString(text_);
    const QSize chip(metrics.horizontalAdvance(label) + 2 * kPadX, metrics.height() + 2 * kPadY);
    // Room for the widest shadow on every side and for its offset below.
    const int margin = shadows[0].blur + shadows[0].down;
    const QSize size(chip.width() + 2 * margin, chip.height() + 2 * margin);
    const QRectF box(margin, margin, chip.width(), chip.height());

    QImage image(size * device_ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(device_ratio);
    image.fill(Qt::transparent);
    QPainterPath shape;
    shape.addRoundedRect(box, kRadius, kRadius);
    for (const Shadow& shadow : shadows) {
        QImage layer(image.size(), QImage::Format_ARGB32);
        layer.setDevicePixelRatio(device_ratio);
        layer.fill(Qt::transparent);
        {
            QPainter p(&layer);
            p.setRenderHint(QPainter::Antialiasing);
            p.fillPath(shape.translated(0, shadow.down), QColor(shadow.colour.red(), shadow.colour.green(),
                                                                  shadow.colour.blue()));
        }
        blur_alpha(layer, static_cast<int>(std::lround(shadow.blur * device_ratio)));
        QPainter p(&image);
        p.setOpacity(shadow.colour.alphaF());
        p.drawImage(QPointF(0, 0), layer);
    }
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillPath(shape, role(Colour::card));
    p.setFont(font);
    p.setPen(role(Colour::text));
    p.drawText(box, Qt::AlignCenter, label);
    return image;
}

}  // namespace tavel_app::editor::panels
