/*
 * Identifies a file by its size, its modification time and a BLAKE3 hash of its first and last
 * mebibyte and its size. fingerprint_file opens the file once and takes both the metadata and the
 * bytes from that descriptor, so a path that is repointed meanwhile does not mix two files.
 * Reading at most two blocks keeps the cost bounded for large files.
 */
#include "tavel_app/document/fingerprint_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <limits>
#include <span>
#include <vector>

#include "hash/blake3.h"

namespace tavel_app::document {
namespace {

constexpr uint64_t kBlock = 1024 * 1024;

// Closes the descriptor on each way out. Copying is deleted because two owners would close the
// same number twice.
class Descriptor {
  public:
    explicit Descriptor(int fd) : fd_(fd) {}
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    ~Descriptor() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    int get() const { return fd_; }

  private:
    int fd_;
};

int64_t modified_ns(const struct stat& st) {
    const int64_t seconds = st.st_mtim.tv_sec;
    const int64_t nanos = st.st_mtim.tv_nsec;
    // Times before 1970 become 0, and times too large for 64 bits become the maximum. The test
    // subtracts nanos first: 9223372036 seconds still fit with 500000000 nanoseconds, but not with
    // 900000000.
    if (seconds < 0)
        return 0;
    constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
    if (seconds > (kMax - nanos) / 1'000'000'000)
        return kMax;
    return seconds * 1'000'000'000 + nanos;
}

// Reads exactly bytes.size() bytes at the offset; a file that ends sooner is an error.
std::expected<void, common::IoError> read_exactly(int fd, uint64_t offset, std::vector<uint8_t>& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        // pread may return fewer bytes than asked, so the loop goes on from done. An empty buffer
        // returns at once without a read.
        ssize_t n = ::pread(fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(offset + done));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return std::unexpected(common::IoError::from_errno(errno));
        }
        if (n == 0)
            return std::unexpected(common::IoError::other("the file ended before it was read whole"));
        done += static_cast<size_t>(n);
    }
    return {};
}

}  // namespace

std::expected<Fingerprint, common::IoError> fingerprint_file(const std::filesystem::path& path) {
    // Not blocking on open, so that a named pipe or a device is refused instead of waited on.
    Descriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    if (fd.get() < 0)
        return std::unexpected(common::IoError::from_errno(errno));
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0)
        return std::unexpected(common::IoError::from_errno(errno));
    if (!S_ISREG(st.st_mode))
        return std::unexpected(common::IoError::other("not a regular file"));

    Fingerprint fingerprint;
    fingerprint.size = static_cast<uint64_t>(st.st_size);
    fingerprint.modified_ns = modified_ns(st);

    hash::Blake3 hasher;
    // An empty file gives an empty block, and its hash then covers just the eight size bytes.
    std::vector<uint8_t> block(std::min(fingerprint.size, kBlock));
    if (auto ok = read_exactly(fd.get(), 0, block); !ok)
        return std::unexpected(ok.error());
    hasher.update(block);
    if (fingerprint.size > kBlock) {
        // At 1.5 MiB the tail is the last 0.5 MiB, so nothing is hashed twice. At 5 MiB it is the
        // last 1 MiB, read from offset 4 MiB, and the 3 MiB between are not hashed.
        const uint64_t tail = std::min(fingerprint.size - kBlock, kBlock);
        block.resize(tail);
        if (auto ok = read_exactly(fd.get(), fingerprint.size - tail, block); !ok)
            return std::unexpected(ok.error());
        hasher.update(block);
    }
    uint8_t size_bytes[8];
    // Lowest byte first, whatever the machine's byte order, so stored hashes stay comparable: size
    // 258 gives 2, 1 and six zeros.
    for (int i = 0; i < 8; ++i)
        size_bytes[i] = static_cast<uint8_t>(fingerprint.size >> (8 * i));
    hasher.update(std::span<const uint8_t>(size_bytes, 8));
    fingerprint.hash = hasher.finalize();
    return fingerprint;
}

}  // namespace tavel_app::document
