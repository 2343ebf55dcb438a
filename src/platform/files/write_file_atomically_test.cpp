/*
 * Runs whole-file writes against a real folder and looks at what it holds while they run and after
 * they end. The content step doubles as a probe: code inside it sees the folder while the
 * temporary file exists and the old target still stands, and can change the target before the
 * rename. The listing of names shows whether temporary files were left behind, and the recorded
 * stages show how far a write got. Backups, links, permission bits, refused targets and concurrent
 * writers are covered.
 */
#include "platform/files/write_file_atomically.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <thread>
#include <vector>

namespace platform::files {
namespace {

namespace fs = std::filesystem;

using IoResult = std::expected<void, common::IoError>;

// A writer's own error type, as the sound and media writers have.
struct StepError {
    std::string text;
    // Called by write_file_atomically for failures of the file work itself; the prefix tells such
    // a converted error from one the content step made.
    static StepError io(common::IoError error) { return {"io: " + error.text}; }
    bool operator==(const StepError&) const = default;
};

// Gives each test a folder named after it, so the listings in names() hold only what that test
// made.
class WriteFileAtomically : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_ = fs::path(ZVP_TEST_OUTPUT) / "atomic_write" /
               ::testing::UnitTest::GetInstance()->current_test_info()->name();
        // Clears what an earlier run left, which would otherwise show up in names() or stand at a
        // target.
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
    static IoResult put(OutputFile& file, const std::string& text) {
        return file.write_all({reinterpret_cast<const uint8_t*>(text.data()), text.size()});
    }
    // The text is captured by value because the returned step may be called after the argument,
    // which can be a temporary, is gone.
    static auto writes(const std::string& text) {
        return [text](OutputFile& file) { return put(file, text); };
    }
    // Sorted because directory order is unspecified. A dot sorts before letters and digits, so a
    // temporary file comes first.
    std::vector<std::string> names() const {
        std::vector<std::string> out;
        for (const auto& entry : fs::directory_iterator(dir_))
            out.push_back(entry.path().filename().string());
        std::sort(out.begin(), out.end());
        return out;
    }
    // Follows links, as stat does, and masks off the file type: a regular file's 0100640 becomes
    // 0640.
    static mode_t mode_of(const fs::path& path) {
        struct stat info {};
        EXPECT_EQ(::stat(path.c_str(), &info), 0);
        return info.st_mode & 07777;
    }
    fs::path dir_;
};

TEST_F(WriteFileAtomically, TheTargetKeepsItsOldContentUntilTheRename) {
    fs::path target = dir_ / "take.wav";
    write(target, "old");
    ASSERT_EQ(::chmod(target.c_str(), 0640), 0);

    const std::regex temporary(R"(\.[A-Za-z0-9]{6}\.tmp)");
    auto written = write_file_atomically(target, [&](OutputFile& file) {
        EXPECT_EQ(read(target), "old");
        auto now = names();
        EXPECT_EQ(now.size(), 2u);
        EXPECT_TRUE(std::regex_match(now.front(), temporary)) << now.front();
        // A file others may not read is not readable by them while its new copy is written.
        EXPECT_EQ(mode_of(dir_ / now.front()), 0640u);
        return put(file, "new content");
    });
    ASSERT_TRUE(written) << written.error().text;
    EXPECT_EQ(read(target), "new content");
    EXPECT_EQ(names(), std::vector<std::string>{"take.wav"});
    // The permission bits play the part of the attributes that a replaced file keeps.
    EXPECT_EQ(mode_of(target), 0640u);
}

TEST_F(WriteFileAtomically, CreatesAMissingTargetAlsoByABareName) {
    ASSERT_TRUE(write_file_atomically(dir_ / "fresh", writes("fresh")));
    EXPECT_EQ(read(dir_ / "fresh"), "fresh");
    // umask() reports the old mask only while setting a new one, so it is set to 0 and put back at
    // once. With a mask of 022 the expected mode is 0666 & ~022 = 0644.
    mode_t mask = ::umask(0);
    ::umask(mask);
    EXPECT_EQ(mode_of(dir_ / "fresh"), 0666u & ~mask);

    fs::path before = fs::current_path();
    // A bare name has no folder part, so the temporary file must go to the current folder. That
    // folder belongs to the whole process and is put back before the assertion, which could leave
    // the test early.
    fs::current_path(dir_);
    auto bare = write_file_atomically("bare.txt", writes("here"));
    fs::current_path(before);
    ASSERT_TRUE(bare) << bare.error().text;
    EXPECT_EQ(read(dir_ / "bare.txt"), "here");
    EXPECT_EQ(names(), (std::vector<std::string>{"bare.txt", "fresh"}));
}

TEST_F(WriteFileAtomically, AFailedContentStepGivesItsOwnErrorAndLeavesNothing) {
    fs::path target = dir_ / "doc";
    write(target, "old");
    // Part of the content is already written when the step fails. write_through_temporary then
    // gives false without renaming, and the error stored by its caller's lambda comes back as it
    // was.
    auto failed = write_file_atomically(target, [](OutputFile& file) -> std::expected<void, StepError> {
        (void)put(file, "half of it");
        return std::unexpected(StepError{"the sound is too long"});
    });
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error(), StepError{"the sound is too long"});
    EXPECT_EQ(read(target), "old");
    EXPECT_EQ(names(), std::vector<std::string>{"doc"});

