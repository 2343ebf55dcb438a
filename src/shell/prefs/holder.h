#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "shell/prefs/preferences.h"

namespace shell::prefs {

// What a change of the preferences does outside the record, supplied by the UI side (tests fill
// it): the interface language, the appearance, the advanced-mode flag, reduced motion and redraws.
class PreferenceEffects {
public:
    virtual ~PreferenceEffects() = default;
    virtual std::uint8_t system_language() = 0;
    virtual void set_language(std::uint8_t language) = 0;
    virtual void apply_appearance(Appearance appearance) = 0;
    virtual void set_advanced(bool advanced) = 0;
    virtual void recompute_reduced_motion(bool preference) = 0;
    virtual void redraw_all() = 0;
};

// The application-wide preferences value: a shared, immutable record, replaced as a whole.
class PreferencesHolder {
public:
    using Observer = std::function<void(const Preferences&)>;
    using SaveFn = std::function<void(const Preferences&)>;

    explicit PreferencesHolder(SaveFn save);

    // Installs the loaded record without saving it (start-up).
    void install(Preferences prefs);
    bool installed() const { return current_ != nullptr; }
    // A copy of the record; the default one before anything was installed.
    Preferences current() const;
    std::shared_ptr<const Preferences> shared() const { return current_; }
    void observe(Observer observer) { observers_.push_back(std::move(observer)); }

    // The one way to change a setting: nothing when equal to the installed record; else sets
    // the language, starts one save, notifies the observers, installs it, applies a changed
    // appearance, advanced mode and reduced motion, and redraws every window.
    void replace(Preferences next, PreferenceEffects& effects);
    // Only advanced changed, through the shell's view.
    void set_advanced(bool advanced, PreferenceEffects& effects);

private:
    SaveFn save_;
    std::shared_ptr<const Preferences> current_;
    std::vector<Observer> observers_;
};

}  // namespace shell::prefs
