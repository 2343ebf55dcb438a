/*
 * Reads and edits the settings files of two assistants so that they start this program as a
 * server, and reports whether they already do. Setting up reads a file, builds the complete new
 * text in memory, writes a backup and then replaces the file. JSON is edited as members with raw
 * value text and TOML as lines, so what belongs to others keeps its spelling. Both writers return
 * an empty optional when there is nothing to remove, and an error when the file cannot be edited;
 * in either case nothing is written.
 */
#include "shell/ai/assistant_config.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fmt/format.h>
#include <fstream>
#include <toml++/toml.h>

#include "common/io_error.h"
#include "common/utf8.h"
#include "json/parse.h"
#include "json/write.h"
#include "platform/folders/folders.h"
#include "shell/ai/identity.h"

namespace shell::ai {
namespace {

namespace fs = std::filesystem;

constexpr std::size_t kSettingsLimit = 4 * 1024 * 1024;

std::string os_error(int code) { return common::to_string(common::IoError::from_errno(code)); }

// A relative or empty value counts as unset, so the caller falls back to the folder under home.
std::optional<fs::path> absolute_env(const char* name) {
    const char* v = std::getenv(name);
    if (!v || v[0] != '/')
        return std::nullopt;
    return fs::path(v);
}

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

std::string_view trimmed(std::string_view s) {
    std::size_t a = 0, b = s.size();
    while (a < b && is_space(s[a]))
        ++a;
    while (b > a && is_space(s[b - 1]))
        --b;
    return s.substr(a, b - a);
}

// A path that does not exist cannot be resolved and comes back as given. Status checks can
// therefore still compare a missing program, and set-up can still create a file that is not there
// yet.
fs::path canonical_or_same(const fs::path& p) {
    std::error_code ec;
    auto c = fs::canonical(p, ec);
    return ec ? p : c;
}

// An empty result has two meanings: with `error` set the settings could not be read, with `error`
// untouched there is no entry or no string command in it. Callers must look at `error` first.
std::optional<std::string> claude_command(const std::string& text, std::string_view name, std::string& error) {
    auto top = read_json_members(text);
    if (!top) {
        error = top.error();
        return std::nullopt;
    }
    auto servers = mcp_servers_members(*top);
    if (!servers) {
        error = servers.error();
        return std::nullopt;
    }
    for (const auto& m : *servers)
        if (m.key == name) {
            auto v = json::parse(m.raw);
            const json::Value* c = v ? v->find("command") : nullptr;
            if (c && c->is_string())
                return std::string(c->as_string());
            return std::nullopt;
        }
    return std::nullopt;
}

std::optional<std::string> codex_command(const std::string& text, std::string_view name, std::string& error) {
    try {
        toml::table doc = toml::parse(text);
        // Looking up a missing table or key gives an empty node instead of throwing, so a file
        // without the entry ends as an empty result with no error.
        if (auto command = doc["mcp_servers"][name]["command"].value<std::string>())
            return *command;
    } catch (const toml::parse_error& e) {
        error = fmt::format("not valid TOML settings ({})", e.description());
    }
    return std::nullopt;
}

}  // namespace

std::optional<AssistantFolders> assistant_folders() {
    const auto home = platform::folders::home();
    if (!home)
        return std::nullopt;
    return AssistantFolders{absolute_env("XDG_CONFIG_HOME").value_or(*home / ".config"),
                            absolute_env("CODEX_HOME").value_or(*home / ".codex")};
}

std::optional<ServerEntry> server_entry() {
    auto program = platform::folders::program_path();
    if (!program)
        return std::nullopt;
    return ServerEntry{app_identity().identifier, *program};
}

std::vector<fs::path> find_assistants(const AssistantFolders& folders, AssistantKind kind) {
    // The Codex path is returned whether or not its folder exists, while Claude's needs its
    // folder. `assistant_status` checks the folder again, and `set_up_assistant` creates it if
    // needed.
    if (kind == AssistantKind::Codex)
        return {folders.codex_home / "config.toml"};
    const fs::path claude = folders.config / "Claude";
    std::error_code ec;
    if (!fs::is_directory(claude, ec))
        return {};
    return {claude / "claude_desktop_config.json"};
}

std::string to_string(const SetupError& error) { return fmt::format("{}: {}", error.path, error.cause); }

// An empty optional means that no file exists, which is different from an existing file with no
// bytes: only the latter gets a backup later.
std::expected<std::optional<std::string>, SetupError> read_settings_file(const fs::path& path) {
    // Without O_NONBLOCK, opening a FIFO would wait for a writer before the check for a regular
    // file could turn it down.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT)
            return std::nullopt;
        return std::unexpected(SetupError{path.string(), os_error(errno)});
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return std::unexpected(SetupError{path.string(), "not a regular file"});
    }
    std::string bytes;
    char chunk[65536];
    // Reading goes on until the limit is passed, not just reached: a file of exactly 4 MiB gets
    // one more read, which returns 0, and is accepted. One byte more is refused. The size from
    // `fstat` is not relied on, as the file may grow meanwhile.
    while (bytes.size() <= kSettingsLimit) {
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            // Saved first, because `close` may overwrite errno.
            const int e = errno;
            ::close(fd);
            return std::unexpected(SetupError{path.string(), os_error(e)});
        }
        if (n == 0)
            break;
        bytes.append(chunk, static_cast<std::size_t>(n));
    }
    ::close(fd);
    if (bytes.size() > kSettingsLimit)
        return std::unexpected(SetupError{path.string(), "the file is too large"});
    return bytes;
}

