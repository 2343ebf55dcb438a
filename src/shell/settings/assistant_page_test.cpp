// The session's headers come before Qt's: Qt's keywords are macros that the tool records would meet.
#include "shell/ai/session/session.h"

#include "shell/settings/assistant_page.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>

#include <fstream>
#include <sstream>

#include "l10n/language.h"
#include "shell/app/app_info.h"
#include "ui/components/button/button.h"

namespace shell::settings {
namespace {

namespace fs = std::filesystem;
using ai::AssistantKind;
using Clock = std::chrono::steady_clock;

// Reads the bytes unchanged, so comparisons against whole files also check the line ends. A file
// that cannot be opened gives an empty string, so a search that expects npos passes for a missing
// file too.
std::string read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// A home of its own for each test, with a clock the test moves.
struct Home {
    fs::path root;
    // One hour past the value read_at_ starts with, so the two can never look like the same
    // moment.
    Clock::time_point now = Clock::time_point{} + std::chrono::hours(1);
    bool temporary = false;
    bool homeless = false;
    std::string clipboard;
    // Borrowed, not owned: a test that sets it keeps the session alive for as long as the page may
    // ask for it.
    ai::session::Session* session = nullptr;

    // Whatever an earlier run left under this name is deleted first, so each test needs its own
    // name. English is fixed because the tests compare whole sentences.
    explicit Home(const std::string& name) : root(fs::path(ZVP_TEST_OUTPUT) / "homes" / name) {
        set_app(zorvik_app_info());
        l10n::set_language(l10n::Language::English);
        fs::remove_all(root);
        fs::create_directories(root);
    }
    // Names the two folders without making them, so a fresh home starts with neither assistant
    // found.
    ai::AssistantFolders folders() const { return {root / "config", root / "codex"}; }
    ai::ServerEntry entry() const { return {"zorvik-video-pro", "/opt/Zorvik Video/zvp"}; }
    // The functions hold this Home's address, so it must outlive the page and stay where it is. In
    // return, a field changed between two calls takes effect at the next call, with no new page.
    AssistantServices services() {
        return {.session = [this] { return session; },
                .runs_from_temporary_place = [this] { return temporary; },
                .folders = [this]() -> std::optional<ai::AssistantFolders> {
                    if (homeless)
                        return std::nullopt;
                    return folders();
                },
                .entry = [this]() -> std::optional<ai::ServerEntry> { return entry(); },
                .now = [this] { return now; },
                .put_on_clipboard = [this](const std::string& text) { clipboard = text; }};
    }
    fs::path claude() const { return root / "config" / "Claude" / "claude_desktop_config.json"; }
    fs::path codex() const { return root / "codex" / "config.toml"; }
};

// The index of the status alternative: in these tests 0 is no folder, 1 a folder without our
// entry, 2 our entry and 3 an entry with another command. A kind missing from the list gives 99,
// which matches none of them, so the expectation fails.
std::size_t status_index(const AssistantStates& states, AssistantKind kind) {
    for (const auto& [k, s] : states)
        if (k == kind)
            return s.index();
    return 99;
}

TEST(AssistantPage, SettingsTextQuotesThePathForEachReader) {
    EXPECT_EQ(shell_quoted("plain"), "'plain'");
    EXPECT_EQ(shell_quoted("it's"), "'it'\\''s'");
    EXPECT_EQ(shell_quoted(""), "''");
    // One path with a space, a single quote, a dollar sign, backticks and a backslash. JSON and
    // TOML double the backslash and leave the rest; the shell line keeps the backslash single and
    // breaks its quoting only at the single quote.
    const ai::ServerEntry entry{"zorvik-video-pro", "/home/a b/it's $HOME/`x`\\y/zvp"};
    const std::string expected =
        "{\n"
        "  \"mcpServers\": {\n"
        "    \"zorvik-video-pro\": {\n"
        "      \"command\": \"/home/a b/it's $HOME/`x`\\\\y/zvp\",\n"
        "      \"args\": [\n"
        "        \"--mcp\"\n"
        "      ]\n"
        "    }\n"
        "  }\n"
        "}\n"
        "\n"
        "Claude Code:\n"
        "claude mcp add zorvik-video-pro -- '/home/a b/it'\\''s $HOME/`x`\\y/zvp' --mcp\n"
        "\n"
        "Codex, in ~/.codex/config.toml:\n"
        "[mcp_servers.zorvik-video-pro]\n"
        "command = \"/home/a b/it's $HOME/`x`\\\\y/zvp\"\n"
        "args = [\"--mcp\"]\n"
        "tool_timeout_sec = 900\n";
    EXPECT_EQ(assistant_settings_text(entry), expected);

    Home home("copy");
    AssistantPage page(home.services());
    page.copy_settings();
    // The home has no session here, so copying works without one.
    EXPECT_EQ(home.clipboard, assistant_settings_text(home.entry()));
    EXPECT_EQ(page.note(), "Copied");
}

TEST(AssistantPage, StatusLine) {
    struct Case {
        bool on, failed;
        std::vector<std::string> names;
        std::string text;
        // Cases that give only four values get this text, which has no advice of its own and so
        // leads to the general sentence.
        std::string_view failure = "address in use";
    };
    // The cases fix the precedence: off wins over a connected name, and a failure counts only
    // while the switch is off, so on with failed still reads as waiting. In the last one the
    // second "Claude" is dropped and the order of first appearance stays.
    const Case cases[] = {
        {false, true, {}, "VO Duzuduv could not start. Try again, or restart Zorvik Video Pro."},
        {false, true, {},
         "Another copy of Zorvik Video Pro already has VO Duzuduv on. Turn it off there or quit that copy, then try "
         "again.",
         ai::kAnotherCopyOn},
        {false, false, {"Claude"}, "Off"},
        {true, true, {}, "Waiting for an assistant"},
        {true, false, {"Claude", "Codex", "Claude"}, "Connected: Claude, Codex"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(session_status(c.on, c.failed, c.names, c.failure), c.text);
}

// The limit itself counts as old: at 2999 ms the cached reading is used, at 3000 ms a new one is
// made.
TEST(AssistantPage, ReadsTheSettingsFilesAtMostEveryThreeSeconds) {
    Home home("clock");
    AssistantPage page(home.services());
    page.current_states();
    home.now += std::chrono::milliseconds(2999);
    page.current_states();
    EXPECT_EQ(page.readings(), 1);
    home.now += std::chrono::milliseconds(1);
    page.current_states();
    EXPECT_EQ(page.readings(), 2);
    // A clock that went back keeps the last reading.
    home.now -= std::chrono::seconds(10);
    page.current_states();
    EXPECT_EQ(page.readings(), 2);
    // A set-up attempt reads again at once.
    page.run_setup(AssistantKind::Codex, true);
    // The attempt and this call together add exactly one reading, although the clock still stands
    // behind the second one.
    page.current_states();
    EXPECT_EQ(page.readings(), 3);
}

// The steps run on the files the earlier ones left, so their order matters.
TEST(AssistantPage, SetUpUpdateAndRemoveInATemporaryHome) {
    Home home("setup");
    AssistantPage page(home.services());
    auto states = page.current_states();
    EXPECT_EQ(status_index(states, AssistantKind::ClaudeDesktop), 0u);  // no folder: not found
    EXPECT_EQ(status_index(states, AssistantKind::Codex), 0u);

    // Set Up for Claude Desktop writes its classic place, making the folder.
    page.run_setup(AssistantKind::ClaudeDesktop, true);
    EXPECT_EQ(page.note(), "Done. Restart Claude Desktop to finish.");
    // The file gets the entry on a single line, unlike the copied settings text, which spreads it
    // over several.
    EXPECT_EQ(read(home.claude()),
              "{\n"
              "  \"mcpServers\": {\n"
              "    \"zorvik-video-pro\": {\"command\":\"/opt/Zorvik Video/zvp\",\"args\":[\"--mcp\"]}\n"
              "  }\n"
              "}\n");
    page.run_setup(AssistantKind::Codex, true);
    EXPECT_EQ(read(home.codex()),
              "[mcp_servers.zorvik-video-pro]\n"
              "command = \"/opt/Zorvik Video/zvp\"\n"
              "args = [\"--mcp\"]\n"
              "tool_timeout_sec = 900\n");
    // The clock has not moved since the first reading, so the new states show that run_setup
    // dropped the cached one.
    states = page.current_states();
    EXPECT_EQ(status_index(states, AssistantKind::ClaudeDesktop), 2u);
    EXPECT_EQ(status_index(states, AssistantKind::Codex), 2u);

    // Another copy's entry: Update puts ours in its place.
    std::ofstream(home.codex(), std::ios::trunc) << "[mcp_servers.zorvik-video-pro]\ncommand = \"/old/zvp\"\nargs = [\"--mcp\"]\n";
    // The file was changed without run_setup, so only the passing of time makes the page read it
    // again.
    home.now += std::chrono::seconds(5);
    EXPECT_EQ(status_index(page.current_states(), AssistantKind::Codex), 3u);
    page.run_setup(AssistantKind::Codex, true);
    EXPECT_EQ(status_index(page.current_states(), AssistantKind::Codex), 2u);

    page.run_setup(AssistantKind::Codex, false);
    EXPECT_EQ(page.note(), "Removed. Restart Codex to finish.");
    EXPECT_EQ(read(home.codex()).find("zorvik-video-pro"), std::string::npos);
    // Back to 1 and not to the 0 of the start: taking the entry out leaves the assistant itself
    // found.
    EXPECT_EQ(status_index(page.current_states(), AssistantKind::Codex), 1u);

    // From a temporary place Set Up writes nothing; Remove still works.
    home.temporary = true;
    // Claude's file still holds the entry from the first set-up, so a working Remove has to change
    // it.
    const std::string before = read(home.claude());
    page.run_setup(AssistantKind::Codex, true);
    // Only the first 24 characters are compared, so the rest of the sentence may be reworded.
    EXPECT_EQ(page.note()->substr(0, 24), "Zorvik Video Pro is runn");
    EXPECT_EQ(read(home.codex()).find("zorvik-video-pro"), std::string::npos);
    page.run_setup(AssistantKind::ClaudeDesktop, false);
    EXPECT_EQ(page.note(), "Removed. Restart Claude Desktop to finish.");
    EXPECT_NE(read(home.claude()), before);

    // Without a home every attempt fails and says so.
    home.temporary = false;
    home.homeless = true;
    page.run_setup(AssistantKind::ClaudeDesktop, true);
    EXPECT_EQ(page.note(), "The settings of Claude Desktop could not be changed. They were left as they were.");
    // Without folders the list has no assistants at all, rather than two that were not found.
    EXPECT_TRUE(page.current_states().empty());
}

// A real session over services that do nothing: starting the endpoint succeeds at once, and events
// and posted work are dropped. It can be switched on, but no assistant ever connects.
struct SessionRig {
    std::shared_ptr<ai::session::Session> session;
    SessionRig() {
        ai::session::SessionServices s;
        s.start_endpoint = [](ai::EventSender) -> std::expected<std::function<void()>, std::string> {
            return [] {};
        };
        s.pump = [](ai::EventSender, std::function<void(ai::EndpointEvent)>) {};
        s.post = [](std::function<void()>) {};
        session = std::make_shared<ai::session::Session>(nullptr, std::move(s));
    }
};

// The ids come in the order of the widget tree, so comparing the lists checks the order of the
// buttons as well as their presence.
std::vector<std::string> button_ids(QWidget* page) {
    std::vector<std::string> ids;
    // The button has no meta-object of its own: the cast tells it from other widgets.
    for (QWidget* w : page->findChildren<QWidget*>())
        if (auto* b = dynamic_cast<ui::components::button::Button*>(w))
            ids.push_back(b->record().id);
    return ids;
}

TEST(AssistantPage, ButtonsFollowTheStatesAndThePlace) {
    Home home("buttons");
    SessionRig rig;
    home.session = rig.session.get();
    // The folder without a settings file is enough for Claude to count as found but not set up.
    fs::create_directories(home.claude().parent_path());
    fs::create_directories(home.codex().parent_path());
    std::ofstream(home.codex()) << "[mcp_servers.zorvik-video-pro]\ncommand = \"/old/zvp\"\n";
    AssistantPage page(home.services());
    std::unique_ptr<QWidget> built(page.build([] {}));
    // The ending is the set_up flag. Claude has no entry, so it gets only true (Set Up); Codex has
    // another copy's entry, so it gets false (Remove) and true (Update).
    EXPECT_EQ(button_ids(built.get()), (std::vector<std::string>{"ai-setup-claude-true", "ai-setup-codex-false",
                                                                 "ai-setup-codex-true", "ai-copy-settings"}));
    EXPECT_EQ(built->findChild<QWidget*>("ai-status")->findChild<QLabel*>("settings-row-title")->text(), "Off");
    home.temporary = true;
    // Exactly the 3 s limit, so the next build reads the files again.
    home.now += std::chrono::seconds(3);
    // The new page is built before reset deletes the old one. From a temporary place both true
    // buttons go, while Remove and the copy button stay.
    built.reset(page.build([] {}));
    EXPECT_EQ(button_ids(built.get()), (std::vector<std::string>{"ai-setup-codex-false", "ai-copy-settings"}));
    // The clock stands still from here on: the status line comes from the session at each build,
    // not from the cached reading.
    rig.session->set_on(true);
    built.reset(page.build([] {}));
    EXPECT_EQ(built->findChild<QWidget*>("ai-status")->findChild<QLabel*>("settings-row-title")->text(),
              "Waiting for an assistant");
    // Without a session the page is its title alone.
    home.session = nullptr;
    built.reset(page.build([] {}));
    EXPECT_TRUE(button_ids(built.get()).empty());
}

}  // namespace
}  // namespace shell::settings
