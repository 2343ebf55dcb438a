#include "ui/kit/type_scale.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QWidget>

#include <cmath>

namespace ui::kit {

QString qt(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

QFont interface_font(float size, int weight, bool mono) {
    QFont font = mono ? QFont("Cascadia Mono") : QApplication::font();
    if (mono)
        font.setStyleHint(QFont::Monospace);
    font.setPixelSize(std::max(1, static_cast<int>(std::lround(size))));
    font.setWeight(static_cast<QFont::Weight>(std::clamp(weight, 100, 900)));
    return font;
}

QFont TypeScale::font() const { return interface_font(static_cast<float>(size), weight, mono); }

void TypeScale::apply(QWidget* widget) const { widget->setFont(font()); }

float label_width(std::string_view text, float size, int weight, float padding) {
    const QFontMetricsF metrics(interface_font(size, weight));
    return static_cast<float>(std::ceil(metrics.horizontalAdvance(qt(text)))) + 1 + 2 * padding;
}

}  // namespace ui::kit