// Splits an object into its keys and the raw text of their values, in file order. Values are
// skipped over, not converted, so a number such as 1.0 is written back exactly as it stood. Blank
// text counts as an empty object.
std::expected<JsonMembers, std::string> read_json_members(std::string_view text) {
    if (trimmed(text).empty())
        return JsonMembers{};
    auto fail = [](const json::ParseError& e) {
        return std::unexpected(fmt::format("not valid JSON settings ({})", json::to_string(e)));
    };
    json::Reader r(text);
    if (auto ok = r.begin_object(); !ok)
        return fail(ok.error());
    JsonMembers members;
    for (;;) {
        auto key = r.next_key();
        if (!key)
            return fail(key.error());
        if (!*key)
            break;
        // The raw text has to begin at the value itself, because `mcp_servers_members` tests its
        // first character for '{'.
        std::size_t start = r.offset();
        while (start < text.size() && is_space(text[start]))
            ++start;
        if (auto ok = r.skip_value(); !ok)
            return fail(ok.error());
        members.push_back({std::move(**key), std::string(text.substr(start, r.offset() - start))});
    }
    if (auto ok = r.finish(); !ok)
        return fail(ok.error());
    return members;
}

// A missing member gives an empty list, ready for a first entry. A member of another type is an
// error, so it is never overwritten with an object.
std::expected<JsonMembers, std::string> mcp_servers_members(const JsonMembers& top) {
    for (const auto& m : top)
        if (m.key == "mcpServers") {
            if (m.raw.empty() || m.raw.front() != '{')
                return std::unexpected(std::string("\"mcpServers\" is not an object"));
            return read_json_members(m.raw);
        }
    return JsonMembers{};
}

// An existing key keeps its place in the file; a new one goes last.
void set_member(JsonMembers& members, std::string_view key, std::string raw) {
    for (auto& m : members)
        if (m.key == key) {
            m.raw = std::move(raw);
            return;
        }
    members.push_back({std::string(key), std::move(raw)});
}

// `width` is the indent of the closing brace, and members stand two further in: a width of 2 puts
// members at column 4 and the brace at 2. The opening brace gets no indent because it follows a
// key. Raw values keep their own line breaks and indents.
std::string write_json_members(const JsonMembers& members, std::size_t width) {
    if (members.empty())
        return "{}";
    std::string out = "{\n";
    for (std::size_t i = 0; i < members.size(); ++i) {
        if (i)
            out += ",\n";
        out.append(width + 2, ' ');
        json::write_string(members[i].key, out);
        out += ": ";
        out += members[i].raw;
    }
    out += '\n';
    out.append(width, ' ');
    out += '}';
    return out;
}

