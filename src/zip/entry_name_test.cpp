/*
 * Checks name decoding against fixed bytes and against the iconv tool, and the name check against
 * a table of accepted and refused names. The iconv comparison writes its input to the test output
 * folder and needs the tool to be installed.
 */
#include "zip/entry_name.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include "platform/test_tools/tool_run.h"

namespace zip {
namespace {

TEST(DecodeEntryName, KeepsUtf8AndReadsOtherBytesAsCodePage437LikeIconv) {
    std::vector<uint8_t> utf8 = {'c', 'a', 'f', 0xC3, 0xA9, '/', 'x'};
    EXPECT_EQ(decode_entry_name(utf8), "caf\xC3\xA9/x");

    // All 128 high bytes in a row. 0x80 cannot begin a UTF-8 sequence, so the name as a whole
    // falls back to the code page, and the plain "a/" in front must come through unchanged.
    std::vector<uint8_t> high;
    for (int b = 0x80; b <= 0xFF; ++b)
        high.push_back(static_cast<uint8_t>(b));
    high.insert(high.begin(), {'a', '/'});
    std::filesystem::create_directories(ZVP_TEST_OUTPUT);
    std::string path = std::string(ZVP_TEST_OUTPUT) + "/cp437.bin";
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(high.data()), high.size());
    const platform::test_tools::ToolRun iconv = platform::test_tools::run_tool({"iconv", "-f", "CP437", "-t", "UTF-8", path});
    ASSERT_TRUE(iconv.ok() && !iconv.output.empty()) << iconv;
    EXPECT_EQ(decode_entry_name(high), iconv.output);
}

TEST(IsSafeEntryName, RefusesNamesThatEscapeOrAreCutShort) {
    struct Case {
        std::string_view name;
        bool safe;
    };
    // Dots inside a longer component are accepted, and so is a colon that is not the second
    // character. The NUL case needs an explicit length, or the view would end at "a".
    const Case cases[] = {
        {"document.json", true},
        {"a/b/c.txt", true},
        {"notes/", true},
        {"a..b/..c/d..", true},
        {"ab:c", true},
        {"a:b", false},
        {"", false},
        {"..", false},
        {"../x", false},
        {"a/../b", false},
        {"a/..", false},
        {"a\\..\\b", false},
        {"/etc/passwd", false},
        {"\\server\\share", false},
        {"C:/x", false},
        {"c:x", false},
        {std::string_view("a\0b", 3), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(is_safe_entry_name(c.name), c.safe) << c.name;
}

}  // namespace
}  // namespace zip
