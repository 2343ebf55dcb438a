/*
 * Builds a centred placeholder column for a view with nothing to show. The constructor sets up an
 * empty column; set then stores the record, clears the column and builds the icon tile, title,
 * body and optional button afresh. Texts get their colour when they are built, while the tile
 * looks its colours up on each paint.
 */
#include "ui/components/empty/empty_state.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include "ui/components/button/button.h"
#include "ui/kit/theme.h"
#include "ui/kit/type_scale.h"
#include "ui/palette/palette.h"
#include "ui/kit/layouts.h"

namespace ui::components::empty {
namespace {

using palette::Role;

const palette::BrandPalette& colors() { return palette::theme_variant_style(kit::current_theme().dark); }

class IconTile : public QWidget {
public:
    IconTile(kit::Icon icon, QWidget* parent) : QWidget(parent), icon_(icon) {
        setObjectName("icon");
        setFixedSize(44, 44);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const auto& c = colors();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(kit::qcolor(c[Role::control_edge]), 1));
        p.setBrush(kit::qcolor(c[Role::subtle_fill]));
        // The half-pixel inset puts the 1 px outline on whole pixels: the 44 px tile is stroked
        // along 0.5 to 43.5.
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 11.5, 11.5);
        kit::paint_icon(p, QRectF(rect()), icon_, 20, kit::qcolor(c[Role::muted_text]));
    }

private:
    kit::Icon icon_;
};

QLabel* centred_label(kit::TypeScale style, Role color, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    label->setFont(style.font());
    // Plain text keeps a title or body with angle brackets from being read as rich text.
    label->setTextFormat(Qt::PlainText);
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, kit::qcolor(colors()[color]));
    label->setPalette(pal);
    return label;
}

}  // namespace

EmptyState::EmptyState(QWidget* parent) : QWidget(parent) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 28, 20, 28);
    column->setSpacing(8);
    column->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

void EmptyState::set(EmptyStateRecord record) {
    record_ = std::move(record);
    setObjectName(kit::qt(record_.id));
    auto* column = static_cast<QVBoxLayout*>(layout());
    // The action's own click may set the state anew.
    kit::clear_layout(column);
    // Cleared here because a record without an action builds no button, and action_button() must
    // then give null.
    action_ = nullptr;
    tile_ = new IconTile(record_.icon, this);
    column->addWidget(tile_, 0, Qt::AlignHCenter);
    // The tile stands 12 px above the title.
    column->addSpacing(4);
    title_ = centred_label(kit::TypeScale::title(), Role::text, this);
    title_->setText(kit::qt(record_.title));
    column->addWidget(title_);
    body_ = centred_label(kit::TypeScale::body(), Role::muted_text, this);
    body_->setText(kit::qt(record_.body));
    body_->setMaximumWidth(320);
    // Centred by stretches rather than an alignment, which would give the wrapped text the height
    // of its one-line width.
    auto* centre = new QHBoxLayout;
    centre->addStretch(1);
    // The factor 100 against 1 lets the body grow to its 320 px cap first; the stretches share
    // what is left, so of 660 px each side gets 170.
    centre->addWidget(body_, 100);
    centre->addStretch(1);
    column->addLayout(centre);
    if (record_.action) {
        // Adds to the column's spacing of 8, so the button stands 14 px below the body.
        column->addSpacing(6);
        button::ButtonRecord b;
        b.id = record_.id + "-action";
        b.label = record_.action->label;
        b.kind = button::ButtonKind::Secondary;
        b.size = button::ButtonSize::Small;
        // Copied, so record_ keeps its own callback when b is moved into the button.
        b.on_click = record_.action->on_click;
        auto* button = new button::Button(this);
        button->set(std::move(b));
        action_ = button;
        column->addWidget(button, 0, Qt::AlignHCenter);
    }
}

}  // namespace ui::components::empty
