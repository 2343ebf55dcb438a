#pragma once

#include <QAccessible>
#include <QString>

class QWidget;

namespace ui::kit {

// What assistive tools read of a kit widget: its role, its name and whether it is the chosen one
// (a tab, a segment) or switched on.
void set_accessible(QWidget* widget, QAccessible::Role role, const QString& name);
void set_accessible_selected(QWidget* widget, bool selected);
void set_accessible_checked(QWidget* widget, bool checked);
// A value control (the slider): what it holds now and its bounds, read by assistive tools.
void set_accessible_value(QWidget* widget, double value, double min, double max);

}  // namespace ui::kit
