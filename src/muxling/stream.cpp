/*
 * Buffers raw descriptor input and output, and hides short transfers and interrupted calls from
 * the callers. The input side refills only when its buffer is empty; the output side sends when
 * its buffer is full or on flush.
 */
#include "muxling/stream.h"

#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace muxling {

InputStream::InputStream(int fd, std::size_t capacity) : fd_(fd), buffer_(capacity) {}

std::expected<void, common::IoError> InputStream::read_exact(unsigned char* out, std::size_t n) {
    while (n > 0) {
        // Unread bytes lie in [begin_, end_). If a 16-byte header is asked for and 59 bytes
        // arrive, 16 are copied out and the other 43 wait for the next call.
        if (begin_ == end_) {
            // A large remainder goes straight into the caller's memory; the buffer serves the
            // headers and small bodies that make up most of the traffic.
            unsigned char* target = n >= buffer_.size() ? out : buffer_.data();
            const std::size_t want = n >= buffer_.size() ? n : buffer_.size();
            // read may return less than asked for, so the outer loop repeats until n reaches zero.
            ssize_t got = ::read(fd_, target, want);
            if (got < 0) {
                if (errno == EINTR)
                    continue;
                return std::unexpected(common::IoError::from_errno(errno));
            }
            if (got == 0)
                return std::unexpected(common::IoError::other("unexpected end of file"));
            // These bytes never passed through the buffer, so it stays empty and both indexes are
            // left alone.
            if (target == out) {
                out += got;
                n -= static_cast<std::size_t>(got);
                continue;
            }
            begin_ = 0;
            end_ = static_cast<std::size_t>(got);
        }
        const std::size_t take = std::min(n, end_ - begin_);
        std::memcpy(out, buffer_.data() + begin_, take);
        begin_ += take;
        out += take;
        n -= take;
    }
    return {};
}

OutputStream::OutputStream(int fd, std::size_t capacity) : fd_(fd), buffer_(capacity) {}

// Success means only that the bytes were accepted; up to a full buffer of them may remain unsent
// until flush.
std::expected<void, common::IoError> OutputStream::write(std::string_view bytes) {
    while (!bytes.empty()) {
        if (used_ == buffer_.size())
            if (auto ok = flush(); !ok)
                return ok;
        const std::size_t take = std::min(bytes.size(), buffer_.size() - used_);
        std::memcpy(buffer_.data() + used_, bytes.data(), take);
        used_ += take;
        bytes.remove_prefix(take);
    }
    return {};
}

std::expected<void, common::IoError> OutputStream::flush() {
    std::size_t done = 0;
    while (done < used_) {
        ssize_t put = ::write(fd_, buffer_.data() + done, used_ - done);
        if (put < 0) {
            if (errno == EINTR)
                continue;
            // What could not leave stays dropped: the peer is gone or the pipe is broken.
            used_ = 0;
            return std::unexpected(common::IoError::from_errno(errno));
        }
        // A pipe may take only part of the data, so the next write starts after what has left.
        done += static_cast<std::size_t>(put);
    }
    used_ = 0;
    return {};
}

}  // namespace muxling
