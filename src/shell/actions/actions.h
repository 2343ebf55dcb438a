#pragma once

#include <array>
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "ui/kit/action.h"
#include "ui/kit/keymap.h"

namespace shell::actions {

// The editor's 103 commands, "tavel::..." in catalogue order.
extern const std::array<std::string_view, 103> kEditorActions;
// The application's own 14, "shell::...".
extern const std::array<std::string_view, 14> kShellActions;

inline constexpr std::string_view kSetAppearance = "shell::SetAppearance";

// Registers all 117 names with the kit; once per process, before the first window.
void register_all_actions();

// An action by name from a JSON text (which is never read): every name but shell::SetAppearance,
// which carries its appearance and is made only in code.
std::expected<ui::kit::Action, std::string> build_action(std::string_view name, std::string_view json);

// shell::SetAppearance with its appearance byte (0 System, 1 Light, 2 Dark).
ui::kit::Action set_appearance(std::uint8_t appearance);
std::uint8_t appearance_of(const ui::kit::Action& action);

// The editor window's 78 bindings in registration order; a binding that does not read is a
// broken invariant.
std::vector<ui::kit::KeyBinding> default_key_map();
// The three application-wide bindings: "ctrl-," settings, "ctrl-w" close, "ctrl-q" quit.
std::vector<ui::kit::KeyBinding> global_key_bindings();

// A binding that must read (the program's own tables): a fault stops the program.
ui::kit::KeyBinding binding(std::string_view stroke, std::string_view action, std::string_view context);

}  // namespace shell::actions
