/*
 * Checks the decoding of text bytes, the size limit and the reading of real files. The decoding
 * tests work on byte strings in memory, while the ReadTextFile tests create their files in a
 * folder that SetUp empties before each of them. Errors are mostly compared by their full
 * to_string text, so a change of wording in the code under test shows up here.
 */
#include "tavel_app/interchange/text/text_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

namespace tavel_app::interchange::text {
namespace {

namespace fs = std::filesystem;

struct DecodeCase {
    std::string bytes;
    std::string text;  // empty with `error` set: the decoding fails
    std::string error;
};

TEST(DecodeText, MarksAndFallbacks) {
    // Strings with zero bytes are built with an explicit length, since a plain literal would end
    // at the first zero. FF FE 3D D8 00 DE holds the units D83D and DE00, the pair for U+1F600,
    // which is F0 9F 98 80 in UTF-8. A second UTF-8 mark is expected to stay in the text, as only
    // the first is removed.
    const DecodeCase cases[] = {
        {"", "", ""},
        {"\xEF\xBB\xBF", "", ""},
        {"\xFF\xFE", "", ""},
        {"\xFE\xFF", "", ""},
        {std::string("\xFF\xFE\x41\x00", 4), "A", ""},
        {std::string("\xFE\xFF\x00\x41", 4), "A", ""},
        {std::string("\xFF\xFE\x41\x00\x42", 5), "A", ""},
        {std::string("\xFF\xFE\x00\x00", 4), std::string("\0", 1), ""},
        {std::string("\xFF\xFE\x3D\xD8\x00\xDE", 6), "\xF0\x9F\x98\x80", ""},
        {std::string("\xFF\xFE\x00\xD8", 4), "", "could not parse: the text is not valid UTF-16"},
        {std::string("\xFF\xFE\x00\xDC\x41\x00", 6), "", "could not parse: the text is not valid UTF-16"},
        {"\xEF\xBB\xBF\xC3\x28", "", "could not parse: the text is not valid UTF-8"},
        {"\xEF\xBB\xBF\xEF\xBB\xBFx", "\xEF\xBB\xBFx", ""},
        {"\xC3\xA9", "\xC3\xA9", ""},
        {"H\xE9", "H\xC3\xA9", ""},
        {"\x80", "\xE2\x82\xAC", ""},
        {"\x81", "\xEF\xBF\xBD", ""},
        {"\x9F", "\xC5\xB8", ""},
        {"\xA0", "\xC2\xA0", ""},
    };
    for (const DecodeCase& c : cases) {
        auto decoded = decode_text(c.bytes);
        if (c.error.empty()) {
            // PrintToString escapes unprintable bytes, so a failure shows which case it was.
            ASSERT_TRUE(decoded) << testing::PrintToString(c.bytes);
            EXPECT_EQ(*decoded, c.text) << testing::PrintToString(c.bytes);
        } else {
            ASSERT_FALSE(decoded) << testing::PrintToString(c.bytes);
            EXPECT_EQ(to_string(decoded.error()), c.error);
        }
    }
}

TEST(CheckTextSize, AtTheLimitPassesOneMoreFails) {
    Limits limits = Limits::standard();
    // 67,108,864 is 64 * 1024 * 1024, the standard limit; a size equal to it still passes.
    EXPECT_TRUE(check_text_size(limits, 67'108'864));
    auto over = check_text_size(limits, 70'000'000);
    ASSERT_FALSE(over);
    EXPECT_EQ(to_string(over.error()), "over a limit: 70000000 bytes is more than 67108864");
}

class ReadTextFile : public testing::Test {
  protected:
    // The path is the same for each test of the fixture, so what an earlier test or run left there
    // is removed first.
    void SetUp() override {
        dir_ = fs::path(ZVP_TEST_OUTPUT) / "read_text_file";
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    // Makes a file of exactly the given size without writing it all: one 'a', then resize_file,
    // which fills the rest with zero bytes. Those are valid UTF-8, so decoding keeps the length.
    fs::path sized(const std::string& name, uintmax_t size) {
        fs::path p = dir_ / name;
        std::ofstream(p).put('a');
        fs::resize_file(p, size);
        return p;
    }
    fs::path dir_;
};

TEST_F(ReadTextFile, SizeLimitIsTheFilesBytes) {
    Limits limits = Limits::standard();
    auto exact = read_text_file(limits, sized("exact.srt", 67'108'864));
    ASSERT_TRUE(exact) << to_string(exact.error());
    EXPECT_EQ(exact->size(), 67'108'864u);

    auto over = read_text_file(limits, sized("over.srt", 67'108'865));
    ASSERT_FALSE(over);
    EXPECT_EQ(to_string(over.error()), "over a limit: 67108865 bytes is more than 67108864");
}

TEST_F(ReadTextFile, OnlyRegularFilesAreRead) {
    Limits limits = Limits::standard();
    fs::path fifo = dir_ / "pipe.srt";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // Opening a FIFO for reading normally waits for a writer, and /dev/zero never ends, so a
    // reader that did not refuse them could hang or run into the limit instead of giving Io.
    for (const fs::path& p : {fifo, fs::path("/dev/zero"), dir_, dir_ / "missing.srt"}) {
        auto read = read_text_file(limits, p);
        ASSERT_FALSE(read) << p;
        EXPECT_EQ(read.error().kind(), MediaError::Kind::Io) << p;
    }
    auto missing = read_text_file(limits, dir_ / "missing.srt");
    EXPECT_EQ(to_string(missing.error()), "file error: No such file or directory (os error 2)");
}

TEST_F(ReadTextFile, DecodesWhatItReads) {
    fs::path p = dir_ / "latin.srt";
    // The temporary stream is destroyed at the end of the statement, which flushes and closes the
    // file before it is read.
    std::ofstream(p, std::ios::binary) << "caf\xE9";
    auto read = read_text_file(Limits::standard(), p);
    ASSERT_TRUE(read);
    // E9 with nothing after it is not valid UTF-8, so the Windows-1252 fallback gives U+00E9, two
    // bytes.
    EXPECT_EQ(*read, "caf\xC3\xA9");
}

}  // namespace
}  // namespace tavel_app::interchange::text
