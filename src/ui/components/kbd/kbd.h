#pragma once

#include <QWidget>

#include <optional>
#include <string>

#include "ui/palette/palette.h"

class QPainter;

namespace ui::components::kbd {

// A key-cap chip with a shortcut's shown text ("Ctrl+K").
struct Kbd {
    std::string text;
    std::optional<palette::Hsla> color{};  // a tint; none: the palette's own
};

QSizeF kbd_size(const Kbd& kbd);
QColor kbd_background(const Kbd& kbd);
QColor kbd_text_color(const Kbd& kbd);
void paint_kbd(QPainter& painter, const QPointF& top_left, const Kbd& kbd);

class KbdChip : public QWidget {
public:
    explicit KbdChip(Kbd kbd, QWidget* parent = nullptr);
    void set(Kbd kbd);
    QSize sizeHint() const override { return kbd_size(kbd_).toSize(); }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    Kbd kbd_;
};

}  // namespace ui::components::kbd
