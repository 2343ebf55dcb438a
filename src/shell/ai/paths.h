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
};

// The application identifier with every character other than ASCII letters, digits and "."
// (each byte of a non-ASCII character included) as one "-" per character.
std::string cleaned_app_id(std::string_view app_id);

// 16 lower-case hex digits of SHA-256(the effective uid in decimal, a zero byte, the ai folder).
std::string user_folder_digest(const std::filesystem::path& ai_folder);

// From the application identifier; none when there is no per-user data folder. Creates
// nothing. The socket lies in $XDG_RUNTIME_DIR when that is an absolute folder of ours of mode
// 0700, else in the ai folder.
std::optional<AiConnectPaths> locate_ai_connect(std::string_view app_id);

}  // namespace shell::ai