    // The same with IoError as the step's error type, which needs no io() conversion, and with a
    // target that did not exist: it must not appear.
    auto io_failed = write_file_atomically(dir_ / "new", [](OutputFile&) -> IoResult {
        return std::unexpected(common::IoError::from_errno(ENOSPC));
    });
    ASSERT_FALSE(io_failed);
    EXPECT_EQ(io_failed.error().code, ENOSPC);
    EXPECT_EQ(names(), std::vector<std::string>{"doc"});
}

TEST_F(WriteFileAtomically, AFailedRenameLeavesNoTemporaryFile) {
    fs::path target = dir_ / "target";
    // Something takes the target's place while the content is written.
    auto failed = write_file_atomically(target, [&](OutputFile& file) -> std::expected<void, StepError> {
        // The check found nothing at the target, so the write goes on; the rename then meets a
        // folder and fails with EISDIR.
        fs::create_directories(target / "inside");
        if (auto written = put(file, "content"); !written)
            return std::unexpected(StepError::io(written.error()));
        return {};
    });
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error(), StepError{"io: Is a directory (os error 21)"});
    EXPECT_EQ(names(), std::vector<std::string>{"target"});
    EXPECT_TRUE(fs::is_directory(target / "inside"));
}

TEST_F(WriteFileAtomically, RefusesBeforeMakingAnyFile) {
    fs::path read_only = dir_ / "locked";
    write(read_only, "keep");
    // The check looks at the mode bits alone, so this is refused even when the tests run as root.
    ASSERT_EQ(::chmod(read_only.c_str(), 0444), 0);
    fs::create_directories(dir_ / "folder");
    // Replacing a FIFO or a device would never be what a save meant, and a backup of either would
    // wait for ever or copy without end.
    ASSERT_EQ(::mkfifo((dir_ / "pipe").c_str(), 0600), 0);
    fs::create_symlink("/dev/zero", dir_ / "zero");
    WriteOptions with_backup;
    with_backup.backup_path = [](const fs::path& target) { return fs::path(target).concat(".bak"); };

    struct Case {
        fs::path target;
        common::IoError error;
    };
    // The folder, the read-only file, the pipe and the device are refused by check_write_target. A
    // missing parent gives ENOENT there, which counts as a new file, so that error comes from
    // making the temporary file; a parent that is a file gives ENOTDIR in the check itself.
    const Case cases[] = {
        {dir_ / "folder", {EISDIR, "the target is a folder"}},
        {read_only, {EACCES, "the file is read-only"}},
        {dir_ / "missing" / "file", common::IoError::from_errno(ENOENT)},
        {dir_ / "locked" / "file", common::IoError::from_errno(ENOTDIR)},
        {dir_ / "pipe", common::IoError::other("not a regular file")},
        {dir_ / "zero", common::IoError::other("not a regular file")},
    };
    for (const auto& c : cases) {
        bool called = false;
        auto refused = write_file_atomically(c.target, [&](OutputFile&) -> IoResult {
            called = true;
            return {};
        }, with_backup);
        ASSERT_FALSE(refused) << c.target;
        EXPECT_EQ(refused.error(), c.error) << c.target;
        EXPECT_FALSE(called) << c.target;
    }
    EXPECT_EQ(read(read_only), "keep");
    EXPECT_EQ(names(), (std::vector<std::string>{"folder", "locked", "pipe", "zero"}));

    // The writer's own error type gets the file error through its io().
    auto converted = write_file_atomically(dir_ / "folder",
                                           [](OutputFile&) -> std::expected<void, StepError> { return {}; });
    ASSERT_FALSE(converted);
    EXPECT_EQ(converted.error(), StepError{"io: the target is a folder"});
}

