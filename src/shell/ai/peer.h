#pragma once

#include <sys/types.h>

#include <expected>
#include <filesystem>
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

// Checks the peer of a connected socket: the same user as this process, running this program.
std::expected<void, PeerError> identify_peer(int socket_fd, const AllowedPeer& allowed);

}  // namespace shell::ai
