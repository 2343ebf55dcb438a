#include "shell/ai/peer.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <fmt/format.h>

#include "platform/local_socket/local_socket.h"

namespace shell::ai {
namespace {

using common::IoError;

// The program file of a process: "/proc/PID/exe" names the image the kernel runs; a link text
// ending in " (deleted)" means the file it ran from is gone, which we cannot vouch for.
std::expected<AllowedPeer, IoError> program_of(const std::string& proc_exe) {
    std::error_code ec;
    const auto target = std::filesystem::read_symlink(proc_exe, ec);
    if (ec)
        return std::unexpected(IoError::from_errno(ec.value()));
    if (target.native().ends_with(" (deleted)"))
        return std::unexpected(IoError::other("the program file was removed"));
    struct stat st {};
    if (::stat(proc_exe.c_str(), &st) != 0)
        return std::unexpected(IoError::from_errno(errno));
    return AllowedPeer{target, st.st_dev, st.st_ino};
}

}  // namespace

std::string to_string(const PeerError& error) {
    if (error.kind == PeerError::Kind::OtherProgram)
        return "the connection comes from another program";
    return fmt::format("the connecting program could not be identified: {}", common::to_string(error.error));
}

std::expected<AllowedPeer, IoError> allowed_peer() { return program_of("/proc/self/exe"); }

std::expected<void, PeerError> identify_peer(int socket_fd, const AllowedPeer& allowed) {
    auto cred = platform::local_socket::peer_credentials(socket_fd);
    if (!cred)
        return std::unexpected(PeerError{PeerError::Kind::Unidentified, {}, cred.error()});
    if (cred->uid != ::geteuid())
        return std::unexpected(PeerError{PeerError::Kind::OtherProgram, {}, {}});
    auto peer = program_of(fmt::format("/proc/{}/exe", cred->pid));
    if (!peer)
        return std::unexpected(PeerError{PeerError::Kind::Unidentified, {}, peer.error()});
    if (peer->device != allowed.device || peer->inode != allowed.inode)
        return std::unexpected(PeerError{PeerError::Kind::OtherProgram, peer->program, {}});
    return {};
}

}  // namespace shell::ai
