/*
 * Opens the file once and takes size, time and content from that one handle, so a path that is
 * replaced meanwhile cannot mix two files. The size read at the start fixes both read ranges, and
 * a short read ends the work with an error instead of a partial hash.
 */
#include "document/fingerprint_file.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <span>
#include <vector>

#include "hash/blake3.h"
#include "platform/files/regular_file.h"

namespace document {
namespace {

constexpr uint64_t kBlock = 1024 * 1024;

int64_t modified_ns(const struct stat& st) {
    const int64_t seconds = st.st_mtim.tv_sec;
    const int64_t nanos = st.st_mtim.tv_nsec;
    if (seconds < 0)
        return 0;
    constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
    // Tests the limit by division before multiplying, since signed overflow would be undefined.
    if (seconds > (kMax - nanos) / 1'000'000'000)
        return kMax;
    return seconds * 1'000'000'000 + nanos;
}

// Reads exactly bytes.size() bytes at the offset; a file that ends sooner is an error.
std::expected<void, common::IoError> read_exactly(const platform::files::RegularFile& file, uint64_t offset,
                                                  std::vector<uint8_t>& bytes) {
    auto got = file.read_at(offset, bytes.data(), bytes.size());
    if (!got)
        return std::unexpected(got.error());
    if (*got < bytes.size())
        return std::unexpected(common::IoError::other("the file ended before it was read whole"));
    return {};
}

}  // namespace

std::expected<Fingerprint, common::IoError> fingerprint_file(const std::filesystem::path& path) {
    auto file = platform::files::RegularFile::open(path);
    if (!file)
        return std::unexpected(file.error());
    const struct stat& st = file->info();

    Fingerprint fingerprint;
    fingerprint.size = static_cast<uint64_t>(st.st_size);
    fingerprint.modified_ns = modified_ns(st);

    hash::Blake3 hasher;
    // An empty file gives an empty block, and the hash then covers just the eight size bytes.
    std::vector<uint8_t> block(std::min(fingerprint.size, kBlock));
    if (auto ok = read_exactly(*file, 0, block); !ok)
        return std::unexpected(ok.error());
    hasher.update(block);
    if (fingerprint.size > kBlock) {
        // A file of 1 MiB + 5 bytes has a tail of 5, so no byte is hashed twice; one of 3 MiB + 7
        // has a full MiB, read from offset 2 MiB + 7.
        const uint64_t tail = std::min(fingerprint.size - kBlock, kBlock);
        block.resize(tail);
        if (auto ok = read_exactly(*file, fingerprint.size - tail, block); !ok)
            return std::unexpected(ok.error());
        hasher.update(block);
    }
    uint8_t size_bytes[8];
    for (int i = 0; i < 8; ++i)
        size_bytes[i] = static_cast<uint8_t>(fingerprint.size >> (8 * i));
    // The size separates files with equal ends but middles of different length.
    hasher.update(std::span<const uint8_t>(size_bytes, 8));
    fingerprint.hash = hasher.finalize();
    return fingerprint;
}

}  // namespace document
