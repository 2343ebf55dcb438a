/*
 * Draws a list of choices for a popup and ties a popover to the widget that opens it. Menu::set
 * turns entries into rows and separators of fixed height, and sizeHint adds up those heights and
 * takes the widest row, held between the width bounds. A row paints itself, tracks a press and
 * calls its item's callback on release. Separately, Trigger::attach listens for clicks on an
 * element and mirrors the popover's open state.
 */
#include "ui/components/menu/menu.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

#include <cmath>

#include "ui/kit/accessibility.h"
#include "ui/kit/popover.h"
#include "ui/kit/theme.h"
#include "ui/kit/type_scale.h"
#include "ui/palette/palette.h"
#include "ui/kit/layouts.h"

namespace ui::components::menu {
namespace {

using palette::Role;

constexpr int kMinWidth = 200, kMaxWidth = 360;
const kit::TypeScale kText = kit::TypeScale::body();

const palette::BrandPalette& colors() { return palette::theme_variant_style(kit::current_theme().dark); }
QColor color(Role r) { return kit::qcolor(colors()[r]); }

class SeparatorRow : public QWidget {
public:
    explicit SeparatorRow(QWidget* parent) : QWidget(parent) { setFixedHeight(9); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        // One pixel at y 4 leaves 4 px clear above and below in the 9 px row.
        p.fillRect(QRect(0, 4, width(), 1), color(Role::border));
    }
};

class Row : public QWidget {
public:
    Row(MenuItem item, QWidget* parent) : QWidget(parent), item_(std::move(item)) {
        setObjectName(kit::qt(item_.id));
        setFixedHeight(32);
        setCursor(item_.disabled ? Qt::ArrowCursor : Qt::PointingHandCursor);
        kit::set_accessible(this, QAccessible::MenuItem, kit::qt(item_.label));
        auto* label = new QWidget(this);  // names the label's place for tests and tools
        label->setObjectName("label");
        // The row paints the text itself; this child lies on top of it and must let mouse events
        // through.
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
        label_ = label;
    }

    int natural_width() const {
        const QFontMetricsF fm(kText.font());
        // The 16 is 8 px at each end. The sums match label_box, so a row of this width shows its
        // label in full: a label of 40, an icon and a hint of 50 make 16 + 40 + 26 + 60 = 142.
        double w = 16 + std::ceil(fm.horizontalAdvance(kit::qt(item_.label)));
        if (item_.icon)
            w += 16 + 10;
        if (item_.hint)
            w += 10 + std::ceil(fm.horizontalAdvance(kit::qt(*item_.hint)));
        return static_cast<int>(w);
    }

protected:
    void resizeEvent(QResizeEvent*) override { label_->setGeometry(label_box().toAlignedRect()); }
    void enterEvent(QEnterEvent*) override { update(); }
    void leaveEvent(QEvent*) override {
        held_ = false;
        update();
    }
    void mousePressEvent(QMouseEvent* e) override {
        if (e->button() == Qt::LeftButton && !item_.disabled) {
            held_ = true;
            update();
        }
    }
    void mouseReleaseEvent(QMouseEvent* e) override {
        if (e->button() != Qt::LeftButton || !held_)
            return;
        held_ = false;
        update();
        // The callback comes last because it may rebuild the menu and with it this row. A release
        // outside the row ends the press without a choice.
        if (!item_.disabled && item_.on_select && rect().contains(e->position().toPoint()))
            item_.on_select();
    }
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The opacity applies to everything drawn after it, and a disabled row gets no hover or
        // press fill.
        if (item_.disabled)
            p.setOpacity(0.4);
        else if (held_ || underMouse()) {
            p.setPen(Qt::NoPen);
            p.setBrush(color(held_ ? Role::pressed_overlay : Role::hover_overlay));
            p.drawRoundedRect(QRectF(rect()), 6, 6);
        }
        const QColor ink = color(item_.danger ? Role::danger : Role::text);
        if (item_.icon)
            kit::paint_icon(p, QRectF(8, 0, 16, height()), *item_.icon, 16, item_.danger ? ink : color(Role::muted_text));
        p.setFont(kText.font());
        const QFontMetricsF fm(kText.font());
        const QRectF label = label_box();
        p.setPen(ink);
        p.drawText(label, Qt::AlignVCenter | Qt::AlignLeft, fm.elidedText(kit::qt(item_.label), Qt::ElideRight, label.width()));
        if (item_.hint) {
            p.setPen(color(Role::muted_text));
            p.drawText(QRectF(0, 0, width() - 8, height()), Qt::AlignVCenter | Qt::AlignRight, kit::qt(*item_.hint));
        }
    }

private:
    // The label gives way first: the icon slot and the hint keep their widths.
    QRectF label_box() const {
        const QFontMetricsF fm(kText.font());
        // At width 200 with an icon and a hint of 50, left is 34 and right is 132, so the label
        // has 98 px. When icon and hint leave no room, the width stops at 0.
        double left = 8 + (item_.icon ? 26 : 0);
        double right = width() - 8 - (item_.hint ? 10 + std::ceil(fm.horizontalAdvance(kit::qt(*item_.hint))) : 0);
        return {left, 0, std::max(0.0, right - left), static_cast<double>(height())};
    }

    MenuItem item_;
    QWidget* label_;
    bool held_ = false;
};

}  // namespace

Menu::Menu(QWidget* parent) : QWidget(parent) {
    setObjectName("menu");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    kit::set_accessible(this, QAccessible::PopupMenu, QString());
    setMinimumWidth(kMinWidth);
    setMaximumWidth(kMaxWidth);
}

void Menu::set(std::vector<MenuEntry> entries) {
    entries_ = std::move(entries);
    // A row's own choice may set the menu anew.
    kit::clear_layout(layout());
    for (const MenuEntry& entry : entries_) {
        if (std::holds_alternative<Separator>(entry))
            layout()->addWidget(new SeparatorRow(this));
        else
            layout()->addWidget(new Row(std::get<MenuItem>(entry), this));
    }
    updateGeometry();
    adjustSize();
}

QSize Menu::sizeHint() const {
    int widest = kMinWidth, height = 0;
    // children() also holds the layout object, which both casts pass over. Two rows with two
    // separators between them give 32 + 9 + 9 + 32 = 82.
    for (QObject* child : children())
        if (auto* row = dynamic_cast<Row*>(child)) {
            widest = std::max(widest, row->natural_width());
            height += 32;
        } else if (dynamic_cast<SeparatorRow*>(child)) {
            height += 9;
        }
    return {std::min(widest, kMaxWidth), height};
}

namespace {
// Toggles the popover on a left release that reaches the element. It is parented to the element
// and goes with it, and it passes the event on, so the element still handles its own click.
class OpenOnClick : public QObject {
public:
    OpenOnClick(QWidget* element, kit::Popover* popover) : QObject(element), popover_(popover) {
        element->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::MouseButtonRelease && static_cast<QMouseEvent*>(e)->button() == Qt::LeftButton) {
            popover_->is_open() ? popover_->close_popover() : popover_->open();
            return false;
        }
        return false;
    }

private:
    kit::Popover* popover_;
};
}  // namespace

void Trigger::attach(kit::Popover& popover) {
    new OpenOnClick(element, &popover);
    // The callback holds this, so the Trigger must stay at one address while the popover can
    // report. It replaces a callback set earlier.
    popover.on_open_changed = [this](bool open) {
        // selected_by can only raise the flag; without the reset, a close would leave it true.
        selected = false;
        selected_by(open);
    };
}

}  // namespace ui::components::menu
