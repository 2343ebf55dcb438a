/*
 * Runs the project file helpers against real files, folders, a FIFO and entries of /dev and /proc.
 * Tests of the fixture work in a folder of their own, which is emptied before each run and left in
 * place afterwards. The later tests need no folder and compare whole error values, so the wording
 * of the messages is checked too. Some cases rely on Linux behaviour, such as files under /proc
 * that report no size.
 */
#include "document/project_files.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>

namespace document {
namespace {

namespace fs = std::filesystem;

class ProjectFiles : public ::testing::Test {
  protected:
    void SetUp() override {
        // The folder carries the test's name, so tests of this fixture do not see each other's
        // files. Clearing it first removes what an earlier run left behind.
        dir_ = fs::path(ZVP_TEST_OUTPUT) / "project_files" /
               ::testing::UnitTest::GetInstance()->current_test_info()->name();
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    static void write(const fs::path& path, const std::string& text) {
        // Binary mode and truncation make the file hold exactly the given bytes; the stream is
        // closed on return, so the test can read or move the file at once.
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << text;
    }
    static std::string read(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    static std::string text_of(const std::vector<uint8_t>& bytes) {
        return std::string(bytes.begin(), bytes.end());
    }
    fs::path dir_;
};

TEST(BackupPath, PutsBakBeforeTheExtension) {
    struct Case {
        const char* in;
        const char* out;
    };
    const Case cases[] = {
        {"/films/trip.ztav", "/films/trip.bak.ztav"},
        // A Windows-style name is a single file name here; the result is the same text.
        {"C:\\Films\\trip.ztav", "C:\\Films\\trip.bak.ztav"},
        {"notes", "notes.bak"},
        {".hidden", ".hidden.bak"},
        {"a.b.c", "a.b.bak.c"},
        {"dir.d/plain", "dir.d/plain.bak"},
        {"/films/", "/films/.bak"},
        {"odd\xff.ztav", "odd\xef\xbf\xbd.bak.ztav"},
    };
    // The native bytes are compared, not paths, so a changed separator or a changed replacement
    // character would show. "/films/" has an empty file name, which is why its backup is plain
    // ".bak".
    for (const auto& c : cases)
        EXPECT_EQ(backup_path(c.in).native(), c.out) << c.in;
}

TEST_F(ProjectFiles, ReplaceFileReplacesAnExistingTarget) {
    fs::path target = dir_ / "doc.ztav";
    fs::path finished = dir_ / "doc.ztav.tmp";
    write(target, "old");
    write(finished, "new content");
    ASSERT_TRUE(replace_file(finished, target, true));
    EXPECT_EQ(read(target), "new content");
    // The finished file was moved, not copied, so its old name must be gone.
    EXPECT_FALSE(fs::exists(finished));
}

TEST_F(ProjectFiles, ReplaceFileCreatesAMissingTarget) {
    fs::path target = dir_ / "new.ztav";
    fs::path finished = dir_ / "new.ztav.tmp";
    write(finished, "fresh");
    ASSERT_TRUE(replace_file(finished, target, false));
    EXPECT_EQ(read(target), "fresh");
    EXPECT_FALSE(fs::exists(finished));
}

TEST_F(ProjectFiles, ReplaceFileFailureLeavesBothFilesAlone) {
    fs::path target = dir_ / "doc.ztav";
    write(target, "old");
    // The flag claims an existing target, yet the failure concerns the finished file: its absence
    // is what the error code tells.
    auto missing = replace_file(dir_ / "nothing.tmp", target, true);
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().code, ENOENT);
    EXPECT_EQ(read(target), "old");

    // A folder in the way of the target cannot be replaced by a file.
    fs::path finished = dir_ / "f.tmp";
    write(finished, "new");
    // The folder has something in it, so it cannot be mistaken for an empty one that might be
    // removed to make room.
    fs::create_directories(dir_ / "taken" / "inside");
    EXPECT_FALSE(replace_file(finished, dir_ / "taken", true));
    // The finished file must survive a failed move, since it may be the only copy of the new
    // content.
    EXPECT_EQ(read(finished), "new");
}

TEST_F(ProjectFiles, ReplaceFileMovesAFinishedFileFromAnotherFileSystem) {
    fs::path shm = "/dev/shm";
    struct stat a {
    }, b{};
    // Equal device numbers mean that a plain rename would do and the copying path would go
    // untested, so the test is skipped then, as it is when either folder cannot be examined.
    if (::stat(shm.c_str(), &a) != 0 || ::stat(dir_.c_str(), &b) != 0 || a.st_dev == b.st_dev) {
        GTEST_SKIP() << "no second file system";
    }
    // The process id keeps test runs at the same time from sharing a name in the common folder.
    fs::path finished = shm / ("zvp-replace-" + std::to_string(::getpid()));
    write(finished, "from elsewhere");
    fs::path target = dir_ / "doc.ztav";
    write(target, "old");
    ASSERT_TRUE(replace_file(finished, target, true));
    EXPECT_EQ(read(target), "from elsewhere");
    EXPECT_FALSE(fs::exists(finished));
    // No temporary file is left beside the target.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1);
}

TEST_F(ProjectFiles, ReadFileLimitedReadsUpToTheLimit) {
    fs::path file = dir_ / "data.bin";
    // The length is passed explicitly because the text holds a zero byte, at which a plain C
    // string would end. The file is thus 5 bytes long, and a limit of 5 is still accepted.
    write(file, std::string("ab\0cd", 5));
    auto exact = read_file_limited(file, 5);
    ASSERT_TRUE(exact) << to_string(exact.error());
    EXPECT_EQ(text_of(*exact), std::string("ab\0cd", 5));
    // The largest limit must not overflow in any sum made from it.
    EXPECT_TRUE(read_file_limited(file, UINT64_MAX));

    auto over = read_file_limited(file, 4);
    ASSERT_FALSE(over);
    EXPECT_EQ(over.error(), OpenError::limit(file.string() + " is 5 bytes"));

    fs::path empty = dir_ / "empty";
    write(empty, "");
    // An empty file fits even a limit of 0, and gives an empty result instead of an error.
    auto none = read_file_limited(empty, 0);
    ASSERT_TRUE(none);
    EXPECT_TRUE(none->empty());
}

TEST_F(ProjectFiles, ReadFileLimitedRefusesWhatIsNotARegularFile) {
    auto missing = read_file_limited(dir_ / "missing", 10);
    ASSERT_FALSE(missing);
    ASSERT_EQ(missing.error().kind(), OpenError::Kind::Io);
    EXPECT_EQ(std::get<OpenError::Io>(missing.error().value).error.code, ENOENT);

    auto folder = read_file_limited(dir_, 10);
    ASSERT_FALSE(folder);
    // A folder keeps EISDIR, unlike the FIFO below, which gets a message of its own.
    EXPECT_EQ(std::get<OpenError::Io>(folder.error().value).error.code, EISDIR);

    // A FIFO without a writer would block a plain open and read.
    fs::path fifo = dir_ / "fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    auto pipe = read_file_limited(fifo, 10);
    ASSERT_FALSE(pipe);
    EXPECT_EQ(to_string(pipe.error()), fifo.string() + " is not a regular file");

    // Character devices report size 0 but would stream without end.
    auto device = read_file_limited("/dev/zero", 10);
    ASSERT_FALSE(device);
    EXPECT_EQ(device.error().kind(), OpenError::Kind::Io);
}

TEST(ReadFileLimited, RefusesAFileThatGrowsPastTheLimitWhileRead) {
    // Files under /proc report a size of 0 and then deliver their text.
    auto grown = read_file_limited("/proc/self/status", 10);
    ASSERT_FALSE(grown);
    EXPECT_EQ(grown.error(), OpenError::limit("/proc/self/status grew while read"));
    // The same file under a limit of 1 MiB shows that a reported size of 0 is not taken as the
    // length.
    auto whole = read_file_limited("/proc/self/status", 1 << 20);
    ASSERT_TRUE(whole);
    EXPECT_GT(whole->size(), 10u);
}

TEST(ThumbnailReadError, NamesTheEntry) {
    EXPECT_EQ(thumbnail_read_error(common::IoError::other("cut short")),
              OpenError::damaged("thumbnail.png: cut short"));
}

TEST(ToJsonText, RefusesWhatWouldNotReadBackAsItself) {
    json::Object object;
    object["a"] = json::Value(json::Array{1.5, "x"});
    EXPECT_EQ(to_json_text(json::Value(object)).value(), R"({"a":[1.5,"x"]})");

    const OpenError not_finite = OpenError::damaged("not writable as JSON: a number is not finite");
    const OpenError bad_text = OpenError::damaged("not writable as JSON: a text is not valid UTF-8");
    json::Object bad_key;
    // 0xC3 opens a two byte sequence, but "(" cannot continue one, so the key is not valid UTF-8.
    bad_key["\xc3("] = json::Value(1);
    struct Case {
        json::Value value;
        OpenError error;
    };
    // The cases put the fault inside nested arrays, at the top level, in an array element and in a
    // key. The last two hold both faults in either order, so the result cannot depend on which is
    // visited first.
    const Case cases[] = {
        {json::Value(json::Array{json::Value(json::Array{std::nan("")})}), not_finite},
        {json::Value(-HUGE_VAL), not_finite},
        {json::Value(json::Array{"ok", "\xff"}), bad_text},
        {json::Value(bad_key), bad_text},
        // A number that is not finite is told first, wherever the bad text is.
        {json::Value(json::Array{"\xff", HUGE_VAL}), not_finite},
        {json::Value(json::Array{HUGE_VAL, "\xff"}), not_finite},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(to_json_text(c.value).error(), c.error) << to_string(c.error);
        EXPECT_EQ(check_writable_json(c.value).error(), c.error);
    }
    // Calls the overload for objects, which checks the top keys in a loop of its own.
    EXPECT_EQ(check_writable_json(bad_key).error(), bad_text);
}

}  // namespace
}  // namespace document
