#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace shell::ai {

// The outside assistants whose settings files can name this program as a tool server.
enum class AssistantKind : std::uint8_t { ClaudeDesktop = 0, Codex = 1 };

struct AssistantFolders {
    std::filesystem::path config;      // $XDG_CONFIG_HOME when absolute, else ~/.config
    std::filesystem::path codex_home;  // $CODEX_HOME when absolute, else ~/.codex
};
std::optional<AssistantFolders> assistant_folders();

// The entry the assistants are given: its fixed name and this program's own path.
struct ServerEntry {
    std::string name;
    std::filesystem::path command;
};
std::optional<ServerEntry> server_entry();

// The candidate settings files, in order. Claude Desktop's is kept only when its folder exists.
std::vector<std::filesystem::path> find_assistants(const AssistantFolders& folders, AssistantKind kind);

struct NotFound {};
struct NotSetUp {};
struct SetUp {};
struct Elsewhere {
    std::string command;
};
struct Unreadable {
    std::string message;
};
using AssistantStatus = std::variant<NotFound, NotSetUp, SetUp, Elsewhere, Unreadable>;

AssistantStatus assistant_status(AssistantKind kind, const std::vector<std::filesystem::path>& candidates,
                                 const ServerEntry& entry);

struct SetupError {
    std::string path;
    std::string cause;
};
std::string to_string(const SetupError& error);  // "{path}: {cause}"

// The bytes of a settings file (at most 4 MiB), or none when it does not exist.
std::expected<std::optional<std::string>, SetupError> read_settings_file(const std::filesystem::path& path);

// One JSON object's members in file order, each with its value's exact text.
struct JsonMember {
    std::string key;
    std::string raw;
};
using JsonMembers = std::vector<JsonMember>;
std::expected<JsonMembers, std::string> read_json_members(std::string_view text);
std::expected<JsonMembers, std::string> mcp_servers_members(const JsonMembers& top);
void set_member(JsonMembers& members, std::string_view key, std::string raw);
std::string write_json_members(const JsonMembers& members, std::size_t width);

// The new text of a Claude Desktop settings file with the entry added or replaced (or, without
// an entry, removed); none when nothing changes.
std::expected<std::optional<std::string>, std::string> write_claude_entry(const std::optional<std::string>& text,
                                                                          std::string_view name,
                                                                          const std::optional<ServerEntry>& entry);

// The same for a Codex settings file. The text is edited as text, keeping every comment and
// layout; the result is read back and must equal the intended document, else the edit is
// refused (an entry written in a form the edit cannot safely replace).
std::expected<std::optional<std::string>, std::string> write_codex_entry(const std::optional<std::string>& text,
                                                                         std::string_view name,
                                                                         const std::optional<ServerEntry>& entry);

struct Written {
    std::filesystem::path path;
    std::optional<std::filesystem::path> backup;
};
struct Unchanged {
    std::filesystem::path path;
};
using SetupOutcome = std::variant<Written, Unchanged, SetupError>;

// Applies the change to each candidate in turn through a backup copy and a complete temporary
// file renamed over the settings file; stops after the first failure.
std::vector<SetupOutcome> set_up_assistant(const std::vector<std::filesystem::path>& candidates, AssistantKind kind,
                                           std::string_view name, const std::optional<ServerEntry>& entry);

}  // namespace shell::ai
