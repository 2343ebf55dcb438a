#pragma once

#include <array>
#include <functional>
#include <string_view>

#include "shell/prefs/holder.h"
#include "ui/kit/controls.h"

class QWidget;

namespace shell::controls {

// Writes one on/off setting into a copy of the preferences.
using PreferenceSetter = void (*)(prefs::Preferences&, bool);

struct PreferenceSwitchRow {
    std::string_view id;
    PreferenceSetter set;
    bool (*get)(const prefs::Preferences&);
};

// The switches of the editing preferences page: "snap", "linked", "backup" and "advanced".
extern const std::array<PreferenceSwitchRow, 4> kEditingSwitches;

// An on/off switch bound to one setting: it shows `on` and, when flipped, applies the setter to a
// copy of the installed preferences and hands it to the one change path (which does nothing for
// an equal record). The switch keeps no state of its own: the page passes the state again.
ui::kit::Switch* preference_switch(std::string_view id, bool on, PreferenceSetter setter,
                                   prefs::PreferencesHolder& holder, prefs::PreferenceEffects& effects,
                                   QWidget* parent = nullptr);

}  // namespace shell::controls
