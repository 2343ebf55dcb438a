/*
 * Checks that regular files open, report their size and read back, and that other kinds are
 * refused, using real files on disk. out() names files in one folder that is kept between runs, so
 * a step that needs a name to be free removes it first. The limits tried lie just at, just below
 * and far above the content.
 */
#include "platform/files/regular_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

#include <gtest/gtest.h>

namespace platform::files {
namespace {

namespace fs = std::filesystem;

fs::path out(const std::string& name) {
    fs::path dir = fs::path(ZVP_TEST_OUTPUT) / "regular_file";
    fs::create_directories(dir);
    return dir / name;
}

TEST(RegularFile, ReadsARegularFileAndItsSize) {
    auto path = out("plain.bin");
    std::ofstream(path, std::ios::binary) << "hello world";
    auto file = RegularFile::open(path);
    ASSERT_TRUE(file.has_value());
    EXPECT_EQ(file->size().value(), 11u);
    EXPECT_EQ(file->info().st_size, 11);
    // Zeroed because the file holds no terminator: the five bytes of "world" are ended by the
    // zeros left here.
    char buffer[16] = {};
    EXPECT_EQ(file->read_at(6, buffer, sizeof buffer).value(), 5u);
    EXPECT_STREQ(buffer, "world");
    EXPECT_EQ(file->read_at(100, buffer, 4).value(), 0u);
}

TEST(RegularFile, RefusesWhatIsNotARegularFileWithoutWaiting) {
    auto fifo = out("pipe");
    // mkfifo fails with EEXIST on a pipe left by an earlier run.
    fs::remove(fifo);
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    auto link = out("zero-link");
    fs::remove(link);
    fs::create_symlink("/dev/zero", link);
    // out("") ends in a separator and so names the test folder itself, the directory case.
    for (const fs::path& path : {fifo, link, out(""), fs::path("/dev/zero")}) {
        auto file = RegularFile::open(path);
        ASSERT_FALSE(file.has_value()) << path;
        EXPECT_EQ(common::to_string(file.error()), kNotARegularFile) << path;
        auto whole = read_regular_file(path, 100);
        ASSERT_FALSE(whole) << path;
        EXPECT_EQ(whole.error().kind, ReadAllError::Kind::Io);
    }
}

TEST(RegularFile, AMissingFileGivesTheSystemError) {
    auto file = RegularFile::open(out("missing.bin"));
    ASSERT_FALSE(file.has_value());
    EXPECT_EQ(file.error().code, ENOENT);
}

TEST(RegularFile, ReadAllKeepsToItsLimit) {
    auto path = out("five.bin");
    std::ofstream(path, std::ios::binary) << "abcde";
    EXPECT_EQ(read_regular_file(path, 5).value(), (std::vector<uint8_t>{'a', 'b', 'c', 'd', 'e'}));
    // The largest limit must not wrap round in any sum made with it.
    EXPECT_EQ(read_regular_file(path, UINT64_MAX).value().size(), 5u);
    auto over = read_regular_file(path, 4);
    ASSERT_FALSE(over);
    EXPECT_EQ(over.error().kind, ReadAllError::Kind::TooLarge);
    EXPECT_EQ(over.error().size, 5u);

    // A sparse file far over the limit is refused before anything is read or allocated.
    auto large = out("large.bin");
    fs::remove(large);
    // Makes the empty file that resize_file then extends to 1 TiB, against a limit of 1 MiB.
    std::ofstream(large, std::ios::binary).flush();
    fs::resize_file(large, uint64_t{1} << 40);
    EXPECT_EQ(read_regular_file(large, 1 << 20).error().kind, ReadAllError::Kind::TooLarge);
    fs::remove(large);

    // Files under /proc report a size of 0 and then deliver their text: they grow while read.
    auto grown = read_regular_file("/proc/self/status", 10);
    ASSERT_FALSE(grown);
    EXPECT_EQ(grown.error().kind, ReadAllError::Kind::Grew);
    EXPECT_GT(read_regular_file("/proc/self/status", 1 << 20).value().size(), 10u);
}

}  // namespace
}  // namespace platform::files
