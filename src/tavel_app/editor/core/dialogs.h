#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

// The prompts and file dialogs the editor opens, answered later: the window gives them their Qt
// form, tests a scripted one. An answer never comes before the call returns.
namespace tavel_app::editor::core {

enum class SaveAnswer : uint8_t { Save, DontSave, Cancel };
enum class KeptWorkAnswer : uint8_t { Open, ThrowAway, DecideLater };

// What a file dialog offers to pick first; "All files" is offered after it.
enum class FileKind : uint8_t { Any, Projects, Media };

class Dialogs {
  public:
    virtual ~Dialogs() = default;
    // Existing files, several at once; an empty list when cancelled.
    virtual void ask_open_paths(std::string title, std::function<void(std::vector<std::filesystem::path>)> done) = 0;
    // The same, starting in `folder` (none: where the dialog likes) and showing files of `kind`.
    // Prompts that cannot show either answer as ask_open_paths.
    virtual void ask_open_files(std::string title, FileKind kind, std::filesystem::path folder,
                                std::function<void(std::vector<std::filesystem::path>)> done) {
        (void)kind;
        (void)folder;
        ask_open_paths(std::move(title), std::move(done));
    }
    // One existing folder; none when cancelled.
    virtual void ask_folder(std::string title, std::function<void(std::optional<std::filesystem::path>)> done) = 0;
    // A new path in the folder with the suggested file name; none when cancelled.
    virtual void ask_save_path(std::filesystem::path folder, std::string suggested,
                               std::function<void(std::optional<std::filesystem::path>)> done) = 0;
    // "Save", "Don’t Save" or "Cancel"; a prompt closed or failing is Cancel.
    virtual void ask_save_changes(std::string message, std::function<void(SaveAnswer)> done) = 0;
    // Whether an existing file the user did not pick may be replaced.
    virtual void ask_replace(std::string message, std::function<void(bool)> done) = 0;
    // "Open", "Throw away" or "Decide later" about work kept by runs that ended unsaved; a prompt
    // closed is Decide later.
    virtual void ask_kept_work(std::string title, std::string detail, std::function<void(KeptWorkAnswer)> done) = 0;
    // The offer of an on-device model's download, "Download" or "Cancel": true for Download; a
    // prompt closed is Cancel.
    virtual void ask_download(std::string message, std::string detail, std::function<void(bool)> done) = 0;
    // A message without action: passing, or staying until dismissed.
    virtual void toast(std::string message, bool sticky = false) = 0;
    // A passing message with one button that runs the action.
    virtual void offer_toast(std::string message, std::string button, std::function<void()> action) = 0;
    // Dismisses the current message when it is still this one.
    virtual void withdraw_toast(const std::string& message) = 0;
};

}  // namespace tavel_app::editor::core
