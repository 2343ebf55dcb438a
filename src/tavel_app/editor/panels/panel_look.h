#pragma once

#include <QWidget>

#include <functional>
#include <optional>
#include <string>

#include "tavel_app/editor/panels/drag_label.h"
#include "tavel_app/editor/timeline/paint_list.h"
#include "ui/components/tooltip/tip.h"
#include "ui/kit/layouts.h"

class QHBoxLayout;
class QLayout;
class QVBoxLayout;

namespace ui::kit {
class LineInput;
}

// The small views the side panels share: palette colours, list rows and the panel's text sizes.
namespace tavel_app::editor::panels {

using Colour = timeline::Colour;

// A palette role in the theme now showing.
QColor role(Colour c);
using ui::kit::clear_layout;
// The text colour of a widget's labels.
void set_text_colour(QWidget* widget, Colour c);

// The search field of a panel page, with the magnifier in front; what the user types goes to
// on_edit (the view's search text, which every page shares).
ui::kit::LineInput* search_field(const char* name, std::function<void(std::string)> on_edit, QWidget* parent);
// Shows the view's search text in the field unless it shows it already (keeping the cursor).
void show_search_text(ui::kit::LineInput* field, const std::string& text);
// Adds to a page's column the box whose children the page rebuilds, and answers its layout.
QVBoxLayout* add_content_box(QVBoxLayout* column, QWidget* page);
// A row without margins on the holder, its items `spacing` apart.
QHBoxLayout* bare_row(QWidget* holder, int spacing);

// A clickable row of a panel list: rounded, the highlight colour while hovered, the accent tint
// while current. Its children go in `row()`.
class ListRow : public QWidget {
  public:
    ListRow(std::string id, int height, std::function<void()> click, QWidget* parent = nullptr);
    QHBoxLayout* row() const { return row_; }
    void set_current(bool current);
    bool current() const { return current_; }
    void set_tip(ui::components::tooltip::TipContent tip);
    // Lets the row be dragged out under the label, carrying what data makes; a click still clicks.
    void set_drag(std::function<QMimeData*()> data, std::string label);

  protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    bool event(QEvent* e) override;

  private:
    std::function<void()> click_;
    std::function<QMimeData*()> drag_data_;
    std::string drag_label_;
    PanelPress press_;
    QHBoxLayout* row_ = nullptr;
    bool current_ = false;
};

}  // namespace tavel_app::editor::panels
