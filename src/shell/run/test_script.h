#pragma once

#include <cstddef>
#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tavel_app/editor/core/dialogs.h"

class QWidget;

namespace tavel_app::editor::window {
class EditorWindow;
}

// The real editor driven by a script of user steps (test builds only), one command a line:
//   key KEYS             a key press to the focused widget ("Ctrl+Shift+E", "M", ",", "Return")
//   type TEXT            the characters typed into the focused widget
//   click NAME           a left click in the middle of the visible widget of that objectName
//   doubleclick NAME     the same, twice; a name may hold wildcards (* ? [0-9]), and "a/b" names
//                        the widget b inside the widget a
//   action NAME          the action a menu entry or a button sends, from the focus
//   menu M > SUB > ENTRY the entry clicked in the title bar's menu M, through any submenus, as a
//                        person does; a menu freed inside its own click fails the run
//   answer KIND WORDS    the answer the next question of that kind gets, asked or still to come:
//                        open [PATH...] (none: cancelled), folder [PATH], save [PATH] (a path
//                        with spaces in double quotes),
//                        save-changes save|dont-save|cancel, replace yes|no,
//                        kept open|throw-away|decide-later, download yes|no
//   wait toast TEXT      until that toast has shown since the last toast waited for
//   wait text NAME TEXT  until the visible widget NAME reads TEXT
//   wait kept            until the tab in view reads "Edited, kept safe"
//   timeout SECONDS      how long the waits and the widget searches after it last (30 at first)
//   dump FILE            the document of the tab in view, as its project file holds it
//   history FILE         the labels of that tab's undo steps, oldest first, one a line
//   tabs FILE            the open tabs, one a line: the name, a tab, the file it is saved in
//   touch FILE           an empty file: a sign for whoever runs the script
//   hold                 nothing more: the program runs until it is ended from outside
//   quit                 the Quit menu entry
//   logout               the end of the user's session: the loop ends without any question
// Blank lines and lines starting with # are skipped. Reaching the end without quit, logout or hold
// quits as quit does. A line that does not parse stops the program before its window opens; a step
// that fails (a widget not there, a wait run out) ends the run with status 3. Both say where on
// standard error.
namespace shell::run::test_editor {

struct ScriptLine {
    size_t number = 0;
    std::string command;
    std::vector<std::string> words;
};

// The script's lines, or the first fault as "FILE:LINE: what is wrong".
std::expected<std::vector<ScriptLine>, std::string> parse_script(const std::string& text, const std::string& name);

// Reads and parses the script; false, having said why, when it cannot be run.
bool load_script(const std::filesystem::path& file);
bool script_loaded();

// The editor's questions, answered from the script; toasts are shown as usual.
std::unique_ptr<tavel_app::editor::core::Dialogs> script_dialogs(QWidget* window);

// Runs the script once the window is open.
void start_script(std::function<tavel_app::editor::window::EditorWindow*()> editor);

}  // namespace shell::run::test_editor
