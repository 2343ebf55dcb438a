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

// What the switch and the checkbox share: a click, or Enter or Space while it has the focus, hands
// its owner the other state, while the owner takes changes.
class Toggle : public QWidget {
protected:
    Toggle(std::string_view id, QWidget* parent);
    virtual bool takes_changes() const = 0;
    virtual void flip() = 0;
    bool event(QEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
};

// An on/off switch that shows what its owner last handed it; a flip goes to on_change.
struct SwitchRecord {
    bool on = false;
    bool disabled = false;
    std::function<void(bool)> on_change;
};

class Switch : public Toggle {
public:
    Switch(std::string_view id, QWidget* parent = nullptr);
    void set(SwitchRecord record);
    const SwitchRecord& record() const { return record_; }
    QSize sizeHint() const override { return {32, 18}; }

protected:
    void paintEvent(QPaintEvent*) override;
    bool takes_changes() const override;
    void flip() override;

private:
    SwitchRecord record_;
    std::optional<bool> settled_;  // the state last drawn at rest
};

// A box with a check and its label; a flip goes to on_change.
struct CheckboxRecord {
    std::string label;
    bool checked = false;
    std::function<void(bool)> on_change;
};

class Checkbox : public Toggle {
public:
    Checkbox(std::string_view id, QWidget* parent = nullptr);
    void set(CheckboxRecord record);
    const CheckboxRecord& record() const { return record_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;
    bool takes_changes() const override;
    void flip() override;

private:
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