TEST_F(WriteFileAtomically, ALinkedTargetReplacesTheFileAndKeepsTheLink) {
    fs::create_directories(dir_ / "media");
    fs::create_directories(dir_ / "links");
    fs::path real = dir_ / "media" / "voice.wav";
    write(real, "old");
    fs::path link = dir_ / "links" / "voice.wav";
    // A relative link is read from its own folder, so this leads to media/voice.wav whatever the
    // current folder is.
    fs::create_symlink("../media/voice.wav", link);

    ASSERT_TRUE(write_file_atomically(link, writes("new")));
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(fs::read_symlink(link), "../media/voice.wav");
    EXPECT_EQ(read(real), "new");
    // The temporary file was made beside the real file and is gone.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_ / "media"), fs::directory_iterator()), 1);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_ / "links"), fs::directory_iterator()), 1);

    // A link that leads nowhere cannot be resolved by realpath, so the write fails rather than
    // creating the file it names.
    fs::path dangling = dir_ / "links" / "gone";
    fs::create_symlink(dir_ / "nowhere", dangling);
    auto unresolved = write_file_atomically(dangling, writes("x"));
    ASSERT_FALSE(unresolved);
    EXPECT_EQ(unresolved.error().code, ENOENT);
    EXPECT_FALSE(fs::exists(dir_ / "nowhere"));

    // Told to replace links, the write puts a file of its own in place of each link and leaves
    // what they lead to as it was, mode included.
    ASSERT_EQ(::chmod(real.c_str(), 0604), 0);
    WriteOptions replacing;
    replacing.replace_link = true;
    replacing.backup_path = [](const fs::path& target) { return fs::path(target).concat(".bak"); };
    for (const fs::path& at : {link, dangling}) {
        ASSERT_TRUE(write_file_atomically(at, writes("own"), replacing)) << at;
        EXPECT_FALSE(fs::is_symlink(at)) << at;
        EXPECT_EQ(read(at), "own") << at;
        // The new files get their mode as fresh files do; 0604 here would suggest it was copied
        // from the linked file, since common umasks do not give it.
        EXPECT_NE(mode_of(at), 0604u) << at;
    }
    EXPECT_EQ(read(real), "new");
    EXPECT_EQ(mode_of(real), 0604u);
    EXPECT_FALSE(fs::exists(dir_ / "nowhere"));
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_ / "media"), fs::directory_iterator()), 1);
    // A backup keeps the content of what the link led to (only the live link had any).
    EXPECT_EQ(read(dir_ / "links" / "voice.wav.bak"), "new");
    // The two replaced links and one backup.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_ / "links"), fs::directory_iterator()), 3);
}

TEST_F(WriteFileAtomically, ABackupIsTheOldFileRenamedIntoPlaceNeverWrittenThrough) {
    std::vector<WriteStage> stages;
    WriteOptions options;
    options.backup_path = [](const fs::path& target) { return fs::path(target).concat(".bak"); };
    options.reached = [&](WriteStage stage) { stages.push_back(stage); };

    // Nothing to keep for a new file.
    fs::path target = dir_ / "film";
    ASSERT_TRUE(write_file_atomically(target, writes("first"), options));
    EXPECT_EQ(stages, (std::vector<WriteStage>{WriteStage::TemporaryFlushed, WriteStage::FilePlaced}));
    EXPECT_EQ(names(), std::vector<std::string>{"film"});

    // A mode unlike the usual default, so that the check on film.bak shows it was taken from the
    // old file.
    ASSERT_EQ(::chmod(target.c_str(), 0640), 0);
    write(dir_ / "victim", "must stay");
    // Copying straight to film.bak would follow this link and overwrite victim; renaming over it
    // replaces the link itself.
    fs::create_symlink(dir_ / "victim", dir_ / "film.bak");
    stages.clear();
    ASSERT_TRUE(write_file_atomically(target, writes("second"), options));
    EXPECT_EQ(stages, (std::vector<WriteStage>{WriteStage::TemporaryFlushed, WriteStage::BackupWritten,
                                               WriteStage::FilePlaced}));
    EXPECT_EQ(read(target), "second");
    EXPECT_FALSE(fs::is_symlink(dir_ / "film.bak"));
    EXPECT_EQ(read(dir_ / "film.bak"), "first");
    EXPECT_EQ(mode_of(dir_ / "film.bak"), 0640u);
    EXPECT_EQ(read(dir_ / "victim"), "must stay");
    EXPECT_EQ(names(), (std::vector<std::string>{"film", "film.bak", "victim"}));

    // A backup that cannot be made fails the write before the target is touched.
    options.backup_path = [&](const fs::path&) { return dir_ / "missing" / "film.bak"; };
    stages.clear();
    auto failed = write_file_atomically(target, writes("third"), options);
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error().code, ENOENT);
    // The content was complete and flushed before the backup was tried, so the first stage is
    // reached and no later one.
    EXPECT_EQ(stages, std::vector<WriteStage>{WriteStage::TemporaryFlushed});
    EXPECT_EQ(read(target), "second");
    EXPECT_EQ(names(), (std::vector<std::string>{"film", "film.bak", "victim"}));
}

// Four writers make 25 files each under different target names, so temporary names are what they
// could collide on.
TEST_F(WriteFileAtomically, WritersInOneFolderNeverShareATemporaryFile) {
    auto writer = [&](int id) {
        for (int i = 0; i < 25; ++i) {
            std::string name = "w" + std::to_string(id) + "-" + std::to_string(i);
            EXPECT_TRUE(write_file_atomically(dir_ / name, writes(name + " content")));
        }
    };
    std::vector<std::thread> threads;
    for (int id = 0; id < 4; ++id)
        threads.emplace_back(writer, id);
    for (auto& t : threads)
        t.join();
    auto all = names();
    // 4 x 25 targets: a leftover temporary file would raise the count, a lost file lower it.
    EXPECT_EQ(all.size(), 100u);
    for (const auto& name : all)
        EXPECT_EQ(read(dir_ / name), name + " content");
}

}  // namespace
}  // namespace platform::files
