#pragma once

#include <QColor>
#include <QWidget>

#include <functional>
#include <string>

#include "shell/prefs/preferences.h"
#include "ui/kit/icons.h"

namespace shell::home {

struct WelcomeSheetProps {
    std::string app_name;
    std::string craft;
    ui::kit::Icon icon = ui::kit::Icon::Film;
    QColor accent;
    bool advanced = false;
    prefs::Preferences preferences;
    std::function<void(bool)> on_choose_mode;
    std::function<void(bool)> on_finish;
    // A language or appearance picked: the whole record, applied at once.
    std::function<void(prefs::Preferences)> on_change;
};

// The value of each language choice in menu order: same as the system, then the seven languages.
inline constexpr std::uint8_t kSameAsSystem = 255;

// The first-start sheet over the start screen: how to start (simple or advanced), the language
// and the appearance. Takes every pointer event; Escape skips.
class WelcomeSheet : public QWidget {
  public:
    explicit WelcomeSheet(QWidget* parent);
    void set(WelcomeSheetProps props);

  protected:
    void paintEvent(QPaintEvent*) override;
    void keyPressEvent(QKeyEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;

  private:
    void rebuild();
    WelcomeSheetProps props_;
    QWidget* panel_ = nullptr;
    std::string key_;
};

}  // namespace shell::home
