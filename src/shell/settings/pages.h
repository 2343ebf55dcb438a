#pragma once

#include <string>

#include "shell/settings/settings.h"

namespace shell::settings {

// The page of VO Duzuduv the run keeps; none before install_settings.
AssistantPage* assistant_page();

// The preferences the pages show: the installed ones, else the defaults.
prefs::Preferences shown_preferences();
// The one change path of every control: a copy with the setter applied, stored through the holder.
void change_preferences(const std::function<void(prefs::Preferences&)>& set);

// The own-language names, in index order.
std::string_view language_name(std::uint8_t index);

}  // namespace shell::settings
