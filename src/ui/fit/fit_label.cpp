/*
 * Paints a single line of text, shortened with an ellipsis when the widget is too narrow and then
 * offered whole in a tip. Both set() and a resize go through measure(), which decides the two
 * flags that shown_text() and paintEvent() rely on.
 */
#include "ui/fit/fit_label.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

#include "ui/components/tooltip/tip.h"
#include "ui/kit/theme.h"
#include "ui/palette/palette.h"

namespace ui::fit {

FitLabel::FitLabel(std::uint32_t, std::string_view id, QWidget* parent) : QWidget(parent) {
    setObjectName(kit::qt(id));
    setMinimumWidth(20);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void FitLabel::set(FitLabelRecord record) {
    // Compared before record_ is overwritten. A new colour or alignment only repaints and leaves
    // the parent's layout alone.
    const bool relayout = record.text != record_.text || record.style.size != record_.style.size ||
                          record.style.weight != record_.style.weight;
    record_ = std::move(record);
    setFixedHeight(record_.style.line_height);
    if (relayout)
        updateGeometry();
    measure();
    update();
}

QSize FitLabel::sizeHint() const {
    const QFontMetricsF metrics(record_.style.font());
    // Rounded up, so the hinted width is never less than the text.
    return {static_cast<int>(std::ceil(metrics.horizontalAdvance(kit::qt(record_.text)))), record_.style.line_height};
}

void FitLabel::resizeEvent(QResizeEvent*) { measure(); }

void FitLabel::measure() {
    // Half a pixel is forgiven: text 100.4 wide fits in 100. With hide_below 40, text 80 wide in a
    // width of 30 is hidden and gets no tip.
    const double w = width();
    const double t = QFontMetricsF(record_.style.font()).horizontalAdvance(kit::qt(record_.text));
    // Written as "not fitting" so that a NaN width never counts as fitting.
    const bool overflowing = !(w + 0.5 >= t);
    const bool hidden = overflowing && record_.hide_below && w < *record_.hide_below;
    overflowing_ = overflowing;
    hidden_ = hidden;
    components::tooltip::install_tip(
        this, overflowing && !hidden ? std::optional(components::tooltip::TipContent{record_.text}) : std::nullopt);
    update();
}

QString FitLabel::shown_text() const {
    if (hidden_)
        return {};
    const QString text = kit::qt(record_.text);
    return overflowing_ ? QFontMetricsF(record_.style.font()).elidedText(text, Qt::ElideRight, width()) : text;
}

void FitLabel::paintEvent(QPaintEvent*) {
    if (hidden_)
        return;
    QPainter p(this);
    p.setFont(record_.style.font());
    p.setPen(record_.color.value_or(kit::qcolor(palette::theme_variant_style(kit::current_theme().dark)[palette::Role::text])));
    p.drawText(rect(), static_cast<int>(record_.alignment), shown_text());
}

}  // namespace ui::fit
