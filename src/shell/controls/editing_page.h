#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shell/controls/rows.h"
#include "shell/prefs/holder.h"

class QWidget;

// The rows the editor adds to the settings window: the "Editing" page and the advanced-mode row of
// the General page, each control bound to one preference.
namespace shell::controls {

// The settings window's pages; an extra page is named by its key.
enum class PageKind : std::uint8_t { General, Appearance, Extra, Assistant, Models, About };
struct SettingsPage {
    PageKind kind = PageKind::General;
    std::string key;
};

// A page the editor adds: its key, its title in the current language, its icon's path.
struct ExtraPage {
    std::string key;
    std::function<std::string()> title;
    std::string icon;
};

inline constexpr std::string_view kEditingPage = "Editing";
ExtraPage editing_page();

// One choice of a drop-down: its label and the value it stores.
struct Choice {
    std::string label;
    std::int64_t value = 0;
};

// A drop-down trigger with element id `id` showing the label of the choice holding `shown` (empty
// when none does); its popup "dropdown-menu:{id}" lists the choices and hands the chosen value to
// `choose`.
QWidget* dropdown_control(std::string_view id, std::vector<Choice> choices, std::optional<std::int64_t> shown,
                          std::function<void(std::int64_t)> choose);

// "0.5 s", "1 s", "1.5 s", "2 s": the length in tenths of a second in its shortest decimal form.
std::string length_label(std::int64_t tenths);

// The rows of a page, read from the installed preferences (the defaults when none are installed);
// every change goes through the holder's one change path. No rows for pages the editor adds none to.
std::vector<QWidget*> settings_rows(const SettingsPage& page, prefs::PreferencesHolder& holder,
                                    prefs::PreferenceEffects& effects);

}  // namespace shell::controls
