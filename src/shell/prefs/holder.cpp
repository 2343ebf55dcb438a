/*
 * Holds the current preferences as a shared immutable record and carries out a change to them.
 * replace compares old and new, then saves, installs, notifies and applies effects in that order.
 * Observers belong to their subscription handles; the holder has only weak pointers and clears out
 * dead ones at the next change.
 */
#include "shell/prefs/holder.h"

#include <algorithm>

namespace shell::prefs {

PreferencesHolder::PreferencesHolder(SaveFn save, DeferFn defer) : save_(std::move(save)), defer_(std::move(defer)) {}

void PreferencesHolder::install(Preferences prefs) { current_ = std::make_shared<const Preferences>(std::move(prefs)); }

Preferences PreferencesHolder::current() const { return current_ ? *current_ : Preferences{}; }

PreferencesHolder::Subscription PreferencesHolder::observe(Observer observer) {
    auto held = std::make_shared<Observer>(std::move(observer));
    // The returned handle is the only owner, so dropping it ends the observation.
    observers_.push_back(held);
    return Subscription(std::move(held));
}

void PreferencesHolder::replace(Preferences next, PreferenceEffects& effects) {
    const Preferences old = current();
    if (next == old)
        return;
    const ShellPreferences before = shell_view(old);
    const ShellPreferences after = shell_view(next);
    // A language that was cleared goes back to the system's. A chosen one is capped at index 6 for
    // this call only: 9 is passed on as 6, while the record keeps 9.
    if (!after.language && before.language)
        effects.set_language(effects.system_language());
    else if (after.language && after.language != before.language)
        effects.set_language(std::min<std::uint8_t>(*after.language, 6));
    // Saving has to come before the move below, which empties next.
    save_(next);
    auto installed = std::make_shared<const Preferences>(std::move(next));
    // Installed before any observer runs, so one that asks the holder for the current record gets
    // the new one.
    current_ = installed;
    std::erase_if(observers_, [](const auto& weak) { return weak.expired(); });
    for (const auto& weak : observers_) {
        // A handle dropped before the round ends stops this call too.
        auto call = [weak, installed] {
            if (auto observer = weak.lock())
                (*observer)(*installed);
        };
        if (defer_)
            defer_(std::move(call));
        else
            call();
    }
    if (after.appearance != before.appearance)
        effects.apply_appearance(after.appearance);
    if (after.advanced != before.advanced)
        effects.set_advanced(after.advanced);
    if (after.reduce_motion != before.reduce_motion)
        effects.recompute_reduced_motion(after.reduce_motion);
    effects.redraw_all();
}

}  // namespace shell::prefs
