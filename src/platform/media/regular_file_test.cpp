/*
 * Exercises opening, sizing and reading a plain file, and the refusals for other kinds of path and
 * for a missing one.
 */
#include "platform/media/regular_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <fstream>

#include <gtest/gtest.h>

namespace platform::media {
namespace {

// Creates the folder on demand; an empty name yields the folder itself, which the refusal test
// uses.
std::filesystem::path out(const std::string& name) {
    std::filesystem::path dir = std::filesystem::path(ZVP_TEST_OUTPUT) / "regular_file";
    std::filesystem::create_directories(dir);
    return dir / name;
}

TEST(RegularFile, ReadsARegularFileAndItsSize) {
    auto path = out("plain.bin");
    std::ofstream(path, std::ios::binary) << "hello world";
    auto file = RegularFile::open(path);
    ASSERT_TRUE(file.has_value());
    EXPECT_EQ(file->size().value(), 11u);
    // Zeroed, so the 5 bytes read are followed by a terminator and compare as a string.
    char buffer[16] = {};
    EXPECT_EQ(file->read_at(6, buffer, sizeof buffer).value(), 5u);
    EXPECT_STREQ(buffer, "world");
}

TEST(RegularFile, RefusesWhatIsNotARegularFileWithoutWaiting) {
    auto fifo = out("pipe");
    // A pipe left by an earlier run would make mkfifo fail.
    std::filesystem::remove(fifo);
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // Nobody writes to the pipe, so a blocking open for reading would hang here.
    for (const std::filesystem::path& path : {fifo, out(""), std::filesystem::path("/dev/zero")}) {
        auto file = RegularFile::open(path);
        ASSERT_FALSE(file.has_value()) << path;
        EXPECT_EQ(common::to_string(file.error()), "not a regular file") << path;
    }
}

TEST(RegularFile, AMissingFileGivesTheSystemError) {
    auto file = RegularFile::open(out("missing.bin"));
    ASSERT_FALSE(file.has_value());
    EXPECT_EQ(file.error().code, ENOENT);
}

}  // namespace
}  // namespace platform::media
