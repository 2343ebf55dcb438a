/*
 * Measures and paints wrapped plain text with one shared layout routine, so the height reported to
 * the parent layout matches the lines that are drawn. Line count times the style's line height
 * gives the widget's height. Nothing is cached; each query and each paint lays the text out again.
 */
#include "shell/ai/approval/text_block.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

#include "ui/kit/theme.h"

namespace shell::ai::approval {
namespace {

// Lays the text out at a width; `draw` (when given) paints each line centred on its fixed line.
int lay_out(const QString& text, const QFont& font, int line_height, int width, QPainter* draw) {
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    int lines = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(std::max(1, width));
        line.setPosition(QPointF(0, lines * line_height + (line_height - line.height()) / 2));
        ++lines;
    }
    layout.endLayout();
    if (draw)
        layout.draw(draw, QPointF(0, 0));
    // At least one, so a block never reports a height of zero.
    return std::max(1, lines);
}

}  // namespace

TextBlock::TextBlock(const QString& text, ui::kit::TypeScale style, std::string color_key, QWidget* parent)
    : QWidget(parent), text_(text), style_(style), color_key_(std::move(color_key)) {
    setFont(style_.font());
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

int TextBlock::line_count(int width) const {
    return lay_out(text_, font(), style_.line_height, width, nullptr);
}

int TextBlock::heightForWidth(int width) const {
    return line_count(width) * style_.line_height;
}

QSize TextBlock::sizeHint() const {
    const double one_line = QFontMetricsF(font()).horizontalAdvance(text_);
    // Rounded up with a pixel to spare, 80.3 giving 82, so text at its hinted width does not wrap
    // for a fraction.
    return {static_cast<int>(std::ceil(one_line)) + 1, style_.line_height};
}

QSize TextBlock::minimumSizeHint() const {
    return {0, style_.line_height};
}

void TextBlock::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setPen(ui::kit::current_theme().color(color_key_));
    lay_out(text_, font(), style_.line_height, width(), &painter);
}

}  // namespace shell::ai::approval
