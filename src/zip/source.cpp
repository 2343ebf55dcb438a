#include "zip/source.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "common/quote.h"

namespace zip {

std::expected<std::shared_ptr<FileSource>, Error> FileSource::open(const std::filesystem::path& path) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        auto io = common::IoError::from_errno(errno);
        return std::unexpected(Error::io_error(io, io.text));
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        int code = S_ISDIR(st.st_mode) ? EISDIR : (errno != 0 ? errno : EINVAL);
        ::close(fd);
        auto io = common::IoError::from_errno(code);
        return std::unexpected(Error::io_error(io, io.text));
    }
    return std::shared_ptr<FileSource>(new FileSource(fd, static_cast<uint64_t>(st.st_size)));
}

FileSource::~FileSource() {
    ::close(fd_);
}

std::expected<size_t, common::IoError> FileSource::read_at(uint64_t offset, std::span<uint8_t> out) const {
    size_t done = 0;
    while (done < out.size()) {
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
    if (out.empty() || offset >= bytes_.size())
        return 0;
    size_t n = std::min<uint64_t>(out.size(), bytes_.size() - offset);
    std::memcpy(out.data(), bytes_.data() + offset, n);
    return n;
}

}  // namespace zip
