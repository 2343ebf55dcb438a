/*
 * Holds the application's flags in one object and spreads their changes. Each setter stores the
 * value before it signals, so a listener reads the new one, and returns early on an equal value,
 * so a listener that sets it again causes no loop. Advanced mode and reduced motion then redraw
 * the windows; appearance only signals.
 */
#include "ui/kit/flags.h"

#include <QApplication>
#include <QWidget>

namespace ui::kit {

AppFlags& AppFlags::instance() {
    static AppFlags* flags = new AppFlags;  // lives with the process, like the application
    return *flags;
}

void AppFlags::set_advanced(bool on) {
    if (advanced_ == on)
        return;
    advanced_ = on;
    emit advanced_changed(on);
    redraw_all_windows();
}

void AppFlags::set_reduced_motion(bool on) {
    if (reduced_motion_ == on)
        return;
    reduced_motion_ = on;
    emit reduced_motion_changed(on);
    redraw_all_windows();
}

void AppFlags::set_appearance(std::uint8_t appearance) {
    if (appearance_ == appearance)
        return;
    appearance_ = appearance;
    emit appearance_changed(appearance);
}

void redraw_all_windows() {
    for (QWidget* w : QApplication::topLevelWidgets())
        w->update();
}

}  // namespace ui::kit
