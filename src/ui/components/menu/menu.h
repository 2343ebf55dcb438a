#pragma once

#include <QWidget>

#include <functional>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "ui/kit/icons.h"

namespace ui::kit {
class Popover;
}

namespace ui::components::menu {

struct Separator {};

struct MenuItem {
    std::string id;
    std::string label;
    std::optional<std::string> hint{};  // shown at the row's end, such as a key binding
    std::function<void()> on_select{};
    std::optional<kit::Icon> icon{};
    bool danger = false;
    bool disabled = false;
};

using MenuEntry = std::variant<Separator, MenuItem>;

// The program's list menu: rows and separators, 200 to 360 px wide. It draws rows and reports a
// choice; opening and closing the popup around it is the caller's.
class Menu : public QWidget {
public:
    explicit Menu(QWidget* parent = nullptr);
    void set(std::vector<MenuEntry> entries);
    QSize sizeHint() const override;

private:
    std::vector<MenuEntry> entries_;
};

// Lets any built widget anchor a popover. The popover's open state is kept, as the anchor contract
// asks, and never drawn.
struct Trigger {
    QWidget* element = nullptr;
    bool selected = false;

    explicit Trigger(QWidget* element) : element(element) {}
    Trigger& selected_by(bool open) {
        selected = selected || open;
        return *this;
    }
    // Opens the popover from the element's click and follows its open state.
    void attach(kit::Popover& popover);
};

}  // namespace ui::components::menu
