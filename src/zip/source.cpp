/*
 * Implements random-access reading from a regular file or from bytes in memory. In both, read_at
 * returns fewer bytes than asked only at the end of the data, so a short count is not an error.
 */
#include "zip/source.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "common/quote.h"

namespace zip {

std::expected<std::shared_ptr<FileSource>, Error> FileSource::open(const std::filesystem::path& path) {
    auto failure = [](int code) {
        auto io = common::IoError::from_errno(code);
        return std::unexpected(Error::io_error(io, io.text));
    };
    // Without O_NONBLOCK, opening a FIFO would wait for a writer; what the descriptor is decides.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        return failure(errno);
    struct stat st {};
    int code = 0;
    // Checking the open descriptor instead of the path ties kind and size to the very file read
    // later. O_NONBLOCK has done its work by then and is cleared.
    if (::fstat(fd, &st) != 0)
        code = errno;
    else if (S_ISDIR(st.st_mode))
        code = EISDIR;
    else if (!S_ISREG(st.st_mode))
        code = EINVAL;
    else if (int flags = ::fcntl(fd, F_GETFL); flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0)
        code = errno;
    // The error was saved in code because close may change errno.
    if (code != 0) {
        ::close(fd);
        return failure(code);
    }
    return std::shared_ptr<FileSource>(new FileSource(fd, static_cast<uint64_t>(st.st_size)));
}

FileSource::~FileSource() {
    ::close(fd_);
}

std::expected<size_t, common::IoError> FileSource::read_at(uint64_t offset, std::span<uint8_t> out) const {
    size_t done = 0;
    while (done < out.size()) {
        // pread takes its own offset and leaves the descriptor's position alone, so calls do not
        // depend on their order.
        ssize_t n = ::pread(fd_, out.data() + done, out.size() - done, static_cast<off_t>(offset + done));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return std::unexpected(common::IoError::from_errno(errno));
        }
        if (n == 0)
            break;
        done += static_cast<size_t>(n);
    }
    return done;
}

std::expected<size_t, common::IoError> MemorySource::read_at(uint64_t offset, std::span<uint8_t> out) const {
    // This test also keeps the subtraction below from wrapping. With 10 bytes, a read of 4 at
    // offset 8 gives 2.
    if (out.empty() || offset >= bytes_.size())
        return 0;
    size_t n = std::min<uint64_t>(out.size(), bytes_.size() - offset);
    std::memcpy(out.data(), bytes_.data() + offset, n);
    return n;
}

}  // namespace zip
