/*
 * Opens and reads regular files only, reporting failures as values. read_regular_file opens the
 * path and hands over to read_all, which sizes a buffer from the current file size and fills it
 * through read_at. Reads name their offset and leave the descriptor's position alone, so they do
 * not depend on each other's order. The limit is checked before and after reading, because the
 * file can grow in between.
 */
#include "platform/files/regular_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <limits>
#include <new>
#include <stdexcept>

namespace platform::files {
namespace {

std::unexpected<common::IoError> last_error() {
    return std::unexpected(common::IoError::from_errno(errno));
}

std::unexpected<ReadAllError> read_error(ReadAllError::Kind kind, uint64_t size = 0) {
    return std::unexpected(ReadAllError{kind, {}, size});
}

}  // namespace

std::expected<RegularFile, common::IoError> RegularFile::open(const std::filesystem::path& path) {
    // Checked before opening, since opening a device can itself have side effects.
    struct stat before {};
    if (::stat(path.c_str(), &before) != 0)
        return last_error();
    if (!S_ISREG(before.st_mode))
        return std::unexpected(common::IoError::other(kNotARegularFile));
    // The path may lead elsewhere by now: O_NONBLOCK keeps a FIFO from stalling the open, O_NOCTTY
    // keeps a terminal from becoming the controlling one, and the fstat below judges what was
    // really opened.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0)
        return last_error();
    // Owned from here on, so each later return closes the descriptor.
    RegularFile file(fd, {});
    if (::fstat(fd, &file.info_) != 0)
        return last_error();
    if (!S_ISREG(file.info_.st_mode))
        return std::unexpected(common::IoError::other(kNotARegularFile));
    // Non-blocking mode was wanted for the open alone.
    int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0)
        return last_error();
    return file;
}

RegularFile& RegularFile::operator=(RegularFile&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = other.fd_;
        info_ = other.info_;
        other.fd_ = -1;
    }
    return *this;
}

RegularFile::~RegularFile() {
    if (fd_ >= 0)
        ::close(fd_);
}

std::expected<uint64_t, common::IoError> RegularFile::size() const {
    struct stat st {};
    if (::fstat(fd_, &st) != 0)
        return last_error();
    return static_cast<uint64_t>(st.st_size);
}

std::expected<size_t, common::IoError> RegularFile::read_at(uint64_t offset, void* buffer,
                                                            size_t length) const {
    size_t done = 0;
    auto* out = static_cast<unsigned char*>(buffer);
    while (done < length) {
        const uint64_t at = offset + done;
        // The position must neither wrap nor exceed the signed off_t; with a 64-bit off_t an
        // offset of 2^63 gives EINVAL. A length of zero skips the loop and returns 0 for whatever
        // offset.
        if (at < offset || at > static_cast<uint64_t>(std::numeric_limits<off_t>::max()))
            return std::unexpected(common::IoError::from_errno(EINVAL));
        ssize_t n = ::pread(fd_, out + done, length - done, static_cast<off_t>(at));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return last_error();
        }
        // End of file, the one case where fewer bytes than asked for are returned as success.
        if (n == 0)
            break;
        done += static_cast<size_t>(n);
    }
    return done;
}

std::expected<std::vector<uint8_t>, ReadAllError> RegularFile::read_all(uint64_t limit) const {
    auto size = this->size();
    if (!size)
        return std::unexpected(ReadAllError{ReadAllError::Kind::Io, size.error(), 0});
    if (*size > limit)
        return read_error(ReadAllError::Kind::TooLarge, *size);

    // Reading goes one byte past the limit, so that a file that grew beyond it meanwhile shows.
    const uint64_t cap = limit == std::numeric_limits<uint64_t>::max() ? limit : limit + 1;
    std::vector<uint8_t> bytes;
    auto grow_to = [&](uint64_t length) {
        // resize throws when the length cannot be had; false lets the caller report NoMemory
        // instead.
        try {
            bytes.resize(static_cast<size_t>(length));
            return true;
        } catch (const std::bad_alloc&) {
            return false;
        } catch (const std::length_error&) {
            return false;
        }
    };
    // Room for the size seen and one byte more, then more as long as the file goes on.
    if (!grow_to(std::min(*size + 1, cap)))
        return read_error(ReadAllError::Kind::NoMemory);
    uint64_t total = 0;
    for (;;) {
        // An unchanged file of 100 bytes gets a buffer of 101, so total stops at 100 and the next
        // read returns 0 without growing the buffer.
        if (total == bytes.size()) {
            // With a limit of 10 the cap is 11: a file that has grown to 11 bytes or more stops
            // here and is reported as Grew.
            if (total >= cap)
                break;
            // Grows by half, but by at least 65,536 bytes: a full buffer of 101 becomes 65,637
            // unless the cap is lower.
            if (!grow_to(std::min<uint64_t>(cap, total + std::max<uint64_t>(total / 2, 1 << 16))))
                return read_error(ReadAllError::Kind::NoMemory);
        }
        auto got = read_at(total, bytes.data() + total, bytes.size() - static_cast<size_t>(total));
        if (!got)
            return std::unexpected(ReadAllError{ReadAllError::Kind::Io, got.error(), 0});
        if (*got == 0)
            break;
        total += *got;
    }
    if (total > limit)
        return read_error(ReadAllError::Kind::Grew, total);
    // Cuts off the unread tail, which also covers a file that shrank after its size was taken.
    bytes.resize(static_cast<size_t>(total));
    return bytes;
}

std::expected<std::vector<uint8_t>, ReadAllError> read_regular_file(const std::filesystem::path& path,
                                                                    uint64_t limit) {
    auto file = RegularFile::open(path);
    if (!file)
        return std::unexpected(ReadAllError{ReadAllError::Kind::Io, file.error(), 0});
    return file->read_all(limit);
}

}  // namespace platform::files
