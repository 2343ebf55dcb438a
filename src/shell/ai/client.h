#pragma once

#include <expected>
#include <memory>
#include <string>
#include <variant>

#include "common/io_error.h"
#include "shell/ai/paths.h"
#include "shell/ai/peer.h"
#include "shell/ai/wire.h"

namespace shell::ai {

// Why the --mcp side could not reach the editor.
struct ConnectError {
    enum class Kind : std::uint8_t {
        NotRunning,  // no secret, no socket, or the connection closed in the greeting: start the app
        Io,          // reached, but not usable (busy, an unexpected answer)
        Rejected,    // the app refused, or it is not this program: the text is for the user
    } kind;
    common::IoError io;
    std::string text;
};

// The session secret as the editor wrote it: our own regular file, no group or other access,
// at most 256 bytes, white space trimmed. None when any of that fails.
std::optional<std::string> read_secret(const std::filesystem::path& file);

// Where the socket is now: the paths' own, or the one in the folder the record names while that
// folder is this user's own and private; none without one.
std::optional<std::filesystem::path> current_socket(const AiConnectPaths& paths);

// Opens the socket, checks the editor at the other end, greets it and waits for its welcome.
std::expected<std::shared_ptr<Stream>, ConnectError> connect_bridge(const AiConnectPaths& paths,
                                                                    std::string_view client,
                                                                    const AllowedPeer& allowed);

}  // namespace shell::ai
