/*
 * Checks how the assistant settings files are edited, first as pure text and then on disk. The two
 * golden tests feed text to the Claude JSON writer and the Codex TOML writer and compare whole
 * results, so spacing and member order are pinned too. The fixture tests run the full change on
 * files in a folder of their own: backup, temporary file, rename, then the status read back from
 * the result. The last test sets environment variables, which belong to the whole process.
 */
#include "shell/ai/assistant_config.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <sstream>

namespace shell::ai {
namespace {

namespace fs = std::filesystem;

const ServerEntry kEntry{"zorvik-tavel", "/opt/zvp/zorvik-video-pro"};
const std::string kLine = R"("zorvik-tavel": {"command":"/opt/zvp/zorvik-video-pro","args":["--mcp"]})";

// Folds the three results of the writer into one string so a table row can state any of them:
// "error: ..." for a refusal, "unchanged" for an empty optional, else the new text. With set_up
// false no entry is passed, which asks for removal.
std::string edit(const std::optional<std::string>& text, bool set_up = true) {
    auto r = write_claude_entry(text, "zorvik-tavel", set_up ? std::optional(kEntry) : std::nullopt);
    if (!r)
        return "error: " + r.error();
    return *r ? **r : "unchanged";
}

TEST(ClaudeSettings, Golden) {
    // Top members are indented by two spaces and servers by four, while the entry's own value
    // stays on one line. Missing, empty and blank input all give this same text.
    const std::string fresh = "{\n  \"mcpServers\": {\n    " + kLine + "\n  }\n}\n";
    struct Case {
        std::optional<std::string> before;
        bool set_up;
        std::string after;
    };
    // Values are copied as they stand, so the line break inside the "theme" array survives while
    // the spacing around its colon is normalised. Error columns count from 1: in {"a":1} x the
    // closing brace is column 7, the space 8 and the stray x 9. Removing the last server leaves an
    // empty "mcpServers" object, not a missing member.
    const Case cases[] = {
        {std::nullopt, true, fresh},
        {"", true, fresh},
        {" \n\t", true, fresh},
        // Other members keep their place and their exact text; the entry is added at the end.
        {"{\"theme\" :  [1,\n   2],\"mcpServers\":{\"other\":{\"command\":\"x\"}}, \"z\":null}", true,
         "{\n  \"theme\": [1,\n   2],\n  \"mcpServers\": {\n    \"other\": {\"command\":\"x\"},\n    " + kLine +
             "\n  },\n  \"z\": null\n}\n"},
        // An entry of ours naming another copy is replaced where it stands.
        {R"({"mcpServers":{"zorvik-tavel":{"command":"/old"},"b":1}})", true,
         "{\n  \"mcpServers\": {\n    " + kLine + ",\n    \"b\": 1\n  }\n}\n"},
        {R"({"mcpServers":[]})", true, "error: \"mcpServers\" is not an object"},
        {"[1]", true, "error: not valid JSON settings (expected '{' at line 1 column 1)"},
        {R"({"a":1} x)", true, "error: not valid JSON settings (trailing characters after the value at line 1 column 9)"},
        {R"({"mcpServers":{"b":1}})", false, "unchanged"},
        {"", false, "unchanged"},
        {R"({"mcpServers":{"zorvik-tavel":{}},"k":2})", false, "{\n  \"mcpServers\": {},\n  \"k\": 2\n}\n"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(edit(c.before, c.set_up), c.after) << c.before.value_or("(no file)");
}

std::string edit_codex(const std::optional<std::string>& text, bool set_up = true) {
    auto r = write_codex_entry(text, "zorvik-tavel", set_up ? std::optional(kEntry) : std::nullopt);
    if (!r)
        return "error: " + r.error();
    return *r ? **r : "unchanged";
}

TEST(CodexSettings, Golden) {
    const std::string table =
        "[mcp_servers.zorvik-tavel]\ncommand = \"/opt/zvp/zorvik-video-pro\"\nargs = [\"--mcp\"]\ntool_timeout_sec = 900\n";
    // The uneven spacing and the comments are deliberate: they must come through the edit byte for
    // byte.
    const std::string mine = "# my settings\nmodel = \"o3\"   # keep\n\n[mcp_servers.other]\ncommand = \"x\"\n";
    struct Case {
        std::optional<std::string> before;
        bool set_up;
        std::string after;
    };
    // Unlike the JSON writer, a replacement here cuts the old table out and appends the new one at
    // the end after a blank line. That is why a result can begin with the blank line that used to
    // follow the old entry. Adding and then removing does not restore the exact bytes either: the
    // separating blank line stays, giving mine + "\n". A comment between the header and the
    // entry's last key goes with the entry, one after that key stays.
    const Case cases[] = {
        {std::nullopt, true, table},
        {mine, true, mine + "\n" + table},
        // An entry naming another copy is replaced; what follows it is kept.
        {"[mcp_servers.zorvik-tavel]\ncommand = \"/old\"\n\n[profiles.x]\ny = 1\n", true,
         "\n[profiles.x]\ny = 1\n\n" + table},
        // The entry ends at its last line of its own: a note after it belongs to what follows.
        {"[mcp_servers.zorvik-tavel]\ncommand = \"/old\"\n\n# keep this note\n[mcp_servers.other]\ncommand = \"npx\"\n",
         true, "\n# keep this note\n[mcp_servers.other]\ncommand = \"npx\"\n\n" + table},
        {"a = 1\n[mcp_servers.zorvik-tavel]\n# old\ncommand = \"/old\"\n# trailing\n", false, "a = 1\n# trailing\n"},
        {mine + "\n" + table, false, mine + "\n"},
        {mine, false, "unchanged"},
        {"mcp_servers = 3\n", true, "error: \"mcp_servers\" is not a table"},
        {"mcp_servers.zorvik-tavel.command = \"/old\"\n", true,
         "error: the entry \"zorvik-tavel\" is written in a form this program cannot safely replace; edit it by hand"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(edit_codex(c.before, c.set_up), c.after) << c.before.value_or("(no file)");
    // Only the start of the message is compared, so the parser's detail in the parentheses is left
    // open.
    EXPECT_TRUE(edit_codex("x = [").starts_with("error: not valid TOML settings ("));
}

struct Files : ::testing::Test {
    // GoogleTest builds the fixture while its test is current, so the name is available here. This
    // member must stay declared before file, which is initialised from it.
    fs::path dir = fs::path(ZVP_TEST_OUTPUT) / ::testing::UnitTest::GetInstance()->current_test_info()->name();
    fs::path file = dir / "claude_desktop_config.json";
    void SetUp() override {
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    // A file that cannot be opened reads as "", the same as an empty one, so a check for absence
    // needs fs::exists instead.
    std::string read(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
};

TEST_F(Files, WritesThroughBackupAndKeepsTheMode) {
    // The unnamed stream is destroyed at the end of the statement, which flushes and closes the
    // file before anything else reads it.
    std::ofstream(file) << R"({"keep":true})";
    ::chmod(file.c_str(), 0640);
    auto out = set_up_assistant({file}, AssistantKind::ClaudeDesktop, "zorvik-tavel", kEntry);
    ASSERT_EQ(out.size(), 1u);
    const auto* written = std::get_if<Written>(&out[0]);
    ASSERT_TRUE(written);
    EXPECT_EQ(written->backup, dir / "claude_desktop_config.json.zorvik-tavel.bak");
    EXPECT_EQ(read(*written->backup), R"({"keep":true})");
    EXPECT_EQ(read(file), "{\n  \"keep\": true,\n  \"mcpServers\": {\n    " + kLine + "\n  }\n}\n");
    // The settings file is replaced by a rename, so its mode would be the temporary file's unless
    // 0640 is carried over.
    EXPECT_EQ(fs::status(file).permissions(), fs::perms(0640));
    EXPECT_FALSE(fs::exists(dir / ".claude_desktop_config.json.zorvik-tavel.tmp"));
    // SetUp must be qualified here: inside a fixture test the plain name finds the fixture's
    // member function, not the status type.
    EXPECT_TRUE(std::holds_alternative<shell::ai::SetUp>(assistant_status(AssistantKind::ClaudeDesktop, {file}, kEntry)));
    // Elsewhere carries the command found in the file, not the one asked about.
    EXPECT_EQ(std::get<Elsewhere>(assistant_status(AssistantKind::ClaudeDesktop, {file},
                                                   ServerEntry{"zorvik-tavel", "/elsewhere"}))
                  .command,
              "/opt/zvp/zorvik-video-pro");
    // Removing twice: the second finds nothing and leaves the file alone.
    EXPECT_TRUE(std::holds_alternative<Written>(set_up_assistant({file}, AssistantKind::ClaudeDesktop, "zorvik-tavel", std::nullopt)[0]));
    EXPECT_TRUE(std::holds_alternative<Unchanged>(set_up_assistant({file}, AssistantKind::ClaudeDesktop, "zorvik-tavel", std::nullopt)[0]));
    EXPECT_TRUE(std::holds_alternative<NotSetUp>(assistant_status(AssistantKind::ClaudeDesktop, {file}, kEntry)));
}

// A link planted at the backup's name is replaced by the backup, and what it pointed to is
// left alone.
TEST_F(Files, PlantedBackupLinkIsNotFollowed) {
    std::ofstream(file) << R"({"keep":true})";
    std::ofstream(dir / "precious") << "precious";
    const fs::path backup = dir / "claude_desktop_config.json.zorvik-tavel.bak";
    fs::create_symlink(dir / "precious", backup);
    auto out = set_up_assistant({file}, AssistantKind::ClaudeDesktop, "zorvik-tavel", kEntry);
    ASSERT_TRUE(std::holds_alternative<Written>(out[0]));
    EXPECT_EQ(read(dir / "precious"), "precious");
    // Reading the backup follows links, so the content check below could not by itself tell a real
    // copy from a link.
    EXPECT_FALSE(fs::is_symlink(backup));
    EXPECT_EQ(read(backup), R"({"keep":true})");
}

TEST_F(Files, FailuresChangeNothing) {
    std::ofstream(file) << R"({"mcpServers":[]})";
    auto out = set_up_assistant({file, dir / "second.json"}, AssistantKind::ClaudeDesktop, "zorvik-tavel", kEntry);
    ASSERT_EQ(out.size(), 1u);  // the first failure stops the rest
    EXPECT_EQ(to_string(std::get<SetupError>(out[0])), file.string() + ": \"mcpServers\" is not an object");
    EXPECT_EQ(read(file), R"({"mcpServers":[]})");
    // A temporary name that cannot be created: the settings file keeps its text.
    std::ofstream(file, std::ios::trunc) << "{}";
    // A folder holds the temporary name because it blocks creating a file there even for root,
    // whom permission bits would not stop.
    fs::create_directories(dir / ".claude_desktop_config.json.zorvik-tavel.tmp");
    out = set_up_assistant({file}, AssistantKind::ClaudeDesktop, "zorvik-tavel", kEntry);
    ASSERT_TRUE(std::holds_alternative<SetupError>(out[0]));
    EXPECT_EQ(read(file), "{}");
    std::ofstream(file, std::ios::trunc) << "[";
    EXPECT_TRUE(std::holds_alternative<Unreadable>(assistant_status(AssistantKind::ClaudeDesktop, {file}, kEntry)));
}

TEST_F(Files, SizeLimitAndCodexStatus) {
    // The limit is inclusive: 4194304 bytes are read, and the one space appended next makes the
    // file too large.
    std::ofstream(file, std::ios::binary) << std::string(4 * 1024 * 1024, ' ');
    EXPECT_TRUE(read_settings_file(file));
    std::ofstream(file, std::ios::app) << ' ';
    EXPECT_EQ(read_settings_file(file).error().cause, "the file is too large");
    // The star unwraps the expected, so this tests the optional inside: a missing file is a
    // success without text, not an error.
    EXPECT_FALSE(*read_settings_file(dir / "missing.json"));
    const fs::path toml = dir / "config.toml";
    // This entry has neither args nor tool_timeout_sec, yet counts as set up because its command
    // matches.
    std::ofstream(toml) << "# mine\n[mcp_servers.zorvik-tavel]\ncommand = \"/opt/zvp/zorvik-video-pro\"\n";
    EXPECT_TRUE(std::holds_alternative<shell::ai::SetUp>(assistant_status(AssistantKind::Codex, {toml}, kEntry)));
    std::ofstream(toml, std::ios::trunc) << "[mcp_servers\n";
    const auto bad = assistant_status(AssistantKind::Codex, {toml}, kEntry);
    ASSERT_TRUE(std::holds_alternative<Unreadable>(bad));
    EXPECT_TRUE(std::get<Unreadable>(bad).message.starts_with("not valid TOML settings ("));
    EXPECT_TRUE(std::holds_alternative<NotFound>(
        assistant_status(AssistantKind::Codex, {dir / "absent" / "config.toml"}, kEntry)));
}

TEST(AssistantFolders, CodexHomeMustBeAbsolute) {
    ::setenv("HOME", "/home/u", 1);
    // A relative path and an empty string are both passed over in favour of the folder under HOME.
    for (const char* v : {"rel/codex", ""}) {
        ::setenv("CODEX_HOME", v, 1);
        EXPECT_EQ(assistant_folders()->codex_home, "/home/u/.codex");
    }
    ::setenv("CODEX_HOME", "/c", 1);
    // No /c folder is made here: the Codex candidate is listed without its folder having to exist.
    EXPECT_EQ(find_assistants(*assistant_folders(), AssistantKind::Codex), std::vector<fs::path>{"/c/config.toml"});
    ::unsetenv("CODEX_HOME");
}

}  // namespace
}  // namespace shell::ai
