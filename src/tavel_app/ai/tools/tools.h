#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "document/document.h"
#include "document/title_spec.h"
#include "document/track.h"
#include "document/time/rational.h"
#include "tavel_app/ai/tool_call.h"
#include "tavel_app/ai/tool_table.h"
#include "tavel_app/editor/history/history.h"
#include "tavel_app/editor/tab/editor.h"
#include "tavel_app/export/presets/presets.h"

// The editor's side of the assistant tools: the checks every call passes before anything changes,
// the read tools' answers, and the bodies that make an allowed change as one undo step.
namespace tavel_app::ai::tools {

using document::time::Rational;

// Seconds from 0 to 172,800 as whole milliseconds; anything else is refused.
std::expected<Rational, ToolError> check_seconds(double seconds);
// "0:05", "12:30", "1:00:00": whole seconds, negative times taken as 0.
std::string format_tool_time(Rational time);
std::expected<document::TransitionKind, ToolError> parse_transition_kind(std::string_view text);

// What an assistant's export asks of the window once the user allowed it.
struct ExportAsk {
    const export_::presets::ExportChoice* choice = nullptr;
    bool captions = false;
    std::filesystem::path folder;
    std::string file_name;
    std::string extension;
    uint32_t session = 0;
};

// What the tools reach of the main window. The window owns it and the proposals hold it weakly,
// so a proposal that outlives the window runs nothing.
struct ToolEnvironment {
    editor::tab::Editor* editor = nullptr;
    // True while the window shows a dialog waiting for the user.
    std::function<bool()> dialog_open;
    std::function<void(std::string)> toast;
    // After every change of the active document: the editor, the monitor and the views follow
    // (the monitor's refresh is also the editor's). Without it, only the editor refreshes.
    std::function<void()> after_edit;
    std::function<editor::history::Instant()> clock = editor::history::Clock::now;
    // The user's Videos folder, else the temporary folder.
    std::function<std::filesystem::path()> videos_folder;
    // The save dialog, the replace question and the queued export; the call is answered when the
    // export ends, or cancelled when the user gives no path.
    std::function<void(ExportAsk, std::shared_ptr<ToolCall>)> export_video;
};

// The save dialog's suggestions for an assistant's export of a tab.
// `videos` is the folder offered for a project never saved.
ExportAsk suggest_export(const editor::tab::DocumentTab& tab, const export_::presets::ExportChoice& choice,
                         bool captions, const std::filesystem::path& videos);
// The chosen path with the export's extension in place of any other.
std::filesystem::path with_extension(std::filesystem::path chosen, std::string_view extension);

// The host the assistant connection calls: answers, refusals and proposals over the main window
// that `window` finds (none while no window is open).
class EditorToolHost final : public ToolHost {
  public:
    explicit EditorToolHost(std::function<std::shared_ptr<ToolEnvironment>()> window);
    bool window_busy() override;
    ToolOutcome call(ToolRequest request) override;

  private:
    std::function<std::shared_ptr<ToolEnvironment>()> window_;
};

// The dispatcher itself, over one environment (or none).
ToolOutcome tool_dispatch(const ToolRequest& request, const std::shared_ptr<ToolEnvironment>& window);

}  // namespace tavel_app::ai::tools
