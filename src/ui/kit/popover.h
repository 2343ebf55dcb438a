#pragma once

#include <QPainter>
#include <QWidget>

#include <functional>
#include <string_view>

namespace ui::kit {

// The floating panels' two shadows (dark: black 0.5 down 6 blur 20 and a white 0.08 outline;
// light: black 0.1 down 4 blur 16 and a black 0.06 outline) under a panel of corner radius 8.
// The caller leaves kPanelShade px around the panel for them.
inline constexpr int kPanelShade = 12;
void paint_panel_shadow(QPainter& painter, const QRectF& panel, bool dark, qreal radius = 8);

// The raised cards' two shadows (dark: black 0.6 down 20 blur 60 and a white 0.08 outline; light:
// black 0.18 down 16 blur 48 and a black 0.06 outline) under a card of corner radius 12, faded by
// `opacity` while the card fades in.
void paint_card_shadow(QPainter& painter, const QRectF& card, bool dark, float opacity = 1);

// Whether a window's see-through pixels show what lies below it. Not on X11, where without a
// compositor they come out black.
bool see_through_windows();

// Without a compositor an X11 window's see-through pixels come out black: there a window that
// draws a rounded panel with room for its shadow is cut to the panel and goes without the shadow
// rather than stand in a black square. Elsewhere it does nothing.
void cut_to_panel_on_x11(QWidget* window, const QRectF& panel, qreal radius);

// A panel that opens below its anchor and closes on a click outside it or Escape (the framework's
// popup rules). Its content is built each time it opens; it tells whoever asks when it opens and
// closes.
class Popover : public QWidget {
public:
    Popover(QWidget* anchor, std::string_view id);

    void set_content(std::function<QWidget*(Popover&)> build) { build_ = std::move(build); }
    std::function<void(bool open)> on_open_changed;

    void open();
    void close_popover();
    bool is_open() const { return open_; }
    QWidget* content() const { return content_; }

protected:
    void paintEvent(QPaintEvent*) override;
    void hideEvent(QHideEvent*) override;

private:
    void set_open(bool open);
    QWidget* anchor_;
    QWidget* content_ = nullptr;
    std::function<QWidget*(Popover&)> build_;
    bool open_ = false;
};

}  // namespace ui::kit
