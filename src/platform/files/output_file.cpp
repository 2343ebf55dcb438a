#include "platform/files/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace platform::files {
namespace {

std::unexpected<common::IoError> last_error() {
    return std::unexpected(common::IoError::from_errno(errno));
}

}  // namespace

std::expected<OutputFile, common::IoError> OutputFile::create_new(const std::filesystem::path& path) {
    // O_EXCL with O_CREAT fails on any existing name and never follows a link at it; O_NOFOLLOW
    // says the same once more for readers of this line.
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0)
        return last_error();
    return OutputFile(fd);
}

OutputFile& OutputFile::operator=(OutputFile&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = other.fd_;
        other.fd_ = -1;
    }
    return *this;
}

OutputFile::~OutputFile() {
    if (fd_ >= 0)
        ::close(fd_);
}

std::expected<void, common::IoError> OutputFile::write_all(std::span<const uint8_t> bytes) {
    const uint8_t* data = bytes.data();
    size_t left = bytes.size();
    while (left > 0) {
        ssize_t n = ::write(fd_, data, left);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return last_error();
        }
        data += n;
        left -= static_cast<size_t>(n);
    }
    return {};
}

std::expected<void, common::IoError> OutputFile::flush() {
    if (::fsync(fd_) != 0)
        return last_error();
    return {};
}

std::expected<void, common::IoError> OutputFile::set_permissions(mode_t mode) {
    if (::fchmod(fd_, mode) != 0)
        return last_error();
    return {};
}

std::expected<void, common::IoError> OutputFile::set_owner(uid_t owner, gid_t group) {
    if (::fchown(fd_, owner, group) != 0)
        return last_error();
    return {};
}

std::expected<void, common::IoError> OutputFile::close() {
    int rc = ::close(fd_);
    fd_ = -1;
    // Linux releases the descriptor even when close reports EINTR; retrying could close another.
    if (rc != 0 && errno != EINTR)
        return last_error();
    return {};
}

}  // namespace platform::files