std::expected<std::optional<std::string>, std::string> write_claude_entry(const std::optional<std::string>& text,
                                                                          std::string_view name,
                                                                          const std::optional<ServerEntry>& entry) {
    auto top = read_json_members(text.value_or(""));
    if (!top)
        return std::unexpected(top.error());
    auto servers = mcp_servers_members(*top);
    if (!servers)
        return std::unexpected(servers.error());
    if (entry) {
        json::Object value;
        value.insert("command", common::utf8_lossy(entry->command.native()));
        value.insert("args", json::Array{json::Value("--mcp")});
        // The entry's whole value is replaced, so members it had besides these two are not kept.
        set_member(*servers, name, json::to_text(value));
    } else {
        // The size before and after tells whether the name was there; if not, the file needs no
        // rewrite.
        const auto before = servers->size();
        std::erase_if(*servers, [&](const JsonMember& m) { return m.key == name; });
        if (servers->size() == before)
            return std::nullopt;
    }
    set_member(*top, "mcpServers", write_json_members(*servers, 2));
    return write_json_members(*top, 0) + "\n";
}

namespace {

std::string trim_view(std::string_view s) { return std::string(trimmed(s)); }

// The line ranges of the text: [start, end) of each line, line break included.
std::vector<std::pair<std::size_t, std::size_t>> lines_of(const std::string& text) {
    std::vector<std::pair<std::size_t, std::size_t>> out;
    std::size_t start = 0;
    while (start < text.size()) {
        auto nl = text.find('\n', start);
        // A last line without a break ends with the text: "a\nb" gives [0, 2) and [2, 3).
        const std::size_t end = nl == std::string::npos ? text.size() : nl + 1;
        out.emplace_back(start, end);
        start = end;
    }
    return out;
}

// Goes by the first character alone, so a line of a multi-line array that starts with '[' passes
// too. `write_codex_entry` compares the parsed result at the end because of such misreadings.
bool is_header(const std::string& line) { return !line.empty() && line.front() == '['; }

std::string toml_string(std::string_view s) {
    std::string out = "\"";
    for (char c : s) {
        if (c == '"' || c == '\\')
            out += '\\';
        if (static_cast<unsigned char>(c) < 0x20) {
            out += fmt::format("\\u{:04X}", static_cast<unsigned char>(c));
            continue;
        }
        out += c;
    }
    return out + "\"";
}

}  // namespace

