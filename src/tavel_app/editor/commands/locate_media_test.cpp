/*
 * Tests the media search against real files. Each fixture test fills a stored folder, `old`, and a
 * moved project, `moved`, then compares the whole MediaLocations, so an item that lands in the
 * wrong list fails as well as a wrong path.
 */
#include "tavel_app/editor/commands/locate_media.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "document/fingerprint_file.h"

namespace tavel_app::editor::commands {
namespace {

namespace fs = std::filesystem;
using document::MediaItem;
using document::Shared;

class LocateMediaFiles : public ::testing::Test {
  protected:
    void SetUp() override {
        // Naming the folder after the running test keeps the files of one test out of another's
        // search.
        root_ = fs::path(ZVP_TEST_OUTPUT) / "locate_media" /
                ::testing::UnitTest::GetInstance()->current_test_info()->name();
        // Files left by an earlier run would be found as candidates, so the folder starts empty.
        fs::remove_all(root_);
        fs::create_directories(root_ / "moved" / "media");
        fs::create_directories(root_ / "old");
    }

    fs::path write(const fs::path& relative, const std::string& content) {
        fs::path path = root_ / relative;
        // The temporary stream closes at the end of this statement, so the content is on file
        // before the path is used. It creates no folders; the parent must exist already.
        std::ofstream(path, std::ios::binary) << content;
        return path;
    }

    // An item whose fingerprint is that of the content, stored at old/<name> and at media/<name>
    // relative to the project.
    Shared<MediaItem> item(uint64_t id, const std::string& name, const std::string& content) {
        // The fingerprint comes from a probe file that is removed again, so neither of the item's
        // own paths exists until a test writes it.
        fs::path probe = write("probe", content);
        MediaItem m;
        m.id = id;
        m.name = name;
        m.path = root_ / "old" / name;
        m.relative = fs::path("media") / name;
        m.fingerprint = *document::fingerprint_file(probe);
        fs::remove(probe);
        return m;
    }

    MediaLocations locate(std::vector<Shared<MediaItem>> items, bool with_folder = true) {
        return locate_media_files(items, with_folder ? std::optional(root_ / "moved") : std::nullopt);
    }

    fs::path root_;
};

TEST_F(LocateMediaFiles, FindsAMovedProjectsMediaByItsRelativePath) {
    auto a = item(1, "a.mov", "picture and sound");
    write("moved/media/a.mov", "picture and sound");
    // The three parts are found, missing and changed, in that order.
    EXPECT_EQ(locate({a}), (MediaLocations{{{1, root_ / "moved/media/a.mov"}}, {}, {}}));
}

TEST_F(LocateMediaFiles, TheStoredPathWinsWhenOnlyItsContentMatches) {
    auto a = item(1, "a.mov", "the right content");
    // This file is tried first and is readable, but it has 12 bytes where the fingerprint has 17,
    // so it is only kept as a fallback until the stored path matches.
    write("moved/media/a.mov", "another take");
    write("old/a.mov", "the right content");
    EXPECT_EQ(locate({a}), (MediaLocations{{{1, root_ / "old/a.mov"}}, {}, {}}));
}

TEST_F(LocateMediaFiles, WithNoMatchTheFirstReadableFileIsUsedAndMarkedChanged) {
    auto a = item(1, "a.mov", "the right content");
    auto b = item(2, "b.mov", "bee");
    write("moved/media/a.mov", "edited elsewhere");
    write("old/a.mov", "edited again");
    write("old/b.mov", "BEE");  // same size, other bytes
    // Both files of item 1 differ, so the one in the project folder wins. Item 2 has no file there
    // and falls back to its stored path, where only the digest tells the content apart.
    EXPECT_EQ(locate({a, b}),
              (MediaLocations{{{1, root_ / "moved/media/a.mov"}, {2, root_ / "old/b.mov"}}, {}, {1, 2}}));
}

TEST_F(LocateMediaFiles, OnlyTheStoredPathWithoutAFolderOrARelativePath) {
    auto a = item(1, "a.mov", "content");
    write("moved/media/a.mov", "content");
    // Without a project folder the matching file under `moved` is not a candidate, and nothing has
    // been written to the stored path.
    EXPECT_EQ(locate({a}, false), (MediaLocations{{}, {1}, {}}));

    MediaItem no_relative = *item(2, "b.mov", "content");
    no_relative.relative.reset();
    write("moved/media/b.mov", "content");
    EXPECT_EQ(locate({Shared<MediaItem>(no_relative)}), (MediaLocations{{}, {2}, {}}));
    write("old/b.mov", "content");
    EXPECT_EQ(locate({Shared<MediaItem>(no_relative)}), (MediaLocations{{{2, root_ / "old/b.mov"}}, {}, {}}));
}

TEST_F(LocateMediaFiles, SkipsFoldersAndWhatCannotBeRead) {
    auto folder = item(1, "folder.mov", "x");
    fs::create_directories(root_ / "old/folder.mov");
    fs::create_directories(root_ / "moved/media/folder.mov");
    auto pipe = item(2, "pipe.mov", "x");
    // Opening a pipe for reading normally waits for a writer, and there is none here, so a search
    // that simply opened it would hang.
    ASSERT_EQ(::mkfifo((root_ / "old/pipe.mov").c_str(), 0600), 0);
    auto dangling = item(3, "dangling.mov", "x");
    fs::create_symlink(root_ / "nowhere", root_ / "old/dangling.mov");
    auto fine = item(4, "fine.mov", "x");
    write("old/fine.mov", "x");
    EXPECT_EQ(locate({folder, pipe, dangling, fine}),
              (MediaLocations{{{4, root_ / "old/fine.mov"}}, {1, 2, 3}, {}}));
}

TEST_F(LocateMediaFiles, ATouchedFileStillMatches) {
    auto a = item(1, "a.mov", "unchanged");
    fs::path path = write("moved/media/a.mov", "unchanged");
    // The first entry leaves the access time alone; the second sets the modification time to
    // 1,000,000,000 s after the epoch.
    const struct timespec times[2] = {{0, UTIME_OMIT}, {1'000'000'000, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
    // This does not match either, so if the touched file were refused as a match, item 1 would
    // show up as changed.
    write("old/a.mov", "something else");
    EXPECT_EQ(locate({a}), (MediaLocations{{{1, path}}, {}, {}}));
}

TEST(JoinPaths, JoinsByThePlatformRule) {
    EXPECT_EQ(join_paths("/projects/trip", "media/a.mov"), fs::path("/projects/trip/media/a.mov"));
    // The join keeps ".." as it stands; the path is not normalised.
    EXPECT_EQ(join_paths("/projects/trip/", "../b.mov"), fs::path("/projects/trip/../b.mov"));
    EXPECT_EQ(join_paths("/projects/trip", "/elsewhere/c.mov"), fs::path("/elsewhere/c.mov"));
}

}  // namespace
}  // namespace tavel_app::editor::commands
