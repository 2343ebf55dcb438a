#pragma once

#include <QObject>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

class QDBusVariant;

namespace shell::run {

// What the desktop says about how the program should look; tests fill it.
class SystemLook {
public:
    virtual ~SystemLook() = default;
    // True for a dark colour scheme; none when the desktop does not say.
    virtual std::optional<bool> prefers_dark() = 0;
    // False when the user turned interface animations off; none when unknown.
    virtual std::optional<bool> animations_enabled() = 0;
};

// The desktop portal over D-Bus (500 ms at most per question), else the platform palette's
// lightness for the colour scheme.
std::unique_ptr<SystemLook> desktop_look();

// Whether the theme is dark for the appearance preference (0 system, 1 light, 2 dark) and what the
// desktop says: system follows the desktop, light and dark stay.
bool theme_dark_for(std::uint8_t appearance, std::optional<bool> desktop_dark);

// Hears the desktop portal's colour scheme change while the program runs: `changed` gets true for
// a dark scheme. Watching is false without a session bus.
class ColorSchemeWatcher : public QObject {
    Q_OBJECT
public:
    explicit ColorSchemeWatcher(std::function<void(bool dark)> changed, QObject* parent = nullptr);
    bool watching() const { return watching_; }

public slots:
    // The portal's SettingChanged: only "color-scheme" of "org.freedesktop.appearance" counts.
    void setting_changed(const QString& name_space, const QString& key, const QDBusVariant& value);

private:
    std::function<void(bool)> changed_;
    bool watching_ = false;
};

}  // namespace shell::run
