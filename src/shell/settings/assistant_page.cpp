// The session's headers come before Qt's: Qt's keywords are macros that the tool records would meet.
#include "shell/ai/session/session.h"

#include "shell/settings/assistant_page.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <fmt/format.h>

#include "common/utf8.h"
#include "json/write.h"
#include "l10n/catalogue.h"
#include "l10n/placeholders.h"
#include "logging/log.h"
#include "shell/app/app_info.h"
#include "shell/controls/rows.h"
#include "shell/settings/widgets.h"
#include "ui/components/button/button.h"
#include "ui/kit/controls.h"

namespace shell::settings {
namespace {

using l10n::AssistantText;
namespace button = ui::components::button;

// A redraw within this time of the last reading reuses it; run_setup drops the reading, so a
// change made on the page shows at once.
constexpr std::chrono::seconds kStatesFresh{3};

// Fills in the product name only. Texts with further placeholders, such as clients or assistant,
// get a second pass over this result by the caller.
std::string tr(AssistantText id) {
    return l10n::fill_placeholders(l10n::text(id), {{"app", std::string(app().product_name)}});
}

// Any kind other than Claude Desktop counts as Codex, here and in id_word, so a third kind needs a
// branch in both.
std::string display_name(ai::AssistantKind kind) {
    return tr(kind == ai::AssistantKind::ClaudeDesktop ? AssistantText::ClaudeDesktop : AssistantText::Codex);
}

// A fixed word for button ids, kept apart from display_name because that one changes with the
// language.
std::string_view id_word(ai::AssistantKind kind) { return kind == ai::AssistantKind::ClaudeDesktop ? "claude" : "codex"; }

// The clock can be replaced through the services, which lets the age of a reading be controlled
// from outside.
std::chrono::steady_clock::time_point now(const AssistantServices& s) {
    return s.now ? s.now() : std::chrono::steady_clock::now();
}

// The candidates a change goes to. Set Up for Claude Desktop writes its classic place, making the
// folder, when the assistant has never made one: otherwise there would be nothing to write.
std::vector<std::filesystem::path> setup_candidates(const ai::AssistantFolders& folders, ai::AssistantKind kind,
                                                    bool set_up) {
    // Removal, and set-up for Codex, keep an empty list as it is: no place is made up for them.
    auto candidates = ai::find_assistants(folders, kind);
    if (candidates.empty() && set_up && kind == ai::AssistantKind::ClaudeDesktop)
        candidates.push_back(folders.config / "Claude" / "claude_desktop_config.json");
    return candidates;
}

// Takes over the buttons: the bar becomes their Qt parent and deletes them with itself. An empty
// list gives an empty bar, as for a state that offers no action.
QWidget* button_bar(std::vector<QWidget*> buttons) {
    auto* bar = new QWidget;
    bar->setObjectName("button-bar");
    auto* line = new QHBoxLayout(bar);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(8);
    for (QWidget* b : buttons) {
        b->setParent(bar);
        line->addWidget(b);
    }
    return bar;
}

}  // namespace

// Only the one known reason has its own text; any other, including an empty one, gets the general
// failure message, and the raw reason is not shown.
std::string failed_start_text(std::string_view start_failure) {
    return tr(start_failure == ai::kAnotherCopyOn ? AssistantText::AnotherCopyOn : AssistantText::StatusFailed);
}

// The order of the tests decides: being on wins over an earlier failed start, and a failure is
// mentioned only while the session is off.
std::string session_status(bool on, bool start_failed, const std::vector<std::string>& connected,
                           std::string_view start_failure) {
    if (on && !connected.empty()) {
        std::vector<std::string> names;
        // One client can be connected several times; its name is listed once, in the order first
        // seen, so A, B, A gives "A, B".
        for (const auto& name : connected)
            if (std::find(names.begin(), names.end(), name) == names.end())
                names.push_back(name);
        std::string joined;
        for (const auto& name : names)
            joined += (joined.empty() ? "" : ", ") + name;
        return l10n::fill_placeholders(tr(AssistantText::StatusConnected), {{"clients", joined}});
    }
    if (on)
        return tr(AssistantText::StatusWaiting);
    if (start_failed)
        return failed_start_text(start_failure);
    return tr(AssistantText::StatusOff);
}

// Wraps text as one word for a POSIX shell. A quote cannot stand inside single quotes, so each one
// closes the string, adds an escaped quote and opens it again: it's becomes 'it'\''s'.
std::string shell_quoted(std::string_view text) {
    std::string out = "'";
    for (char c : text) {
        if (c == '\'')
            out += "'\\''";
        else
            out += c;
    }
    return out + "'";
}

// Builds the text to paste into other assistants: a JSON block, a Claude Code command and a Codex
// section, all from the same entry.
std::string assistant_settings_text(const ai::ServerEntry& entry) {
    // A path is just bytes on Linux, while JSON text must be valid UTF-8, so bytes that are not
    // are replaced before the path is used.
    const std::string command = common::utf8_lossy(entry.command.string());
    const std::string name = common::utf8_lossy(entry.name);
    std::string name_json, command_json;
    // Name and command go through the JSON writer, which adds the quotes and escapes; the fixed
    // lines around them need none.
    json::write_string(name, name_json);
    json::write_string(command, command_json);
    std::string out;
    out += "{\n";
    out += "  \"mcpServers\": {\n";
    out += "    " + name_json + ": {\n";
    out += "      \"command\": " + command_json + ",\n";
    out += "      \"args\": [\n";
    out += "        \"--mcp\"\n";
    out += "      ]\n";
    out += "    }\n";
    out += "  }\n";
    out += "}";
    // The program's path is quoted for a POSIX shell: inside single quotes nothing is expanded.
    out += "\n\nClaude Code:\nclaude mcp add " + name + " -- " + shell_quoted(command) + " --mcp\n\nCodex, in ~/.codex/config.toml:\n";
    // Both the result and the optional inside it must hold something; otherwise the text ends with
    // the Codex heading.
    auto toml = ai::write_codex_entry(std::nullopt, entry.name, entry);
    if (toml && *toml)
        out += **toml;
    return out;
}

// Any of the service functions may be empty, so each use on this page tests the function before
// calling it.
AssistantPage::AssistantPage(AssistantServices services) : services_(std::move(services)) {}

// Returns the state of each assistant, from the last reading if that is recent enough. Without
// folders or an entry the list is empty, and that result is kept for the same time.
AssistantStates AssistantPage::current_states() {
    const auto at = now(services_);
    // A clock that reads earlier than the last reading also counts as fresh, so the difference
    // below it is never negative.
    if (states_ && (at < read_at_ || at - read_at_ < kStatesFresh))
        return *states_;
    AssistantStates states;
    auto folders = services_.folders ? services_.folders() : std::nullopt;
    auto entry = services_.entry ? services_.entry() : std::nullopt;
    if (folders && entry)
        for (auto kind : {ai::AssistantKind::ClaudeDesktop, ai::AssistantKind::Codex})
            states.emplace_back(kind, ai::assistant_status(kind, ai::find_assistants(*folders, kind), *entry));
    // Counts real readings only; answers from the kept states return before this.
    ++readings_;
    states_ = states;
    read_at_ = at;
    return states;
}

// Writes or removes the program's entry for one assistant and leaves the outcome in note_, which
// the next build shows. It does not redraw; the caller does that afterwards.
void AssistantPage::run_setup(ai::AssistantKind kind, bool set_up) {
    // An entry pointing to a temporary place would stop working once that place is gone. Removing
    // one is still allowed, and nothing was written, so the kept states stay valid.
    if (set_up && services_.runs_from_temporary_place && services_.runs_from_temporary_place()) {
        note_ = tr(AssistantText::TemporaryPlace);
        return;
    }
    const std::string name = display_name(kind);
    auto folders = services_.folders ? services_.folders() : std::nullopt;
    auto entry = services_.entry ? services_.entry() : std::nullopt;
    std::optional<ai::SetupError> failure;
    if (!folders || !entry) {
        failure = ai::SetupError{"", "no home folder"};
    } else {
        // The last argument selects the action: an entry sets up, nullopt removes the one with
        // that name.
        const auto outcomes = ai::set_up_assistant(setup_candidates(*folders, kind, set_up), kind, entry->name,
                                                   set_up ? std::optional(*entry) : std::nullopt);
        // One failing candidate makes the whole action count as failed, even if others succeeded;
        // the last error is the one logged.
        for (const auto& outcome : outcomes)
            if (const auto* error = std::get_if<ai::SetupError>(&outcome))
                failure = *error;
    }
    if (failure) {
        // The details go to the log, while the note on the page names only the assistant.
        logging::log(logging::Level::Warn, "shell::ai::page", "VO Duzuduv setup for {} failed: {}", name,
                     ai::to_string(*failure));
        note_ = l10n::fill_placeholders(tr(AssistantText::SetupFailed), {{"assistant", name}});
    } else {
        note_ = l10n::fill_placeholders(tr(set_up ? AssistantText::SetupDone : AssistantText::SetupRemoved),
                                        {{"assistant", name}});
    }
    // Done after a failure too, since some of the candidates may have been changed before it.
    states_.reset();
}

void AssistantPage::copy_settings() {
    auto entry = services_.entry ? services_.entry() : std::nullopt;
    if (!entry)
        return;
    if (services_.put_on_clipboard)
        services_.put_on_clipboard(assistant_settings_text(*entry));
    note_ = tr(AssistantText::Copied);
}

// Makes a new widget tree on each call. Notes and readings live in this object, not in the
// widgets, and the handlers hold a pointer to it, so it has to outlive the page it returns.
QWidget* AssistantPage::build(std::function<void()> redraw) {
    auto* page = new QWidget;
    page->setObjectName("assistant-page");
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    ai::session::Session* session = services_.session ? services_.session() : nullptr;
    if (!session)
        return page;

    std::vector<QWidget*> first;
    first.push_back(paragraph(tr(AssistantText::PageIntro)));
    auto* on = new ui::kit::Switch("ai-connect-session");
    // Asks for the session again when clicked, because the one seen while building may no longer
    // be there.
    on->set({.on = session->is_on(), .disabled = false, .on_change = [this](bool state) {
                 if (auto* s = services_.session ? services_.session() : nullptr)
                     s->set_on(state);
             }});
    first.push_back(controls::settings_row_compact(tr(AssistantText::OnForSession), tr(AssistantText::OnForSessionHelp), on));
    std::vector<std::string> names;
    for (const auto& c : session->connected())
        names.push_back(c.name);
    QWidget* status = controls::settings_row_compact(session_status(session->is_on(), session->start_failed(), names, session->start_failure()),
                                                     std::nullopt);
    status->setObjectName("ai-status");
    first.push_back(status);
    // The permission matters only while the session is on, so the row to take it back is left out
    // otherwise.
    if (session->is_on() && session->allowed_for_session()) {
        auto* again = new button::Button;
        again->set({.id = "ai-ask-again", .label = tr(AssistantText::AskEveryTime), .on_click = [this, redraw] {
                        if (auto* s = services_.session ? services_.session() : nullptr)
                            s->ask_every_time();
                        redraw();
                    }});
        first.push_back(controls::settings_row_compact(tr(AssistantText::AllowedForSession), std::nullopt, again));
    }
    column->addWidget(controls::settings_section(std::move(first)));

    std::vector<QWidget*> second;
    second.push_back(controls::settings_row_compact(tr(AssistantText::AssistantsHeading), tr(AssistantText::AssistantsHelp)));
    // Read once, so that the warning and the missing set-up buttons agree for all rows.
    const bool temporary = services_.runs_from_temporary_place && services_.runs_from_temporary_place();
    if (temporary)
        second.push_back(paragraph(tr(AssistantText::TemporaryPlace)));
    for (const auto& [kind, status_of] : current_states()) {
        std::string description;
        std::vector<std::pair<AssistantText, bool>> buttons;
        // Goes by the position of the alternatives in the status variant: reordering them would
        // mislabel the rows without a compile error.
        switch (status_of.index()) {
            case 0: description = tr(AssistantText::StateNotFound); buttons = {{AssistantText::SetUpButton, true}}; break;
            case 1: description = tr(AssistantText::StateNotSetUp); buttons = {{AssistantText::SetUpButton, true}}; break;
            case 2: description = tr(AssistantText::StateSetUp); buttons = {{AssistantText::RemoveButton, false}}; break;
            // An entry for another place can be removed or pointed here; Update runs the same
            // set-up as the first button does.
            case 3:
                description = tr(AssistantText::StateElsewhere);
                buttons = {{AssistantText::RemoveButton, false}, {AssistantText::UpdateButton, true}};
                break;
            default: description = tr(AssistantText::StateUnreadable); break;
        }
        std::vector<QWidget*> shown;
        for (auto [label, set_up] : buttons) {
            // From a temporary place only Remove is offered, so a row that has just a set-up
            // button shows an empty bar.
            if (set_up && temporary)
                continue;
            auto* b = new button::Button;
            // Gives for example "ai-setup-claude-true". Set Up and Update share this id, which
            // works because no state offers both.
            const std::string id = fmt::format("ai-setup-{}-{}", id_word(kind), set_up ? "true" : "false");
            // The action comes before the redraw, so the new page already shows its note and the
            // fresh state.
            b->set({.id = id, .label = tr(label), .on_click = [this, redraw, kind, set_up] {
                        run_setup(kind, set_up);
                        redraw();
                    },
                    .kind = set_up ? button::ButtonKind::Primary : button::ButtonKind::Secondary});
            b->setObjectName(QString::fromStdString(id));
            shown.push_back(b);
        }
        second.push_back(controls::settings_row_compact(display_name(kind), description, button_bar(std::move(shown))));
    }
    // Building does not clear the note, so it stays through redraws until another action replaces
    // it.
    if (note_) {
        QWidget* note = paragraph(*note_, "muted.foreground");
        note->setObjectName("ai-page-note");
        second.push_back(note);
    }
    column->addWidget(controls::settings_section(std::move(second)));

    auto* copy = new button::Button;
    copy->setObjectName("ai-copy-settings");
    // Copying changes no assistant's state, so the kept reading remains; the redraw is for the
    // note.
    copy->set({.id = "ai-copy-settings", .label = tr(AssistantText::CopySettings), .on_click = [this, redraw] {
                   copy_settings();
                   redraw();
               },
               .icon = ui::kit::Icon::Copy});
    column->addWidget(controls::settings_section(
        {controls::settings_row_compact(tr(AssistantText::OtherAssistants), tr(AssistantText::OtherAssistantsHelp), copy)}));
    return page;
}

}  // namespace shell::settings
