/*
 * Supplies the theme colours, search field, layouts and clickable row that the side panels build
 * on. Colours are looked up through role() in the theme showing at that moment. A ListRow passes
 * its mouse events to a PanelPress, which decides whether a press becomes a drag or a click, and
 * paints itself from its current flag and the hover state.
 */
#include "tavel_app/editor/panels/panel_look.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

#include "ui/kit/controls.h"
#include "ui/kit/icons.h"
#include "ui/kit/theme.h"
#include "ui/palette/palette.h"

namespace tavel_app::editor::panels {

// The answer belongs to the theme at the time of the call. Code that keeps the colour won't follow
// a switch of theme, which is why set_text_colour passes functions instead.
QColor role(Colour c) {
    const auto& palette = ui::palette::theme_variant_style(ui::kit::current_theme().dark);
    return ui::kit::qcolor(timeline::colour(palette, c));
}

ui::kit::LineInput* search_field(const char* name, std::function<void(std::string)> on_edit, QWidget* parent) {
    auto* field = new ui::kit::LineInput(parent);
    field->setObjectName(name);
    field->addAction(QIcon(ui::kit::icon_pixmap(ui::kit::Icon::Search, 14, role(Colour::muted_text),
                                                parent->devicePixelRatioF())),
                     QLineEdit::LeadingPosition);
    // textEdited fires for the user's typing but not for setText, so show_search_text can fill the
    // field without calling on_edit back. The connection also ends with the parent.
    QObject::connect(field, &QLineEdit::textEdited, parent,
                     [on_edit = std::move(on_edit)](const QString& t) { on_edit(t.toStdString()); });
    return field;
}

void show_search_text(ui::kit::LineInput* field, const std::string& text) {
    const QString search = QString::fromStdString(text);
    if (field->text() != search) field->setText(search);
}

QHBoxLayout* bare_row(QWidget* holder, int spacing) {
    auto* row = new QHBoxLayout(holder);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(spacing);
    return row;
}

QVBoxLayout* add_content_box(QVBoxLayout* column, QWidget* page) {
    auto* content = new QWidget(page);
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    column->addWidget(content);
    return layout;
}

void set_text_colour(QWidget* widget, Colour c) {
    // Read again at each switch of theme: a label built in light stays readable in dark.
    ui::kit::theme_colours(widget, {{QPalette::WindowText, [c] { return role(c); }}, {QPalette::Text, [c] { return role(c); }}});
}

ListRow::ListRow(std::string id, int height, std::function<void()> click, QWidget* parent)
    : QWidget(parent), click_(std::move(click)) {
    setObjectName(QString::fromStdString(id));
    setFixedHeight(height);
    setCursor(Qt::PointingHandCursor);
    // Makes Qt send the HoverEnter and HoverLeave events that event() repaints on.
    setAttribute(Qt::WA_Hover);
    row_ = new QHBoxLayout(this);
    row_->setContentsMargins(8, 0, 8, 0);
    row_->setSpacing(10);
    row_->setAlignment(Qt::AlignVCenter);
}

void ListRow::set_current(bool current) {
    if (current == current_) return;
    current_ = current;
    update();
}

void ListRow::set_tip(ui::components::tooltip::TipContent tip) {
    ui::components::tooltip::install_tip(this, std::move(tip));
}

void ListRow::paintEvent(QPaintEvent*) {
    QColor fill;
    // Current wins over hovered, and a row that is neither paints nothing, leaving its background
    // to show through.
    if (current_) fill = role(Colour::accent_tint);
    else if (underMouse()) fill = role(Colour::highlight);
    else return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(QRectF(rect()), 6, 6);
}

void ListRow::set_drag(std::function<QMimeData*()> data, std::string label) {
    drag_data_ = std::move(data);
    drag_label_ = std::move(label);
}

void ListRow::mousePressEvent(QMouseEvent* e) { press_.press(e); }

void ListRow::mouseMoveEvent(QMouseEvent* e) {
    // The data is made when the drag starts, not at the press, so a plain click never builds any.
    // A row without set_drag ignores the movement.
    if (drag_data_ && press_.drag_starts(e)) start_panel_drag(this, drag_data_(), drag_label_);
}

void ListRow::mouseReleaseEvent(QMouseEvent* e) {
    if (press_.clicked(this, e) && click_) click_();
}

bool ListRow::event(QEvent* e) {
    // Hover isn't stored: paintEvent asks underMouse(), so a repaint is all that a change needs.
    if (e->type() == QEvent::HoverEnter || e->type() == QEvent::HoverLeave) update();
    return QWidget::event(e);
}

}  // namespace tavel_app::editor::panels
