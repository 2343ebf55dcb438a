#pragma once

#include <QLineEdit>
#include <QWidget>

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace ui::kit {

// The kit's single-line text input in the theme's colours. It keeps letters, Space and its
// editing keys from every key binding while it has the focus.
class LineInput : public QLineEdit {
public:
    explicit LineInput(QWidget* parent = nullptr);

protected:
    bool event(QEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
};

// An on/off switch that shows what its owner last handed it; a flip goes to on_change.
struct SwitchRecord {
    bool on = false;
    bool disabled = false;
    std::function<void(bool)> on_change;
};

class Switch : public QWidget {
public:
    Switch(std::string_view id, QWidget* parent = nullptr);
    void set(SwitchRecord record);
    const SwitchRecord& record() const { return record_; }
    QSize sizeHint() const override { return {32, 18}; }

protected:
    bool event(QEvent* e) override;
    void paintEvent(QPaintEvent*) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    void flip();
    SwitchRecord record_;
    std::optional<bool> settled_;  // the state last drawn at rest
};

// A box with a check and its label; Space or a click toggles it, the change goes to on_change.
struct CheckboxRecord {
    std::string label;
    bool checked = false;
    std::function<void(bool)> on_change;
};

class Checkbox : public QWidget {
public:
    Checkbox(std::string_view id, QWidget* parent = nullptr);
    void set(CheckboxRecord record);
    const CheckboxRecord& record() const { return record_; }
    QSize sizeHint() const override;

protected:
    bool event(QEvent* e) override;
    void paintEvent(QPaintEvent*) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    void toggle();
    CheckboxRecord record_;
};

// Plain Enter or Space, no modifier held: the keys a control activates on.
bool is_activation_key(const QKeyEvent* key);
// For a control's event(): claims a ShortcutOverride of an activation key, so the focused control
// gets the key ahead of any binding. True when claimed.
bool claim_activation_key(QEvent* e);
// For a control's keyPressEvent(): an activation key runs `activate`; any other key goes on to the
// parent.
void activate_on_key(QKeyEvent* e, const std::function<void()>& activate);

}  // namespace ui::kit
