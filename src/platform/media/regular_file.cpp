/*
 * Opens and reads regular files through a descriptor that the object owns. open checks the path,
 * then the descriptor it got, and the reads that follow use that descriptor, so a later rename
 * cannot redirect them.
 */
#include "platform/media/regular_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>

namespace platform::media {

std::expected<RegularFile, common::IoError> RegularFile::open(const std::filesystem::path& path) {
    struct stat before {};
    if (::stat(path.c_str(), &before) != 0) {
        return std::unexpected(common::IoError::from_errno(errno));
    }
    if (!S_ISREG(before.st_mode)) {
        return std::unexpected(common::IoError::other(kNotARegularFile));
    }
    // O_NONBLOCK keeps the open itself from waiting should the name have become a FIFO meanwhile.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) {
        return std::unexpected(common::IoError::from_errno(errno));
    }
    // Takes ownership at once, so the early returns below close the descriptor. They read errno
    // before that close can change it.
    RegularFile file(fd);
    struct stat after {};
    if (::fstat(fd, &after) != 0) {
        return std::unexpected(common::IoError::from_errno(errno));
    }
    if (!S_ISREG(after.st_mode)) {
        return std::unexpected(common::IoError::other(kNotARegularFile));
    }
    // The flag was wanted for the open alone; it is cleared so that the caller gets an ordinary
    // blocking descriptor.
    int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        return std::unexpected(common::IoError::from_errno(errno));
    }
    return file;
}

RegularFile& RegularFile::operator=(RegularFile&& other) noexcept {
    // Without this test a self-move would close the descriptor it is meant to keep.
    if (this != &other) {
        if (fd_ >= 0) {
            ::close(fd_);
        }
        fd_ = other.fd_;
        other.fd_ = -1;
    }
    return *this;
}

RegularFile::~RegularFile() {
    if (fd_ >= 0) {
        ::close(fd_);
    }
}

std::expected<uint64_t, common::IoError> RegularFile::size() const {
    struct stat st {};
    if (::fstat(fd_, &st) != 0) {
        return std::unexpected(common::IoError::from_errno(errno));
    }
    return static_cast<uint64_t>(st.st_size);
}

// pread leaves the descriptor's position alone and may return less than asked, hence the loop. For
// an 11-byte file, 16 bytes at offset 6 give 5, then 0, and the result is 5. An error after a
// partial read discards the count.
std::expected<size_t, common::IoError> RegularFile::read_at(uint64_t offset, void* buffer,
                                                            size_t length) const {
    size_t done = 0;
    auto* out = static_cast<unsigned char*>(buffer);
    while (done < length) {
        ssize_t n = ::pread(fd_, out + done, length - done, static_cast<off_t>(offset + done));
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return std::unexpected(common::IoError::from_errno(errno));
        }
        if (n == 0) {
            break;
        }
        done += static_cast<size_t>(n);
    }
    return done;
}

}  // namespace platform::media
