#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "shell/ai/assistant_config.h"

class QWidget;

namespace shell::ai::session {
class Session;
}

// The VO Duzuduv page: the session switch and status, the outside assistants' set-up, and the
// settings text for any other assistant.
namespace shell::settings {

struct AssistantServices {
    // The session; none while there is none (the page then shows only its title).
    std::function<ai::session::Session*()> session;
    std::function<bool()> runs_from_temporary_place;
    std::function<std::optional<ai::AssistantFolders>()> folders;
    std::function<std::optional<ai::ServerEntry>()> entry;
    std::function<std::chrono::steady_clock::time_point()> now;
    std::function<void(const std::string& text)> put_on_clipboard;
};

using AssistantStates = std::vector<std::pair<ai::AssistantKind, ai::AssistantStatus>>;

// What the page keeps for the whole run: the last reading of the assistants' settings files and
// the note of the last set-up or copy.
class AssistantPage {
public:
    explicit AssistantPage(AssistantServices services);
    const AssistantServices& services() const { return services_; }

    // The cached reading while it is younger than 3 s (or the clock went back), else a new one.
    AssistantStates current_states();
    // Set Up or Update (true) or Remove (false) for one assistant; the outcome becomes the note.
    void run_setup(ai::AssistantKind kind, bool set_up);
    void copy_settings();
    const std::optional<std::string>& note() const { return note_; }
    int readings() const { return readings_; }

    QWidget* build(std::function<void()> redraw);

private:
    AssistantServices services_;
    std::optional<AssistantStates> states_;
    std::chrono::steady_clock::time_point read_at_{};
    std::optional<std::string> note_;
    int readings_ = 0;
};

// The status line: the first of failed start, off, connected names (each once), waiting. A
// failed start says why when the user can do something about it.
std::string session_status(bool on, bool start_failed, const std::vector<std::string>& connected,
                           std::string_view start_failure = {});
// What the user is told of a failed turn-on, from the endpoint's own text.
std::string failed_start_text(std::string_view start_failure);

// A text pasted into a POSIX shell as one word: in single quotes, each ' as '\''.
std::string shell_quoted(std::string_view text);

// The settings text for manual set-up: the JSON object, the Claude Code line and the Codex TOML.
std::string assistant_settings_text(const ai::ServerEntry& entry);

}  // namespace shell::settings
