// Our archives checked by Debian's unzip and zipinfo; archives of Debian's zip read by ours.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "zip/reader.h"
#include "zip/test_archive.h"
#include "zip/writer.h"

namespace zip {
namespace {

namespace fs = std::filesystem;
using testing::bytes_of;

// The status stays -1 when the command could not be started or did not exit normally, which no
// exit code of a finished command can equal.
struct Command {
    int status = -1;
    std::string output;
};

// Runs the command through the shell and gathers what it prints. With a pipe in the command, both
// the redirected error output and the exit status belong to its last part.
Command run(const std::string& command) {
    Command r;
    FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
    if (!pipe)
        return r;
    char buf[4096];
    size_t n;
    // Reads up to the end of the output before pclose, so the command is never left writing into a
    // pipe that nobody empties.
    while ((n = fread(buf, 1, sizeof buf, pipe)) > 0)
        r.output.append(buf, n);
    int status = ::pclose(pipe);
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

// Quotes for the shell, which keeps spaces and most special characters literal. The path must not
// hold a single quote itself, as that would end the quoting.
std::string quoted_path(const fs::path& p) {
    return "'" + p.string() + "'";
}

// Empties the folder first: zip adds to an archive that already exists, so leftovers of an earlier
// run would change the result.
fs::path fresh_dir(const std::string& name) {
    fs::path dir = fs::path(ZVP_TEST_OUTPUT) / "debian" / name;
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

// The stream is a temporary, closed at the end of the statement, so the file is complete before a
// tool opens it.
void write_file(const fs::path& path, const std::vector<uint8_t>& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

// Bytes that hardly compress. The seed is fixed and the standard defines the generator's output,
// so each run gets the same data.
std::vector<uint8_t> noise(size_t n) {
    std::mt19937 rng(42);
    std::vector<uint8_t> v(n);
    for (auto& b : v)
        b = static_cast<uint8_t>(rng());
    return v;
}

// Repetitive text that compresses well. Whole records are appended until there are enough, then
// the text is cut to exactly n bytes, often in the middle of a record.
std::vector<uint8_t> json_like(size_t n) {
    std::string s;
    for (size_t i = 0; s.size() < n; ++i)
        s += "{\"clip\":" + std::to_string(i) + ",\"start\":\"1/30\"},";
    s.resize(n);
    return bytes_of(s);
}

// Has the callback fill a writer in memory and stores the result on disk. The archive must be
// finished before the sink's bytes are taken; when that fails, the assertion returns from here and
// no file is written.
void save(const fs::path& path, const std::function<void(Writer&)>& fill) {
    MemorySink sink;
    Writer writer(sink);
    fill(writer);
    ASSERT_TRUE(writer.finish());
    write_file(path, sink.bytes());
}

// Covers both stored and deflated entries, a short and a long text, a name with a folder, and an
// entry without data.
TEST(DebianTools, UnzipTestsAndListsWhatWeWrite) {
    fs::path dir = fresh_dir("ours");
    fs::path path = dir / "package.zip";
    save(path, [](Writer& w) {
        ASSERT_TRUE(w.put_entry("mimetype", Method::Stored, bytes_of("application/x-plexa-tavel+zip")));
        ASSERT_TRUE(w.put_entry("manifest.json", Method::Deflate, json_like(2000)));
        ASSERT_TRUE(w.put_entry("document.json", Method::Deflate, json_like(2'000'000)));
        ASSERT_TRUE(w.put_entry("parts/a.json", Method::Deflate, bytes_of("{}")));
        ASSERT_TRUE(w.put_entry("thumbnail.png", Method::Stored, noise(5000)));
        ASSERT_TRUE(w.put_entry("notes/empty.txt", Method::Deflate, ""));
    });
    Command test = run("unzip -t " + quoted_path(path));
    EXPECT_EQ(test.status, 0) << test.output;
    // The message is checked as well as the status, so the test shows that unzip really went
    // through the archive.
    EXPECT_NE(test.output.find("No errors detected"), std::string::npos) << test.output;

    Command info = run("zipinfo " + quoted_path(path));
    ASSERT_EQ(info.status, 0) << info.output;
    // "-rw-r--r--  6.3 unx     2000 b- defN 80-Jan-01 00:00 manifest.json"
    const std::pair<const char*, const char*> expected[] = {
        {"mimetype", "stor"},     {"manifest.json", "defN"}, {"document.json", "defN"},
        {"parts/a.json", "defN"}, {"thumbnail.png", "stor"}, {"notes/empty.txt", "defN"},
    };
    std::istringstream lines(info.output);
    std::string line;
    std::vector<std::string> entry_lines;
    while (std::getline(lines, line)) {
        // zipinfo prints a heading and a total around the list. Only the lines of regular files
        // begin with "-", the first character of their mode.
        if (line.starts_with("-"))
            entry_lines.push_back(line);
    }
    // Must stop here on a mismatch, because the loop below uses the same index for both lists.
    ASSERT_EQ(entry_lines.size(), std::size(expected)) << info.output;
    for (size_t i = 0; i < entry_lines.size(); ++i) {
        const std::string& l = entry_lines[i];
        EXPECT_TRUE(l.starts_with("-rw-r--r--")) << l;
        EXPECT_NE(l.find(" unx "), std::string::npos) << l;
        // The method stands right before the date, so one search ties them together. The date is
        // the fixed one that the writer gives its entries.
        EXPECT_NE(l.find(std::string(" ") + expected[i].second + " 80-Jan-01 00:00 "), std::string::npos)
            << l;
        EXPECT_TRUE(l.ends_with(std::string(" ") + expected[i].first)) << l;
    }
}

// Zstandard entries are checked with zipinfo alone, by their method number and their size. The
// second archive is about the number of entries.
TEST(DebianTools, ZipinfoListsZstandardEntriesAndUnzipHandlesZip64Counts) {
    fs::path dir = fresh_dir("ours64");
    fs::path zstd_path = dir / "zstd.zip";
    save(zstd_path,
         [](Writer& w) { ASSERT_TRUE(w.put_entry("chunks/x.bin", Method::Zstandard, json_like(10'000))); });
    Command info = run("zipinfo -v " + quoted_path(zstd_path));
    EXPECT_NE(info.output.find("compression method:                             unknown (93)"),
              std::string::npos)
        << info.output;
    EXPECT_NE(info.output.find("uncompressed size:                              10000 bytes"),
              std::string::npos)
        << info.output;

    fs::path many = dir / "many.zip";
    save(many, [](Writer& w) {
        // With the entry after the loop this makes 70001, more than the 65535 that the 16-bit
        // count of the plain end record can hold, so the ZIP64 records are needed.
        for (int i = 0; i < 70'000; ++i)
            ASSERT_TRUE(w.put_entry("e/" + std::to_string(i), Method::Stored, ""));
        ASSERT_TRUE(w.put_entry("last", Method::Deflate, json_like(1000)));
    });
    Command test = run("unzip -tq " + quoted_path(many));
    EXPECT_EQ(test.status, 0) << test.output;
    EXPECT_NE(test.output.find("No errors detected in compressed data"), std::string::npos) << test.output;
    Command count = run("zipinfo -t " + quoted_path(many));
    EXPECT_TRUE(count.output.starts_with("70001 files")) << count.output;
}

// Reads every entry of an archive made by Debian's zip and compares it with the files it came from.
void expect_same_as_files(const fs::path& archive, const fs::path& root, size_t expected_files) {
    auto source = FileSource::open(archive);
    ASSERT_TRUE(source.has_value()) << source.error().text;
    auto reader = Reader::open(*source);
    ASSERT_TRUE(reader.has_value()) << archive << ": " << reader.error().text;
    size_t files = 0;
    for (size_t i = 0; i < reader->entries().size(); ++i) {
        auto entry = reader->open_entry(i);
        ASSERT_TRUE(entry.has_value()) << archive << ": " << entry.error().text;
        auto data = reader->read(*entry, UINT64_MAX);
        ASSERT_TRUE(data.has_value()) << archive << ": " << data.error().text;
        // zip -r also records the folders. They must read as empty and have no file to compare
        // with, so they are left out of the count.
        if (reader->entries()[i].is_folder()) {
            EXPECT_TRUE(data->empty());
            continue;
        }
        // Entry names are relative to the root because zip was run inside it.
        std::ifstream in(root / entry->name, std::ios::binary);
        ASSERT_TRUE(in) << entry->name;
        std::vector<uint8_t> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(*data, file) << archive << ": " << entry->name;
        ++files;
    }
    // Without the count, an archive that lacks some of the files would pass, as the loop sees only
    // the entries that are there.
    EXPECT_EQ(files, expected_files) << archive;
}

// Gives its tests a small tree of four files: a short text, noise, a longer text two folders down,
// and an empty file. The tree is made anew before each test.
class DebianZip : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_ = fresh_dir("theirs");
        root_ = dir_ / "files";
        write_file(root_ / "a.txt", bytes_of("hello\n"));
        write_file(root_ / "sub" / "noise.bin", noise(300'000));
        write_file(root_ / "sub" / "deeper" / "doc.json", json_like(500'000));
        write_file(root_ / "empty", {});
    }
    // Packs the tree from within its root, so that the names come out relative. The archive goes
    // to the folder above, where zip does not pick it up as one of its own inputs. A failure is
    // recorded with EXPECT because ASSERT cannot return from a function that gives a value.
    fs::path zip(const std::string& name, const std::string& options, bool through_pipe = false) {
        fs::path out = dir_ / name;
        std::string command = "cd " + quoted_path(root_) + " && zip -q -r " + options + " ";
        // In zip's arguments "-" means standard output; going through cat makes that a pipe, where
        // writing to the file directly would let zip seek.
        command += through_pipe ? "- . | cat > " + quoted_path(out) : quoted_path(out) + " .";
        Command r = run(command);
        EXPECT_EQ(r.status, 0) << command << "\n" << r.output;
        return out;
    }
    fs::path dir_, root_;
};

TEST_F(DebianZip, OurReaderReadsWhatZipWrites) {
    expect_same_as_files(zip("plain.zip", ""), root_, 4);
    expect_same_as_files(zip("no-extras.zip", "-X"), root_, 4);
    expect_same_as_files(zip("stored.zip", "-0"), root_, 4);
    expect_same_as_files(zip("best.zip", "-9"), root_, 4);
    expect_same_as_files(zip("zip64.zip", "-fz"), root_, 4);
    // Written to a pipe, zip cannot go back: every entry gets a data descriptor.
    expect_same_as_files(zip("streamed.zip", "", true), root_, 4);

    fs::path commented = zip("commented.zip", "");
    // zip -z takes the comment from standard input and adds it to the finished archive, which puts
    // bytes behind the fixed part of the end record.
    Command r = run("echo 'a comment' | zip -q -z " + quoted_path(commented));
    ASSERT_EQ(r.status, 0) << r.output;
    expect_same_as_files(commented, root_, 4);
}

// Encryption leaves the directory readable, so opening the archive succeeds and the refusal comes
// from opening an entry.
TEST_F(DebianZip, EncryptedArchivesAreRefused) {
    fs::path encrypted = zip("encrypted.zip", "-P secret");
    auto source = FileSource::open(encrypted);
    ASSERT_TRUE(source.has_value());
    auto reader = Reader::open(*source);
    ASSERT_TRUE(reader.has_value()) << reader.error().text;
    size_t refused = 0;
    for (size_t i = 0; i < reader->entries().size(); ++i) {
        if (reader->entries()[i].is_folder())
            continue;
        auto entry = reader->open_entry(i);
        ASSERT_FALSE(entry.has_value()) << reader->entries()[i].name;
        EXPECT_EQ(entry.error().kind, ErrorKind::Unsupported);
        EXPECT_TRUE(entry.error().text.ends_with(" is encrypted")) << entry.error().text;
        ++refused;
    }
    // Shows that the loop met all four files, the empty one among them, and did not pass for want
    // of entries.
    EXPECT_EQ(refused, 4u);
}

}  // namespace
}  // namespace zip
