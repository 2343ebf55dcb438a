#include "shell/ai/peer.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <iterator>
#include <sstream>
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

// The state letter and the start time of a process from "/proc/PID/stat"; the name before them
// is in parentheses and may hold anything, so the fields are counted after its last ")".
std::optional<std::pair<char, std::uint64_t>> stat_of(pid_t pid) {
    std::ifstream in(fmt::format("/proc/{}/stat", pid));
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const auto close = text.rfind(')');
    if (close == std::string::npos)
        return std::nullopt;
    std::istringstream fields(text.substr(close + 1));
    char state = 0;
    fields >> state;
    // The start time is the 22nd field; the state is the 3rd.
    std::string skipped;
    for (int field = 4; field < 22 && fields >> skipped; ++field) {
    }
    std::uint64_t started = 0;
    if (!(fields >> started))
        return std::nullopt;
    return std::pair{state, started};
}

}  // namespace

std::optional<PeerProcess> peer_process(int socket_fd) {
    auto cred = platform::local_socket::peer_credentials(socket_fd);
    if (!cred || cred->pid <= 0)
        return std::nullopt;
    auto stat = stat_of(cred->pid);
    if (!stat)
        return std::nullopt;
    return PeerProcess{cred->pid, stat->second};
}

bool still_running(const PeerProcess& process) {
    auto stat = stat_of(process.pid);
    return stat && stat->first != 'Z' && stat->first != 'X' && stat->second == process.started;
}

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
