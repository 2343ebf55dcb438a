/*
 * Implements the two archive sinks, one over a file descriptor and one over a growing byte vector.
 * Both append through write and overwrite earlier bytes through write_at, which does not move the
 * place where the next write lands.
 */
#include "zip/sink.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <new>

namespace zip {

// A failed seek is only remembered here: write works without a base, and write_at reports the
// saved errno.
FdSink::FdSink(int fd) : fd_(fd) {
    off_t pos = ::lseek(fd, 0, SEEK_CUR);
    base_ = pos;
    if (pos < 0)
        base_errno_ = errno;
}

std::expected<void, common::IoError> FdSink::write(std::span<const uint8_t> bytes) {
    size_t done = 0;
    // A call may write only part of the span, so the loop goes on from done.
    while (done < bytes.size()) {
        ssize_t n = ::write(fd_, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return std::unexpected(common::IoError::from_errno(errno));
        }
        done += static_cast<size_t>(n);
    }
    return {};
}

std::expected<void, common::IoError> FdSink::write_at(uint64_t offset, std::span<const uint8_t> bytes) {
    if (base_ < 0)
        return std::unexpected(common::IoError::from_errno(base_errno_));
    size_t done = 0;
    while (done < bytes.size()) {
        // pwrite leaves the file position alone. With base_ 100, offset 14 lands at 114.
        ssize_t n = ::pwrite(fd_, bytes.data() + done, bytes.size() - done,
                             static_cast<off_t>(static_cast<uint64_t>(base_) + offset + done));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return std::unexpected(common::IoError::from_errno(errno));
        }
        done += static_cast<size_t>(n);
    }
    return {};
}

std::expected<void, common::IoError> MemorySink::write(std::span<const uint8_t> bytes) {
    try {
        bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
    } catch (const std::bad_alloc&) {
        return std::unexpected(common::IoError::from_errno(ENOMEM));
    }
    return {};
}

std::expected<void, common::IoError> MemorySink::write_at(uint64_t offset, std::span<const uint8_t> bytes) {
    // Comparing with the remainder avoids overflow in offset + size. With 10 bytes held, 3 bytes
    // at offset 8 exceed the 2 left and give EINVAL.
    if (offset > bytes_.size() || bytes.size() > bytes_.size() - offset) {
        return std::unexpected(common::IoError::from_errno(EINVAL));
    }
    std::memcpy(bytes_.data() + offset, bytes.data(), bytes.size());
    return {};
}

}  // namespace zip
