#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace shell::ai {

// Where the editor and the --mcp process meet: the private ai folder, the session secret in it,
// the lock the editor holds while it listens, and the socket.
struct AiConnectPaths {
    std::filesystem::path ai_folder;
    std::filesystem::path secret_file;
    std::filesystem::path lock_file;
    std::filesystem::path socket;
    // Set when neither the runtime folder nor the ai folder can hold the socket: the file in the
    // ai folder naming the private folder the editor made for it, with a name nobody can guess
    // (`socket_folder_prefix` followed by random characters); `socket` is then empty and each
    // side reads the record when it needs the socket.
    std::filesystem::path socket_record;
    std::filesystem::path socket_folder_prefix;
    std::string socket_name;
};

// The application identifier with every character other than ASCII letters, digits and "."
// (each byte of a non-ASCII character included) as one "-" per character.
std::string cleaned_app_id(std::string_view app_id);

// 16 lower-case hex digits of SHA-256(the effective uid in decimal, a zero byte, the ai folder).
std::string user_folder_digest(const std::filesystem::path& ai_folder);

// Where the places are looked for; tests put them in folders of their own.
struct MeetingPlaces {
    std::filesystem::path home;                    // the user's home folder
    std::filesystem::path runtime_root = "/run/user";
    std::filesystem::path temporary_root = "/tmp";
};

// Both sides work the places out from the user id and the home folder alone, because an
// assistant's client may start the --mcp process with little more than HOME and PATH: the ai
// folder is HOME/.local/share/<app id>/ai whatever XDG_DATA_HOME says, HOME taken with its links
// resolved and its path tidied, so that two spellings of one home meet at one socket. The socket
// lies in /run/user/<uid> when that is our own folder of mode 0700 (looked at without following a
// link), else in the ai folder when the path fits in a socket address, else in a private folder
// under /tmp that the editor makes and records in the ai folder. Creates nothing.
AiConnectPaths locate_ai_connect_in(std::string_view app_id, const MeetingPlaces& places);

// The same for this user; none when no home folder is known.
std::optional<AiConnectPaths> locate_ai_connect(std::string_view app_id);

// True when the folder is a real folder (not a link) of this user with mode 0700.
bool is_private_folder(const std::filesystem::path& folder);

// The name of the record in the ai folder.
inline constexpr std::string_view kSocketRecord = "socket-folder";

}  // namespace shell::ai
