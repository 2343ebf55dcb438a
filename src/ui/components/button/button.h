#pragma once

#include <QWidget>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "ui/components/tooltip/tip.h"
#include "ui/kit/icons.h"

namespace ui::components::button {

enum class ButtonSize : std::uint8_t { Small = 0, Medium = 1, Large = 2 };
enum class ButtonKind : std::uint8_t { Primary = 0, Secondary = 1, Ghost = 2, Danger = 3 };

struct ButtonRecord {
    std::string id;
    std::string label{};
    std::optional<std::string> shortcut{};  // a binding text ("secondary-k"), shown only in the tooltip
    std::optional<tooltip::TipContent> tooltip{};
    std::function<void()> on_click{};
    std::optional<kit::Icon> icon{};
    bool disabled = false;
    bool full_width = false;
    ButtonSize size = ButtonSize::Medium;
    ButtonKind kind = ButtonKind::Secondary;
};

// The tooltip a button shows: its own, with the shortcut added when it has none.
std::optional<tooltip::TipContent> merged_tooltip(const std::string& label, const std::optional<std::string>& shortcut,
                                                  const std::optional<tooltip::TipContent>& tooltip);

// The look of a chooser: the same button with the up-and-down chevrons for its icon.
ButtonRecord dropdown_button(ButtonRecord record);

// The push button with a text label. A press does not take the focus from where it is; plain
// Enter or Space activates it once it has the focus.
class Button : public QWidget {
public:
    explicit Button(QWidget* parent = nullptr);
    void set(ButtonRecord record);
    const ButtonRecord& record() const { return record_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    // The fill now showing, for the state it is in.
    QColor fill() const;
    QColor text_color() const;
    bool pressed() const { return pressed_; }

protected:
    bool event(QEvent* e) override;
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void enterEvent(QEnterEvent*) override { update(); }
    void leaveEvent(QEvent*) override { update(); }

private:
    bool active() const { return !record_.disabled && record_.on_click != nullptr; }
    ButtonRecord record_;
    bool pressed_ = false;
};

}  // namespace ui::components::button
