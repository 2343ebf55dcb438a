#pragma once

#include <QObject>

#include <cstdint>

namespace ui::kit {

// The application-wide flags every view reads when it paints: advanced mode, reduced motion and
// the appearance byte (0 system, 1 light, 2 dark). A setter signals only a real change.
class AppFlags : public QObject {
    Q_OBJECT
public:
    static AppFlags& instance();

    bool advanced() const { return advanced_; }
    bool reduced_motion() const { return reduced_motion_; }
    std::uint8_t appearance() const { return appearance_; }

    void set_advanced(bool on);
    void set_reduced_motion(bool on);
    void set_appearance(std::uint8_t appearance);

signals:
    void advanced_changed(bool on);
    void reduced_motion_changed(bool on);
    void appearance_changed(std::uint8_t appearance);
    // The theme shown changed (light to dark or back, or its colours): after the application's
    // palette did, before the windows are drawn again.
    void theme_changed();

private:
    AppFlags() = default;
    bool advanced_ = false;
    bool reduced_motion_ = false;
    std::uint8_t appearance_ = 0;
};

// Redraws every window (after a change of language, theme or mode).
void redraw_all_windows();

}  // namespace ui::kit
