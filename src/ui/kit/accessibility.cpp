/*
 * Gives a plain widget a role, a name and a state for assistive tools without an accessible class
 * of its own. The setters keep what is to be read as dynamic properties on the widget, and
 * KitAccessible reads state and value back from them at each query, so it holds no second copy
 * that could fall behind. set_accessible comes first: it installs the factory and stores the role
 * without which the factory declines the widget. The other setters then add state and send an
 * event when it changed.
 */
#include "ui/kit/accessibility.h"

#include <QAccessibleWidget>
#include <QVariant>
#include <QWidget>

namespace ui::kit {
namespace {

constexpr const char* kRole = "kitAccessibleRole";
constexpr const char* kSelected = "kitAccessibleSelected";
constexpr const char* kChecked = "kitAccessibleChecked";
constexpr const char* kValue = "kitAccessibleValue";
constexpr const char* kMin = "kitAccessibleMin";
constexpr const char* kMax = "kitAccessibleMax";

class KitAccessible : public QAccessibleWidget, public QAccessibleValueInterface {
public:
    KitAccessible(QWidget* w, QAccessible::Role role) : QAccessibleWidget(w, role) {}

    // The value interface is offered only once set_accessible_value has stored a value, so a tab
    // or a checkbox is not presented as something with a number and bounds.
    void* interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::ValueInterface && widget()->property(kValue).isValid())
            return static_cast<QAccessibleValueInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }
    QVariant currentValue() const override { return widget()->property(kValue); }
    // The value changes only through the control itself, which reports to its owner.
    void setCurrentValue(const QVariant&) override {}
    QVariant maximumValue() const override { return widget()->property(kMax); }
    QVariant minimumValue() const override { return widget()->property(kMin); }
    QVariant minimumStepSize() const override { return 0.0; }

    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        const QVariant selected = widget()->property(kSelected);
        // A missing property and a stored false differ: without the property the widget is not
        // selectable at all, with false it is selectable but not selected. The checked state below
        // works the same way.
        if (selected.isValid()) {
            s.selectable = true;
            s.selected = selected.toBool();
        }
        const QVariant checked = widget()->property(kChecked);
        if (checked.isValid()) {
            s.checkable = true;
            s.checked = checked.toBool();
        }
        return s;
    }
};

// Returning null leaves the object to Qt's other factories, so widgets without a role keep their
// usual interface. The role is read once, when the interface is made.
QAccessibleInterface* factory(const QString&, QObject* object) {
    if (!object || !object->isWidgetType())
        return nullptr;
    const QVariant role = object->property(kRole);
    if (!role.isValid())
        return nullptr;
    return new KitAccessible(static_cast<QWidget*>(object), static_cast<QAccessible::Role>(role.toInt()));
}

// The event names the flags that may have changed, not their new values; a reader asks state() for
// those. Both are marked, so one function serves selection and check.
void notify_state(QWidget* widget) {
    QAccessible::State changed;
    changed.selected = true;
    changed.checked = true;
    QAccessibleStateChangeEvent event(widget, changed);
    QAccessible::updateAccessibility(&event);
}

}  // namespace

void set_accessible(QWidget* widget, QAccessible::Role role, const QString& name) {
    // The static's initializer runs on the first call only, so the factory is installed once
    // however many widgets are set up.
    static const bool installed = [] {
        QAccessible::installFactory(factory);
        return true;
    }();
    (void)installed;
    widget->setProperty(kRole, static_cast<int>(role));
    if (widget->accessibleName() != name)
        widget->setAccessibleName(name);
}

void set_accessible_selected(QWidget* widget, bool selected) {
    // The old value is read before it is overwritten. On the first call it is invalid, so even
    // false is reported: the widget has just become selectable.
    const QVariant old = widget->property(kSelected);
    widget->setProperty(kSelected, selected);
    if (!old.isValid() || old.toBool() != selected)
        notify_state(widget);
}

void set_accessible_checked(QWidget* widget, bool checked) {
    const QVariant old = widget->property(kChecked);
    widget->setProperty(kChecked, checked);
    if (!old.isValid() || old.toBool() != checked)
        notify_state(widget);
}

void set_accessible_value(QWidget* widget, double value, double min, double max) {
    const QVariant old = widget->property(kValue);
    widget->setProperty(kValue, value);
    widget->setProperty(kMin, min);
    widget->setProperty(kMax, max);
    // The bounds are stored before the event goes out, so a reader that answers it at once sees
    // all three numbers together. New bounds with the same value send no event.
    if (!old.isValid() || old.toDouble() != value) {
        QAccessibleValueChangeEvent event(widget, value);
        QAccessible::updateAccessibility(&event);
    }
}

}  // namespace ui::kit
