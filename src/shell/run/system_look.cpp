/*
 * Reads the desktop's colour scheme and animation setting from the settings portal on the session
 * bus. DesktopLook asks on demand with a blocking call, and ColorSchemeWatcher receives later
 * changes as a signal; both read a scheme value of 1 as dark. theme_dark_for then combines the
 * desktop's answer with the user's own preference.
 */
#include "shell/run/system_look.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QGuiApplication>
#include <QPalette>
#include <QStyleHints>

namespace shell::run {
namespace {

// None covers a missing bus, an error reply, a timeout and an empty reply alike, so callers need
// just one fallback.
std::optional<QVariant> read_portal_setting(const QString& name_space, const QString& key) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return std::nullopt;
    QDBusMessage call = QDBusMessage::createMethodCall("org.freedesktop.portal.Desktop", "/org/freedesktop/portal/desktop",
                                                       "org.freedesktop.portal.Settings", "Read");
    call << name_space << key;
    // Blocks the calling thread for up to 500 ms; a timeout comes back as an error message and
    // ends in none.
    QDBusMessage reply = bus.call(call, QDBus::Block, 500);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return std::nullopt;
    // The value arrives wrapped once or twice in a variant, depending on the portal's version.
    QVariant value = reply.arguments().first();
    // A doubly wrapped number takes two passes, a singly wrapped one takes one, and a bare value
    // none.
    for (int i = 0; i < 2 && value.canConvert<QDBusVariant>(); ++i)
        value = value.value<QDBusVariant>().variant();
    return value;
}

class DesktopLook : public SystemLook {
public:
    std::optional<bool> prefers_dark() override {
        // Any number from the portal settles the question, so 0 and 2 return false without a look
        // at the palette. The palette decides when the portal gave nothing or something that is
        // not a number.
        if (auto scheme = read_portal_setting("org.freedesktop.appearance", "color-scheme"))
            if (scheme->canConvert<uint>())
                return scheme->toUInt() == 1;
        const QColor window = QGuiApplication::palette().color(QPalette::Window);
        // A window colour of #202020 has a lightness of about 0.13 and counts as dark; #f0f0f0 has
        // about 0.94 and counts as light.
        return window.lightnessF() < 0.5;
    }
    std::optional<bool> animations_enabled() override {
        if (auto on = read_portal_setting("org.gnome.desktop.interface", "enable-animations"))
            if (on->canConvert<bool>())
                return on->toBool();
        return std::nullopt;
    }
};

}  // namespace

std::unique_ptr<SystemLook> desktop_look() { return std::make_unique<DesktopLook>(); }

bool theme_dark_for(std::uint8_t appearance, std::optional<bool> desktop_dark) {
    if (appearance == 1)
        return false;
    if (appearance == 2)
        return true;
    // Reached for 0 and for any value other than 1 or 2. Without an answer from the desktop the
    // theme is light.
    return desktop_dark.value_or(false);
}

ColorSchemeWatcher::ColorSchemeWatcher(std::function<void(bool)> changed, QObject* parent)
    : QObject(parent), changed_(std::move(changed)) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    // The string-based SLOT is matched by signature at run time, so the types listed must agree
    // with the declaration of setting_changed. A failed connection leaves watching_ false.
    if (bus.isConnected())
        watching_ = bus.connect("org.freedesktop.portal.Desktop", "/org/freedesktop/portal/desktop",
                                "org.freedesktop.portal.Settings", "SettingChanged", this,
                                SLOT(setting_changed(QString, QString, QDBusVariant)));
}

void ColorSchemeWatcher::setting_changed(const QString& name_space, const QString& key, const QDBusVariant& value) {
    // The signal reports changes of other settings too, so both the namespace and the key have to
    // match.
    if (name_space != "org.freedesktop.appearance" || key != "color-scheme")
        return;
    QVariant scheme = value.variant();
    // Takes off one more wrapping if there is one, so that the number inside can be read.
    if (scheme.canConvert<QDBusVariant>())
        scheme = scheme.value<QDBusVariant>().variant();
    // 1 prefers dark; 0 (no preference) and 2 (prefers light) are light.
    if (changed_ && scheme.canConvert<uint>())
        changed_(scheme.toUInt() == 1);
}

}  // namespace shell::run
