#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "common/subscription.h"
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

// The application-wide preferences value: one shared, immutable record of the shell's and the
// editor's settings, replaced as a whole.
class PreferencesHolder {
public:
    using Observer = std::function<void(const Preferences&)>;
    using SaveFn = std::function<void(const Preferences&)>;
    // Runs a call once the current round of UI updates has ended.
    using DeferFn = std::function<void(std::function<void()>)>;

    using Subscription = common::Subscription;

    // Without `defer`, observers run at once when a change is stored.
    explicit PreferencesHolder(SaveFn save, DeferFn defer = {});

    // Installs the loaded record without saving it (start-up).
    void install(Preferences prefs);
    bool installed() const { return current_ != nullptr; }
    // A copy of the record; the default one before anything was installed.
    Preferences current() const;
    std::shared_ptr<const Preferences> shared() const { return current_; }

    // The shell's part of the record, and the record with a new shell part (the editor's kept).
    ShellPreferences get() const { return shell_view(current()); }
    Preferences with(const ShellPreferences& shell) const { return with_shell_view(current(), shell); }

    // The callback runs with the stored record after each change that stored something, once
    // the round of updates that made it has ended, for as long as the handle is kept.
    [[nodiscard]] Subscription observe(Observer observer);

    // The one way to change a setting: nothing when equal to the installed record; else sets
    // the language, starts one save, installs it, schedules the observers, applies a changed
    // appearance, advanced mode and reduced motion, and redraws every window.
    void replace(Preferences next, PreferenceEffects& effects);

private:
    SaveFn save_;
    DeferFn defer_;
    std::shared_ptr<const Preferences> current_;
    std::vector<std::weak_ptr<Observer>> observers_;
};

// The observer of the preferences: `observe` under the name views look for.
[[nodiscard]] inline PreferencesHolder::Subscription observe_preferences(PreferencesHolder& holder,
                                                                         PreferencesHolder::Observer observer) {
    return holder.observe(std::move(observer));
}

// Stores one changed shell setting through the one change path.
template <class T, class V>
void set_shell_preference(T ShellPreferences::*field, V&& value, PreferencesHolder& holder, PreferenceEffects& effects) {
    ShellPreferences shell = holder.get();
    shell.*field = std::forward<V>(value);
    holder.replace(holder.with(shell), effects);
}

// The setters, one per shell setting. set_advanced_mode serves the main window's mode switch and
// the settings page alike.
inline void set_advanced_mode(bool advanced, PreferencesHolder& holder, PreferenceEffects& effects) {
    set_shell_preference(&ShellPreferences::advanced, advanced, holder, effects);
}
inline void set_appearance(Appearance appearance, PreferencesHolder& holder, PreferenceEffects& effects) {
    set_shell_preference(&ShellPreferences::appearance, appearance, holder, effects);
}
// None follows the operating system.
inline void set_language(std::optional<std::uint8_t> language, PreferencesHolder& holder, PreferenceEffects& effects) {
    set_shell_preference(&ShellPreferences::language, language, holder, effects);
}
inline void set_on_launch(OnLaunch on_launch, PreferencesHolder& holder, PreferenceEffects& effects) {
    set_shell_preference(&ShellPreferences::on_launch, on_launch, holder, effects);
}
// 0 keeps no recent documents.
inline void set_recent_limit(std::uint64_t limit, PreferencesHolder& holder, PreferenceEffects& effects) {
    set_shell_preference(&ShellPreferences::recent_limit, limit, holder, effects);
}
inline void set_check_updates(bool check, PreferencesHolder& holder, PreferenceEffects& effects) {
    set_shell_preference(&ShellPreferences::check_updates, check, holder, effects);
}
inline void set_show_guides(bool show, PreferencesHolder& holder, PreferenceEffects& effects) {
    set_shell_preference(&ShellPreferences::show_guides, show, holder, effects);
}
inline void set_reduce_motion(bool reduce, PreferencesHolder& holder, PreferenceEffects& effects) {
    set_shell_preference(&ShellPreferences::reduce_motion, reduce, holder, effects);
}
inline void set_welcomed(bool welcomed, PreferencesHolder& holder, PreferenceEffects& effects) {
    set_shell_preference(&ShellPreferences::welcomed, welcomed, holder, effects);
}

}  // namespace shell::prefs
