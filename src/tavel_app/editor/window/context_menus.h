#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "tavel_app/editor/ops/editor_ops.h"
#include "ui/components/menu/menu.h"

namespace ui::kit {
class Popover;
}

// The popup menus the editor builds for its views: each builder returns the entries, with
// handlers that hold copies of the ids they were built with and call the editor's operations.
namespace tavel_app::editor::window {

using ui::components::menu::MenuEntry;

// The media panel's menu of one item: look at it, add it to the end, put it at the playhead,
// show its file and, after a separator, remove it.
std::vector<MenuEntry> media_item_menu(ops::EditorOps& ops, uint64_t media);

// A blend mode the clip inspector offers: its number and its display name.
struct BlendChoice {
    uint8_t mode = 0;
    std::string name;
};
// One entry per mode, at most seven; the list ends at the first choice without a name.
std::vector<MenuEntry> blend_menu(ops::EditorOps& ops, uint64_t clip, std::span<const BlendChoice> modes);

// The speech panel's thirteen languages, "Find out by itself" first.
std::vector<MenuEntry> speech_language_menu(ops::EditorOps& ops);
// The language code of a position of that menu; empty for "Find out by itself" and past the end.
std::string_view speech_language_code(uint8_t position);

// The titles panel's ten fonts for the title clip.
std::vector<MenuEntry> font_menu(ops::EditorOps& ops, uint64_t title_clip);

// The timeline toolbar's sequences, in project order, then "New Sequence…".
struct SequenceName {
    uint64_t id = 0;
    std::string name;
};
std::vector<MenuEntry> sequence_menu(ops::EditorOps& ops, std::vector<SequenceName> sequences);

// The track header's menu: "Delete track".
std::vector<MenuEntry> track_menu(ops::EditorOps& ops, uint64_t track);

// The timeline's clip menu: each entry dispatches its action, then closes the menu, from the
// widget given (else from the focus).
std::vector<MenuEntry> clip_menu(QWidget* from = nullptr);

// Makes the popover show a menu of the entries built each time it opens; a choice closes the
// popover before its handler runs.
void fill_with_menu(ui::kit::Popover& popover, std::function<std::vector<MenuEntry>()> build);

// Shows an existing file in the desktop's file manager: its ShowItems call on the session bus,
// else the containing folder opened. Nothing is run through a shell.
void reveal_in_file_manager(const std::filesystem::path& file);

}  // namespace tavel_app::editor::window
