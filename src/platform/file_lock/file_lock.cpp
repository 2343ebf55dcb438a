/*
 * Takes an exclusive lock on a whole file without waiting and returns it as a HeldLock, which owns
 * the descriptor that carries the lock.
 */
#include "platform/file_lock/file_lock.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace platform::file_lock {

HeldLock& HeldLock::operator=(HeldLock&& other) noexcept {
    if (this != &other) {
        release();
        fd_ = other.fd_;
        other.fd_ = -1;
    }
    return *this;
}

HeldLock::~HeldLock() { release(); }

void HeldLock::release() {
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
}

std::expected<HeldLock, LockFailure> try_lock_file(const std::filesystem::path& path) {
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600);
    if (fd < 0)
        return std::unexpected(LockFailure{LockFailure::Kind::Open, common::IoError::from_errno(errno)});
    struct flock whole {};
    whole.l_type = F_WRLCK;
    whole.l_whence = SEEK_SET;
    whole.l_start = 0;
    whole.l_len = 0;  // to the end, however far it grows
    // This lock belongs to the open file description, not the process, so a second open within the
    // same process conflicts as well.
    if (::fcntl(fd, F_OFD_SETLK, &whole) != 0) {
        // Saved first, as close may overwrite errno.
        const int code = errno;
        ::close(fd);
        return std::unexpected(LockFailure{LockFailure::Kind::Taken, common::IoError::from_errno(code)});
    }
    return HeldLock(fd);
}

}  // namespace platform::file_lock
