#pragma once

#include <QPointer>
#include <QWidget>

#include <vector>

#include "ui/components/overflow/overflow_row.h"

namespace ui::components::tour {
class Tour;
}
namespace ui::logo {
class BrandLogo;
}

namespace ui::chrome {

class CaptionButtons;
class MenuStrip;

struct TitleBarRecord {
    std::vector<QWidget*> leading;
    std::vector<components::overflow::OverflowItem> trailing{};
    QWidget* center = nullptr;
    bool show_menu = false;
    bool compact_menu = false;
    bool transparent = false;
    bool fixed_center = false;
};

inline constexpr int kTitleBarHeight = 40;
// The caption buttons and the drag area's right padding.
inline constexpr int kTrailingInset = 144;

// The top strip of a frameless window. Pressing its empty parts moves the window, a double-click
// there maximises or restores; the logo, the menus and the items take their own presses.
class TitleBar : public QWidget {
public:
    explicit TitleBar(QWidget* parent = nullptr);
    void set(TitleBarRecord record);
    const TitleBarRecord& record() const { return record_; }

    // Whether a press at this point (title bar coordinates) moves the window.
    bool is_drag_point(QPoint point) const;

    QWidget* drag_area() const { return drag_; }
    QWidget* leading_group() const { return leading_; }
    QWidget* center_slot() const { return center_slot_; }
    components::overflow::OverflowRow* trailing() const { return trailing_; }
    CaptionButtons* caption_buttons() const { return captions_; }
    logo::BrandLogo* logo() const { return logo_; }
    MenuStrip* menu_strip() const { return menu_; }

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent*) override { dragging_ = false; }
    void mouseDoubleClickEvent(QMouseEvent* e) override;

private:
    TitleBarRecord record_;
    QWidget* drag_ = nullptr;
    QWidget* leading_ = nullptr;
    QWidget* center_slot_ = nullptr;
    logo::BrandLogo* logo_ = nullptr;
    MenuStrip* menu_ = nullptr;
    components::overflow::OverflowRow* trailing_ = nullptr;
    CaptionButtons* captions_ = nullptr;
    bool dragging_ = false;
    QPoint drag_offset_;
};

// Takes the system frame away and lets the window's thin edge resize it.
void make_frameless(QWidget* window);

// The layers over the main window's root: the toast and, given the window's tour, its coach marks.
void attach_overlays(QWidget* window, components::tour::Tour* tour = nullptr);

}  // namespace ui::chrome