// Cuts our table out of the text by lines, appends the new one, then parses the result and
// compares it with the document it should equal. Writing out the parsed document instead would
// lose comments and layout.
std::expected<std::optional<std::string>, std::string> write_codex_entry(const std::optional<std::string>& text,
                                                                         std::string_view name,
                                                                         const std::optional<ServerEntry>& entry) {
    const std::string old = text.value_or("");
    toml::table doc;
    try {
        doc = toml::parse(old);
    } catch (const toml::parse_error& e) {
        return std::unexpected(fmt::format("not valid TOML settings ({})", e.description()));
    }
    toml::node* servers = doc.get("mcp_servers");
    if (servers && !servers->is_table())
        return std::unexpected(std::string("\"mcp_servers\" is not a table"));
    // The parser finds the entry in whatever form it is written; the line scan below knows only
    // its own table header. `present` without `found` means the scan missed it.
    const bool present = servers && servers->as_table()->contains(name);
    if (!entry && !present)
        return std::nullopt;
    // Our table as its header writes it, and the block it spans: up to its last line that is
    // neither blank nor a comment. Blank lines and comments after that belong to what follows.
    const std::string header = fmt::format("[mcp_servers.{}]", name);
    std::string out, tail;
    bool found = false, in_ours = false;
    // For our header, a command line, a blank line, a comment and then [other], the first two are
    // dropped. The blank line and comment wait in `tail` and go out ahead of [other]. Had another
    // key followed them instead, they would be dropped as part of the entry.
    for (auto [a, b] : lines_of(old)) {
        const std::string line = old.substr(a, b - a);
        const std::string bare = trim_view(line);
        if (is_header(bare)) {
            out += tail;
            tail.clear();
            // The closing bracket is part of `header`, so a subtable such as
            // [mcp_servers.name.env] does not match. Its lines stay in `out`, and the comparison
            // below then refuses the edit.
            in_ours = bare == header || bare.starts_with(header + " ") || bare.starts_with(header + "#");
            if (in_ours) {
                found = true;
                continue;
            }
        }
        if (!in_ours)
            out += line;
        else if (bare.empty() || bare.front() == '#')
            tail += line;
        else
            tail.clear();  // the entry goes on: what lay between is part of it
    }
    out += tail;
    if (entry) {
        // A file ending in "a = 1" without a line break gets one, then a blank line before our
        // header. At the end of the file, no key of another table can fall under that header.
        if (!out.empty() && out.back() != '\n')
            out += '\n';
        if (!out.empty())
            out += '\n';
        out += header + "\n";
        out += "command = " + toml_string(common::utf8_lossy(entry->command.native())) + "\n";
        out += "args = [\"--mcp\"]\n";
        // These lines and the values in `ours` below must stay the same, or the comparison refuses
        // every set-up.
        out += "tool_timeout_sec = 900\n";
    }
    // What the file must mean afterwards: the old document with our entry replaced or gone.
    toml::table intended = doc;
    // Removing the only server also removes the header that implied the parent table. Both sides
    // get an empty one, so that this difference does not count.
    if (!intended.contains("mcp_servers"))
        intended.insert("mcp_servers", toml::table{});
    toml::table& intended_servers = *intended.get("mcp_servers")->as_table();
    intended_servers.erase(name);
    if (entry) {
        toml::table ours;
        ours.insert("command", common::utf8_lossy(entry->command.native()));
        ours.insert("args", toml::array{"--mcp"});
        ours.insert("tool_timeout_sec", 900);
        intended_servers.insert(name, std::move(ours));
    }
    toml::table written;
    try {
        written = toml::parse(out);
    } catch (const toml::parse_error&) {
        written = toml::table{};
    }
    if (!written.contains("mcp_servers"))
        written.insert("mcp_servers", toml::table{});
    // An inline entry, as in mcp_servers = { name = { ... } }, ends here: the scan cannot find it,
    // and the file is left as it is.
    if (written != intended || (present && !found))
        return std::unexpected(fmt::format(
            "the entry \"{}\" is written in a form this program cannot safely replace; edit it by hand", name));
    return out;
}

// NotFound means that no candidate's folder exists. Otherwise SetUp from one file outweighs the
// rest, and without it the last status other than NotSetUp stands: Elsewhere followed by
// Unreadable gives Unreadable.
AssistantStatus assistant_status(AssistantKind kind, const std::vector<fs::path>& candidates,
                                 const ServerEntry& entry) {
    std::error_code ec;
    bool any_folder = false;
    AssistantStatus combined = NotSetUp{};
    for (const auto& path : candidates) {
        if (!fs::is_directory(path.parent_path(), ec))
            continue;
        any_folder = true;
        auto bytes = read_settings_file(path);
        AssistantStatus status = NotSetUp{};
        if (!bytes) {
            status = Unreadable{to_string(bytes.error())};
        } else if (*bytes) {
            std::string error;
            auto command = kind == AssistantKind::ClaudeDesktop ? claude_command(**bytes, entry.name, error)
                                                                : codex_command(**bytes, entry.name, error);
            if (!error.empty())
                status = Unreadable{error};
            else if (command)
                status = canonical_or_same(*command) == canonical_or_same(entry.command) ? AssistantStatus(SetUp{})
                                                                                        : Elsewhere{*command};
        }
        if (std::holds_alternative<SetUp>(combined))
            continue;
        if (std::holds_alternative<SetUp>(status) || std::holds_alternative<Elsewhere>(status) ||
            std::holds_alternative<Unreadable>(status))
            combined = status;
    }
    if (!any_folder)
        return NotFound{};
    return combined;
}

