/*
 * Builds fonts from a pixel size and a CSS weight, and measures how wide a text runs on one line.
 * TypeScale and label_width both go through interface_font, so a label measured with a style's
 * size and weight gets the same font the style sets, as long as the style is not mono. The two
 * timeline widths start from the widget's font instead and share one fixed size.
 */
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
    // Rounds to whole pixels, so 12.5 becomes 13, and stays at 1 or more because Qt refuses a
    // pixel size of zero or less.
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

namespace {
float width_at_12(std::string_view text, QFont font) {
    if (text.empty())
        return 0;
    // The font came in by value, so the widget keeps its own size.
    font.setPixelSize(12);
    return static_cast<float>(QFontMetricsF(font).horizontalAdvance(qt(text)));
}
}  // namespace

float ui_text_width(std::string_view text, const QWidget* widget) { return width_at_12(text, widget->font()); }

float mono_text_width(std::string_view text, const QWidget* widget) {
    QFont font = widget->font();
    font.setFamilies({QStringLiteral("Cascadia Mono")});
    font.setStyleHint(QFont::Monospace);
    return width_at_12(text, font);
}

}  // namespace ui::kit
