/*
 * Ties on/off controls to preferences: a table pairs element ids with a setter and a getter, and
 * the switch built here uses such a setter to turn a flip into a changed record for the holder.
 */
#include "shell/controls/preference_controls.h"

namespace shell::controls {

// The order counts: "advanced" is also looked up by its index, 3.
const std::array<PreferenceSwitchRow, 4> kEditingSwitches = {{
    {"snap", [](prefs::Preferences& p, bool on) { p.snap = on; }, [](const prefs::Preferences& p) { return p.snap; }},
    {"linked", [](prefs::Preferences& p, bool on) { p.linked = on; },
     [](const prefs::Preferences& p) { return p.linked; }},
    {"backup", [](prefs::Preferences& p, bool on) { p.backup_on_save = on; },
     [](const prefs::Preferences& p) { return p.backup_on_save; }},
    {"advanced", [](prefs::Preferences& p, bool on) { p.advanced = on; },
     [](const prefs::Preferences& p) { return p.advanced; }},
}};

ui::kit::Switch* preference_switch(std::string_view id, bool on, PreferenceSetter setter,
                                   prefs::PreferencesHolder& holder, prefs::PreferenceEffects& effects,
                                   QWidget* parent) {
    auto* control = new ui::kit::Switch(id, parent);
    // The record is read at the flip, not when the switch is built, so changes made elsewhere in
    // between are kept. holder and effects are held by reference and must outlive the switch.
    control->set({.on = on, .disabled = false, .on_change = [setter, &holder, &effects](bool state) {
                      prefs::Preferences next = holder.current();
                      setter(next, state);
                      holder.replace(next, effects);
                  }});
    return control;
}

}  // namespace shell::controls
