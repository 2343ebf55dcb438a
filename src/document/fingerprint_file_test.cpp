/*
 * Checks fingerprint_file against real files written below the test output folder. The expected
 * digest is built from the bytes in memory, apart from the code that reads the file in blocks.
 * Files stay there after a run, so each test must cope with what an earlier run left.
 */
#include "document/fingerprint_file.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <span>
#include <string>
#include <vector>

#include "hash/blake3.h"

namespace document {
namespace {

namespace fs = std::filesystem;

constexpr uint64_t kMiB = 1024 * 1024;

fs::path output_folder() {
    fs::path folder = fs::path(ZVP_TEST_OUTPUT) / "fingerprint_file";
    fs::create_directories(folder);
    return folder;
}

// Pseudo-random bytes from a fixed start value, equal in every run. The unsigned arithmetic wraps
// by definition, and a shorter pattern is a prefix of a longer one.
std::vector<uint8_t> pattern(uint64_t size) {
    std::vector<uint8_t> bytes(size);
    uint32_t x = 12345;
    for (uint8_t& b : bytes) {
        x = x * 1103515245u + 12345u;
        b = static_cast<uint8_t>(x >> 16);
    }
    return bytes;
}

fs::path write_file(const std::string& name, const std::vector<uint8_t>& bytes) {
    fs::path path = output_folder() / name;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // The stream's destructor flushes and closes the file on return, before the caller reads it.
    return path;
}

// The digest computed the long way: first MiB, the bytes of the last MiB past the first, size.
ContentHash expected_hash(const std::vector<uint8_t>& bytes) {
    const uint64_t size = bytes.size();
    hash::Blake3 h;
    std::span<const uint8_t> all(bytes);
    h.update(all.first(std::min(size, kMiB)));
    if (size > kMiB) {
        const uint64_t tail = std::min(size - kMiB, kMiB);
        h.update(all.last(tail));
    }
    uint8_t le[8];
    for (int i = 0; i < 8; ++i)
        le[i] = static_cast<uint8_t>(size >> (8 * i));
    h.update(std::span<const uint8_t>(le, 8));
    return h.finalize();
}

TEST(FingerprintFile, HashesTheFirstAndLastMiBAndTheSize) {
    // The sizes sit on both sides of each branch: empty, under one block, exactly one block (no
    // tail), a 5-byte tail, a full tail that touches the head, and a gap between the two.
    for (uint64_t size : {uint64_t{0}, uint64_t{10}, kMiB, kMiB + 5, 2 * kMiB, 3 * kMiB + 7}) {
        const std::vector<uint8_t> bytes = pattern(size);
        fs::path path = write_file("sized_" + std::to_string(size), bytes);
        auto fp = fingerprint_file(path);
        ASSERT_TRUE(fp) << size << ": " << common::to_string(fp.error());
        EXPECT_EQ(fp->size, size);
        EXPECT_EQ(fp->hash, expected_hash(bytes)) << size;
    }
}

TEST(FingerprintFile, TheMiddleOfALargeFileDoesNotCount) {
    std::vector<uint8_t> bytes = pattern(3 * kMiB);
    auto a = fingerprint_file(write_file("middle_a", bytes));
    // Offset 1.5 MiB lies between the head, which ends at 1 MiB, and the tail, which starts at 2
    // MiB.
    bytes[kMiB + kMiB / 2] ^= 0xff;
    auto b = fingerprint_file(write_file("middle_b", bytes));
    // The middle byte stays flipped, so b and c differ in the last byte alone.
    bytes[3 * kMiB - 1] ^= 0xff;
    auto c = fingerprint_file(write_file("middle_c", bytes));
    ASSERT_TRUE(a && b && c);
    EXPECT_EQ(a->hash, b->hash);
    EXPECT_NE(b->hash, c->hash);
}

TEST(FingerprintFile, ReadsTheModificationTimeInNanoseconds) {
    fs::path path = write_file("timed", pattern(100));
    // The first entry is the access time, which UTIME_OMIT leaves as it is; the second sets the
    // modification time.
    const struct timespec times[2] = {{0, UTIME_OMIT}, {1'700'000'000, 123'456'789}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
    auto fp = fingerprint_file(path);
    ASSERT_TRUE(fp);
    EXPECT_EQ(fp->modified_ns, 1'700'000'000'123'456'789);

    const struct timespec before_1970[2] = {{0, UTIME_OMIT}, {-1000, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), before_1970, 0), 0);
    fp = fingerprint_file(path);
    ASSERT_TRUE(fp);
    EXPECT_EQ(fp->modified_ns, 0);
}

TEST(FingerprintFile, FollowsLinks) {
    const std::vector<uint8_t> bytes = pattern(4000);
    fs::path target = write_file("link_target", bytes);
    fs::path link = output_folder() / "link";
    // create_symlink throws when the name exists, so a link from an earlier run goes first.
    fs::remove(link);
    fs::create_symlink(target, link);
    auto fp = fingerprint_file(link);
    ASSERT_TRUE(fp);
    EXPECT_EQ(fp->hash, expected_hash(bytes));
}

TEST(FingerprintFile, RefusesWhatIsNotARegularFile) {
    fs::path folder = output_folder() / "a_folder";
    fs::create_directories(folder);
    fs::path fifo = output_folder() / "a_fifo";
    // mkfifo also fails on an existing name.
    fs::remove(fifo);
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    for (const fs::path& path : {folder, fifo, output_folder() / "missing", fs::path("/dev/null")})
        EXPECT_FALSE(fingerprint_file(path)) << path;
}

}  // namespace
}  // namespace document
