/*
 * Connects the assistant's tools to one main window by filling a ToolEnvironment with callbacks.
 * They hold the entity by reference, so it must outlive their use. An export passes through a save
 * dialog and sometimes a replace question before it reaches the export queue. The tool call
 * travels along as a shared pointer, and whichever step ends the export replies to it or simply
 * lets it go.
 */
#include "tavel_app/editor/window/assistant_tools.h"
// Before Qt: its keywords are macros that the sound engine's names would meet.
#include "tavel_app/editor/window/editor_entity.h"

#include <QPointer>
#include <QStandardPaths>
#include <QWidget>

#include <filesystem>
#include <system_error>

#include "l10n/catalogue.h"
#include "l10n/placeholders.h"
#include "tavel_app/editor/window/dialog_watch.h"

namespace tavel_app::editor::window {
namespace {

namespace fs = std::filesystem;
using ai::ToolCall;
using ai::ToolError;
using ai::ToolErrorCode;

// Finds the tab by its session instead of taking a pointer, because dialogs have been open since
// the request was made. ask.choice must hold a value.
void queue_assistant_export(EditorEntity& entity, const ai::tools::ExportAsk& ask, fs::path path,
                            std::shared_ptr<ToolCall> call) {
    const tab::DocumentTab* tab = entity.editor().tab_with_session(ask.session);
    // The tab went while the dialog was open: the call's release answers that nothing was finished.
    if (tab == nullptr)
        return;
    // The queue answers when the job ends: "Exported {name}." or why not.
    entity.exports().queue_export(*tab, *ask.choice, std::move(path), false, ask.captions, false,
                                  [call](std::expected<std::string, std::string> answer) {
                                      // The captured copy of the call keeps it alive until the job
                                      // ends, long after this function has returned.
                                      if (answer)
                                          call->reply(ai::ToolOutput{*answer, std::nullopt, std::nullopt});
                                      else
                                          call->reply(ToolError{ToolErrorCode::Failed, answer.error()});
                                  });
    entity.notify();
}

}  // namespace

std::shared_ptr<ai::tools::ToolEnvironment> make_tool_environment(EditorEntity& entity, QWidget* window) {
    auto env = std::make_shared<ai::tools::ToolEnvironment>();
    env->editor = &entity.editor();
    // QPointer becomes null when the watch is destroyed, and dialog_open then answers false
    // instead of reaching a dead object.
    QPointer<DialogWatch> dialogs = new DialogWatch(window);
    env->dialog_open = [dialogs] { return dialogs && dialogs->any_open(); };
    env->toast = [&entity](std::string message) { entity.dialogs().toast(std::move(message)); };
    env->after_edit = [&entity] {
        entity.monitor().refresh_after_edit();
        entity.notify();
    };
    env->videos_folder = [] {
        const QString movies = QStandardPaths::writableLocation(QStandardPaths::MoviesLocation);
        // With an error code these calls report failure without throwing. A missing movies folder
        // leads to the temporary one, and if that fails too the path is empty.
        std::error_code ec;
        if (!movies.isEmpty() && fs::is_directory(movies.toStdString(), ec))
            return fs::path(movies.toStdString());
        return fs::temp_directory_path(ec);
    };
    // The callback below is stored in the environment itself, so a shared pointer in it would form
    // a cycle and the environment would never be freed.
    std::weak_ptr<ai::tools::ToolEnvironment> weak = env;
    env->export_video = [&entity, weak](ai::tools::ExportAsk ask, std::shared_ptr<ToolCall> call) {
        const fs::path folder = ask.folder;
        const std::string name = ask.file_name;
        entity.dialogs().ask_save_path(folder, name, [&entity, weak, ask, call](std::optional<fs::path> chosen) mutable {
            // Covers a cancelled dialog and an environment that went while it was open. No reply
            // is made here: releasing the call answers it.
            if (!chosen || !weak.lock())
                return;
            fs::path path = ai::tools::with_extension(*chosen, ask.extension);
            std::error_code ec;
            // The extension was changed: a file of that name is one nobody was asked about.
            if (path != *chosen && fs::exists(path, ec)) {
                const std::string question = l10n::fill_placeholders(
                    l10n::text(l10n::EditorText::ReplaceFile), {{"name", path.filename().string()}});
                entity.dialogs().ask_replace(question, [&entity, weak, ask, path, call](bool replace) {
                    // A refusal is answered explicitly, whether or not the environment still
                    // exists.
                    if (!replace) {
                        call->reply(ToolError{ToolErrorCode::Cancelled, "The user closed it without finishing."});
                        return;
                    }
                    // Checked again, since the environment can also go while this second question
                    // is open.
                    if (weak.lock())
                        queue_assistant_export(entity, ask, path, call);
                });
                // The answer arrives later through the callback; without this return the export
                // would be queued before the user had decided.
                return;
            }
            queue_assistant_export(entity, ask, std::move(path), std::move(call));
        });
    };
    return env;
}

}  // namespace tavel_app::editor::window
