#pragma once

#include <sys/types.h>

#include <expected>
#include <filesystem>
#include <optional>
#include <string>

#include "common/io_error.h"

namespace shell::ai {

// The program that must sit at the other end of the socket: this very executable, by device
// and inode (so a copy elsewhere, or a replaced file, is another program).
struct AllowedPeer {
    std::filesystem::path program;
    dev_t device = 0;
    ino_t inode = 0;
};

struct PeerError {
    enum class Kind : std::uint8_t { OtherProgram, Unidentified } kind;
    std::filesystem::path image;  // OtherProgram: the peer's program as the system gave it
    common::IoError error;        // Unidentified
};

// "the connection comes from another program" or "the connecting program could not be
// identified: {}".
std::string to_string(const PeerError& error);

std::expected<AllowedPeer, common::IoError> allowed_peer();

// One running process, told apart from a later one that reuses its id by its start time.
struct PeerProcess {
    pid_t pid = 0;
    std::uint64_t started = 0;  // clock ticks after boot
    bool operator==(const PeerProcess&) const = default;
};

// The process at the other end of a connected socket; none when the system does not say.
std::optional<PeerProcess> peer_process(int socket_fd);
// False once the process has ended (also while it is a zombie) or its id went to another.
bool still_running(const PeerProcess& process);

// Checks the peer of a connected socket: the same user as this process, running this program.
std::expected<void, PeerError> identify_peer(int socket_fd, const AllowedPeer& allowed);

}  // namespace shell::ai
