#include "shell/prefs/holder.h"

#include <algorithm>

namespace shell::prefs {

PreferencesHolder::PreferencesHolder(SaveFn save) : save_(std::move(save)) {}

void PreferencesHolder::install(Preferences prefs) { current_ = std::make_shared<const Preferences>(std::move(prefs)); }

Preferences PreferencesHolder::current() const { return current_ ? *current_ : Preferences{}; }

void PreferencesHolder::replace(Preferences next, PreferenceEffects& effects) {
    const Preferences old = current();
    if (next == old)
        return;
    const ShellPreferences before = shell_view(old);
    const ShellPreferences after = shell_view(next);
    if (!after.language && before.language)
        effects.set_language(effects.system_language());
    else if (after.language && after.language != before.language)
        effects.set_language(std::min<std::uint8_t>(*after.language, 6));
    save_(next);
    auto installed = std::make_shared<const Preferences>(std::move(next));
    for (const auto& observer : observers_)
        observer(*installed);
    current_ = installed;
    if (after.appearance != before.appearance)
        effects.apply_appearance(after.appearance);
    if (after.advanced != before.advanced)
        effects.set_advanced(after.advanced);
    if (after.reduce_motion != before.reduce_motion)
        effects.recompute_reduced_motion(after.reduce_motion);
    effects.redraw_all();
}

void PreferencesHolder::set_advanced(bool advanced, PreferenceEffects& effects) {
    ShellPreferences view = shell_view(current());
    view.advanced = advanced;
    replace(with_shell_view(current(), view), effects);
}

}  // namespace shell::prefs
