/*
 * Exercises temporary names, exclusive creation, copying and moving into place on real files. The
 * fixture gives each of its tests an emptied folder, so counting the entries shows whether
 * anything was left behind. A fixed seed or a supplied name function makes name collisions
 * repeatable. The test across file systems needs /dev/shm on a different device from the output
 * folder and is skipped otherwise.
 */
#include "platform/files/file_replacement.h"

#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace platform::files {
namespace {

namespace fs = std::filesystem;

class FileReplacement : public ::testing::Test {
  protected:
    void SetUp() override {
        // Named after the running test, so tests do not share files; clearing it first removes
        // what an earlier run left.
        dir_ = fs::path(ZVP_TEST_OUTPUT) / "file_replacement" /
               ::testing::UnitTest::GetInstance()->current_test_info()->name();
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    static void write(const fs::path& path, const std::string& text) {
        std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
    }
    static std::string read(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // Names starting with a dot are counted too, so a leftover temporary file shows up.
    size_t entries() const { return std::distance(fs::directory_iterator(dir_), fs::directory_iterator()); }
    fs::path dir_;
};

TEST(TemporaryNames, AreADotSixLettersOrDigitsAndTmp) {
    const std::regex shape(R"(\.[A-Za-z0-9]{6}\.tmp)");
    TemporaryNames names;
    std::set<std::string> seen;
    for (int i = 0; i < 200; ++i) {
        std::string name = names.next();
        EXPECT_TRUE(std::regex_match(name, shape)) << name;
        seen.insert(name);
    }
    // With 62^6, about 57 billion, possible names, a repeat within 200 draws has odds of less than
    // one in a million.
    EXPECT_EQ(seen.size(), 200u);
    // Two writers seeded by the system do not start alike.
    EXPECT_NE(TemporaryNames().next(), TemporaryNames().next());
}

TEST_F(FileReplacement, NewFilesNeverOpenOrFollowWhatIsThere) {
    fs::path victim = dir_ / "victim";
    write(victim, "keep");
    fs::path link = dir_ / "link";
    fs::create_symlink(victim, link);
    // fs::exists follows links and would call this name free, yet exclusive creation must still
    // find it taken.
    fs::path dangling = dir_ / "dangling";
    fs::create_symlink(dir_ / "nowhere", dangling);

    for (const fs::path& taken : {victim, link, dangling}) {
        auto file = OutputFile::create_new(taken);
        ASSERT_FALSE(file) << taken;
        EXPECT_EQ(file.error().code, EEXIST);
    }
    EXPECT_EQ(read(victim), "keep");
    // Following the dangling link would have created this file.
    EXPECT_FALSE(fs::exists(dir_ / "nowhere"));
}

TEST_F(FileReplacement, TemporaryFileSkipsAPlantedLink) {
    fs::path victim = dir_ / "victim";
    write(victim, "keep");
    // The same seed yields the same first name, so the link sits exactly where the first attempt
    // below will land.
    std::string first = TemporaryNames(42).next();
    fs::create_symlink(victim, dir_ / first);

    TemporaryNames names(42);
    auto temp = create_temporary_file(dir_, [&] { return names.next(); });
    ASSERT_TRUE(temp) << temp.error().text;
    EXPECT_NE(temp->path().filename(), first);
    EXPECT_EQ(temp->path().parent_path(), dir_);
    ASSERT_TRUE(temp->file().write_all({reinterpret_cast<const uint8_t*>("new"), 3}));
    ASSERT_TRUE(temp->file().close());
    EXPECT_EQ(read(temp->path()), "new");
    EXPECT_EQ(read(victim), "keep");
    EXPECT_TRUE(fs::is_symlink(dir_ / first));
}

TEST_F(FileReplacement, ATemporaryFileLetGoIsDeleted) {
    auto temp = create_temporary_file(dir_).value();
    const std::string name = temp.path().filename().string();
    // One dot, six drawn characters and the four of ".tmp" make 11.
    ASSERT_EQ(name.size(), 11u);
    EXPECT_EQ(name.front(), '.');
    EXPECT_TRUE(name.ends_with(".tmp"));
    for (char c : name.substr(1, 6))
        EXPECT_TRUE(std::isalnum(static_cast<unsigned char>(c))) << name;
    EXPECT_TRUE(fs::exists(temp.path()));
    // Copied out because the move below takes the path from temp; the end of the inner scope then
    // deletes the file.
    const fs::path path = temp.path();
    { TemporaryFile moved(std::move(temp)); }
    EXPECT_FALSE(fs::exists(path));

    auto kept = create_temporary_file(dir_).value();
    // The kept mark has to travel with the move, or the inner object would delete the file.
    kept.keep();
    const fs::path kept_path = kept.path();
    { TemporaryFile moved(std::move(kept)); }
    EXPECT_TRUE(fs::exists(kept_path));
}

TEST_F(FileReplacement, TemporaryFileGivesUpAfterEveryNameIsTaken) {
    write(dir_ / ".AAAAAA.tmp", "taken");
    uint32_t drawn = 0;
    // The same name comes back each time, so the loop uses up all its attempts, drawing one name
    // for each.
    auto temp = create_temporary_file(dir_, [&] {
        ++drawn;
        return std::string(".AAAAAA.tmp");
    });
    ASSERT_FALSE(temp);
    EXPECT_EQ(temp.error(), (common::IoError{EEXIST, "too many temporary files exist"}));
    EXPECT_EQ(drawn, kTemporaryAttempts);
    EXPECT_EQ(entries(), 1u);
}

TEST_F(FileReplacement, TemporaryFileInAMissingFolderGivesTheSystemError) {
    auto temp = create_temporary_file(dir_ / "missing");
    ASSERT_FALSE(temp);
    // ENOENT is not a name collision, so the first attempt ends the search.
    EXPECT_EQ(temp.error().code, ENOENT);
    EXPECT_EQ(temp.error().text, "No such file or directory (os error 2)");
    EXPECT_FALSE(fs::exists(dir_ / "missing"));
}

// The copy's mode goes on before its first byte: the folder's events show the change of
// attributes ahead of the first write, so the copy of a 0600 file is never readable by others.
TEST_F(FileReplacement, ACopyTakesItsOriginalsModeBeforeItsFirstByte) {
    fs::path original = dir_ / "private";
    // Larger than three 65,536-byte buffers (196,608 bytes), so the copy loop has to go round four
    // times with data.
    write(original, std::string(200'000, 'x'));
    ASSERT_EQ(::chmod(original.c_str(), 0600), 0);
    fs::path copies = dir_ / "copies";
    fs::create_directories(copies);
    // Non-blocking, so that the reading loop below ends once the queue is empty instead of waiting
    // for more events.
    int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    // Creation is not watched, so the first event recorded is either the change of mode or a
    // write.
    ASSERT_GE(::inotify_add_watch(watch, copies.c_str(), IN_ATTRIB | IN_MODIFY), 0);

    auto copy = copy_to_temporary_file(original, copies);
    ASSERT_TRUE(copy) << common::to_string(copy.error());
    EXPECT_EQ(read(copy->path()), read(original));
    struct stat info {};
    ASSERT_EQ(::stat(copy->path().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0600u);

    std::vector<uint32_t> events;
    // Aligned because the bytes are read in place as inotify_event structures.
    alignas(struct inotify_event) char buffer[1 << 16];
    for (ssize_t n; (n = ::read(watch, buffer, sizeof buffer)) > 0;) {
        for (char* at = buffer; at < buffer + n;) {
            auto* event = reinterpret_cast<struct inotify_event*>(at);
            if (event->mask & (IN_ATTRIB | IN_MODIFY))
                events.push_back(event->mask & (IN_ATTRIB | IN_MODIFY));
            // Records vary in length: the fixed header is followed by len bytes holding the padded
            // name.
            at += sizeof(struct inotify_event) + event->len;
        }
    }
    ::close(watch);
    // Guards the call to front, which is undefined on an empty vector.
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.front(), uint32_t{IN_ATTRIB});
}

TEST_F(FileReplacement, OnlyRegularFilesAreCopied) {
    fs::path fifo = dir_ / "pipe";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    fs::path zero = dir_ / "zero";
    // The type check follows links, so it is the device behind this one that gets refused.
    fs::create_symlink("/dev/zero", zero);
    for (const fs::path& from : {fifo, zero}) {
        auto copy = copy_to_temporary_file(from, dir_);
        ASSERT_FALSE(copy) << from;
        EXPECT_EQ(common::to_string(copy.error()), "not a regular file");
    }
    // Just the pipe and the link: the source is refused before a temporary file is created.
    EXPECT_EQ(entries(), 2u);
}

TEST_F(FileReplacement, MoveIntoPlaceReplacesOrCreatesTheTarget) {
    fs::path old_target = dir_ / "old";
    write(old_target, "old");
    write(dir_ / "a.tmp", "first");
    ASSERT_TRUE(move_into_place(dir_ / "a.tmp", old_target));
    EXPECT_EQ(read(old_target), "first");

    write(dir_ / "b.tmp", "second");
    ASSERT_TRUE(move_into_place(dir_ / "b.tmp", dir_ / "new"));
    EXPECT_EQ(read(dir_ / "new"), "second");
    // Only "old" and "new" remain, as both finished files were renamed away.
    EXPECT_EQ(entries(), 2u);

    // A folder in the way stays, and so does the finished file.
    fs::create_directories(dir_ / "folder" / "inside");
    write(dir_ / "c.tmp", "third");
    // Renaming a file over a folder fails with an error other than EXDEV, so no copy is attempted.
    auto blocked = move_into_place(dir_ / "c.tmp", dir_ / "folder");
    ASSERT_FALSE(blocked);
    EXPECT_EQ(read(dir_ / "c.tmp"), "third");
    EXPECT_TRUE(fs::is_directory(dir_ / "folder" / "inside"));
}

TEST_F(FileReplacement, MoveIntoPlaceCopiesAcrossFileSystems) {
    struct stat a {};
    struct stat b {};
    // On a single device the plain rename would succeed and the copying path would go untested.
    if (::stat("/dev/shm", &a) != 0 || ::stat(dir_.c_str(), &b) != 0 || a.st_dev == b.st_dev)
        GTEST_SKIP() << "no second file system";
    // The process ID keeps test runs going on at the same time from sharing a file in this common
    // folder.
    fs::path finished = fs::path("/dev/shm") / ("zvp-files-" + std::to_string(::getpid()));
    write(finished, "from elsewhere");
    fs::path target = dir_ / "target";
    write(target, "old");
    ASSERT_TRUE(move_into_place(finished, target));
    EXPECT_EQ(read(target), "from elsewhere");
    EXPECT_FALSE(fs::exists(finished));
    // The temporary copy became the target, so nothing else is left beside it.
    EXPECT_EQ(entries(), 1u);
}

}  // namespace
}  // namespace platform::files