namespace {

// Writes a temporary file and renames it over the target, so a reader sees the old text or the new
// one, never a part. The temporary file is in the same folder because a rename cannot cross file
// systems.
std::expected<void, std::string> replace_file(const fs::path& path, const std::string& text, std::string_view name) {
    const fs::path tmp = path.parent_path() / fmt::format(".{}.{}.tmp", path.filename().string(), name);
    struct stat st {};
    // A link planted where the file goes is replaced, never written through, and lends no mode.
    const bool had_mode = ::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
    ::unlink(tmp.c_str());
    // O_EXCL makes the open fail if something takes the name again after the unlink. The file
    // stays private to its owner while it is filled, and keeps this mode when there was no regular
    // file to take one from.
    const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return std::unexpected(os_error(errno));
    // The error code is passed by value, so the `close` and `unlink` here cannot change it.
    auto fail = [&](int e) {
        ::close(fd);
        ::unlink(tmp.c_str());
        return std::unexpected(os_error(e));
    };
    // Set on the open file because the umask would cut a mode given to `open`. The mask keeps the
    // permission bits and drops the file type.
    if (had_mode && ::fchmod(fd, st.st_mode & 07777) != 0)
        return fail(errno);
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        // A write of zero bytes sets no errno and would repeat for ever, so it is reported as an
        // input/output error.
        if (n <= 0)
            return fail(n < 0 ? errno : EIO);
        done += static_cast<std::size_t>(n);
    }
    // The data has to reach the disk before the rename, or a crash could leave the real name on an
    // incomplete file.
    if (::fsync(fd) != 0)
        return fail(errno);
    ::close(fd);
    if (::rename(tmp.c_str(), path.c_str()) != 0) {
        const int e = errno;
        ::unlink(tmp.c_str());
        return std::unexpected(os_error(e));
    }
    return {};
}

}  // namespace

// Stops at the first failure and returns the outcomes so far with the error last; files already
// written stay written, and later candidates are not touched.
std::vector<SetupOutcome> set_up_assistant(const std::vector<fs::path>& candidates, AssistantKind kind,
                                           std::string_view name, const std::optional<ServerEntry>& entry) {
    std::vector<SetupOutcome> outcomes;
    for (const auto& candidate : candidates) {
        std::error_code ec;
        // Removal has nothing to do where no file exists, and such a candidate gets no outcome at
        // all.
        if (!entry && !fs::is_regular_file(candidate, ec))
            continue;
        // Links are resolved first, so the file a settings link points to is replaced and the link
        // itself survives the rename.
        const fs::path path = canonical_or_same(candidate);
        auto failed = [&](std::string cause) {
            outcomes.push_back(SetupError{path.string(), std::move(cause)});
            return outcomes;
        };
        auto bytes = read_settings_file(path);
        if (!bytes) {
            outcomes.push_back(bytes.error());
            return outcomes;
        }
        auto text = kind == AssistantKind::ClaudeDesktop ? write_claude_entry(*bytes, name, entry)
                                                         : write_codex_entry(*bytes, name, entry);
        if (!text)
            return failed(text.error());
        if (!*text) {
            outcomes.push_back(Unchanged{path});
            continue;
        }
        const fs::path folder = path.parent_path();
        if (folder.empty())
            return failed("no folder");
        fs::create_directories(folder, ec);
        if (ec)
            return failed(os_error(ec.value()));
        std::optional<fs::path> backup;
        // The backup has to succeed before the settings are touched. It takes the place of the one
        // from an earlier run, so it holds the text from just before this change.
        if (*bytes) {
            backup = folder / fmt::format("{}.{}.bak", path.filename().string(), name);
            // The bytes just read, through a file of our own: copying would follow a link
            // planted at the backup's name and write wherever it points.
            if (auto ok = replace_file(*backup, **bytes, name); !ok)
                return failed(ok.error());
        }
        if (auto ok = replace_file(path, **text, name); !ok)
            return failed(ok.error());
        outcomes.push_back(Written{path, backup});
    }
    return outcomes;
}

}  // namespace shell::ai
