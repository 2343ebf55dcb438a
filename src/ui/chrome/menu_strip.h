#pragma once

#include <QPointer>
#include <QWidget>

#include <vector>

#include "ui/kit/app_menus.h"

class QMenu;

namespace ui::chrome {

// Fills a popup with the items: no leading separator and never two in a row, system menus
// skipped, at most the window's height less 56 px and scrolling past it. A chosen action is
// dispatched from `context` while it lives, else from the window.
void fill_menu(QMenu* menu, const std::vector<kit::AppMenuItem>& items, QWidget* window, QPointer<QWidget> context);

// The application menus in the title bar: one button per menu, or (compact) one menu button whose
// popup holds each menu as a submenu.
class MenuStrip : public QWidget {
public:
    explicit MenuStrip(bool compact, QWidget* parent = nullptr);
    bool compact() const { return compact_; }
    // Takes a fresh copy of the registered menus.
    void refresh();
    // The popup the button at `index` opens (the compact form has one), built as on opening.
    QMenu* build_popup(int index);
    const std::vector<QWidget*>& buttons() const { return buttons_; }

private:
    void open(int index);
    bool compact_;
    std::vector<kit::AppMenu> menus_;
    std::vector<QWidget*> buttons_;
};

}  // namespace ui::chrome
