/*
 * Runs write_through_temp_file against real files and checks both the target and what else is left
 * in its folder. Each test starts from an emptied folder, so an exact entry count exposes a
 * leftover temporary file.
 */
#include "tavel_app/interchange/text/temp_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

namespace tavel_app::interchange::text {
namespace {

namespace fs = std::filesystem;

std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

size_t entries(const fs::path& dir) {
    return static_cast<size_t>(std::distance(fs::directory_iterator(dir), fs::directory_iterator()));
}

class WriteThroughTempFile : public testing::Test {
  protected:
    void SetUp() override {
        // The folder name is fixed and shared by these tests, so two of them running at once would
        // wipe each other's files.
        dir_ = fs::path(ZVP_TEST_OUTPUT) / "temp_file";
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    fs::path dir_;
};

TEST_F(WriteThroughTempFile, CreatesAndReplacesLeavingNothingElse) {
    fs::path target = dir_ / "a.srt";
    ASSERT_TRUE(write_through_temp_file(target, "one"));
    ASSERT_TRUE(write_through_temp_file(target, "two"));
    EXPECT_EQ(slurp(target), "two");
    EXPECT_EQ(entries(dir_), 1u);
}

TEST_F(WriteThroughTempFile, RefusalsLeaveTheTargetAlone) {
    fs::create_directory(dir_ / "folder.srt");
    auto folder = write_through_temp_file(dir_ / "folder.srt", "x");
    ASSERT_FALSE(folder);
    EXPECT_EQ(folder.error(), "the target is a folder");

    fs::path locked = dir_ / "locked.srt";
    // The unnamed stream closes at the end of the statement, so "old" is on disk before the write
    // permission goes.
    std::ofstream(locked) << "old";
    fs::permissions(locked, fs::perms::owner_read | fs::perms::group_read);
    auto read_only = write_through_temp_file(locked, "new");
    ASSERT_FALSE(read_only);
    EXPECT_EQ(read_only.error(), "the file is read-only");
    EXPECT_EQ(slurp(locked), "old");
    // The two are folder.srt and locked.srt; a third would be a temporary file left by a refusal.
    EXPECT_EQ(entries(dir_), 2u);
}

TEST_F(WriteThroughTempFile, ALinkStaysALink) {
    fs::path real = dir_ / "real.vtt";
    std::ofstream(real) << "old";
    fs::path link = dir_ / "link.vtt";
    fs::create_symlink(real, link);
    ASSERT_TRUE(write_through_temp_file(link, "new"));
    // Renaming over the link itself would turn it into a plain file and leave real.vtt at "old".
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(slurp(real), "new");
}

TEST_F(WriteThroughTempFile, ABareNameIsWrittenInTheCurrentFolder) {
    fs::path before = fs::current_path();
    fs::current_path(dir_);
    auto written = write_through_temp_file("bare.srt", "x");
    // The current folder belongs to the whole process, and a failed ASSERT returns at once, so it
    // is restored before the check.
    fs::current_path(before);
    ASSERT_TRUE(written) << written.error();
    EXPECT_EQ(slurp(dir_ / "bare.srt"), "x");
}

TEST_F(WriteThroughTempFile, AMissingFolderNamesWhereTheFileWasToBeMade) {
    auto written = write_through_temp_file(dir_ / "no" / "a.srt", "x");
    ASSERT_FALSE(written);
    // The message names the parent folder, made absolute, so this match needs ZVP_TEST_OUTPUT to
    // be an absolute path.
    EXPECT_EQ(written.error(), "No such file or directory (os error 2) at path \"" + (dir_ / "no").string() + "\"");
    EXPECT_FALSE(fs::exists(dir_ / "no"));
}

}  // namespace
}  // namespace tavel_app::interchange::text
