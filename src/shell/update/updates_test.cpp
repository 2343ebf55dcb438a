#include "shell/update/updates.h"

#include <gtest/gtest.h>
#include <sodium.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fmt/format.h>

#include <deque>
#include <fstream>
#include <map>
#include <sstream>

#include "logging/log.h"
#include "platform/http/http_client.h"
#include "platform/test_tools/https_server.h"
#include "shell/app/app_info.h"
#include "shell/update/stale_folders.h"
#include "shell/update/stamp.h"

namespace shell::update {
namespace {

namespace fs = std::filesystem;
using K = UpdateError::Kind;

fs::path fresh_folder(std::string_view name) {
    const fs::path dir = fs::path(ZVP_TEST_OUTPUT) / name;
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

void put(const fs::path& path, std::string_view text) { std::ofstream(path, std::ios::binary) << text; }

std::string slurp(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(Stamp, ReadLenientlyAndWrittenPretty) {
    struct Case {
        std::string_view text;
        std::uint64_t last;
    };
    const Case cases[] = {
        {R"({"last_check": 1700000000})", 1700000000},
        {R"({"other": [1, 2], "last_check": 5})", 5},
        {"[42]", 42},
        {"[]", 0},
        {"[1, 2]", 0},
        {R"({"last_check": -1})", 0},
        {R"({"last_check": 1.5})", 0},
        {R"({"last_check": 1, "last_check": 2})", 0},
        {R"({"last_check": 18446744073709551615})", 18446744073709551615u},
        {R"({"last_check": 18446744073709551616})", 0},
        {"", 0},
        {"{", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(read_stamp(c.text), c.last) << c.text;
    EXPECT_EQ(write_stamp(1234), "{\n  \"last_check\": 1234\n}");
    EXPECT_EQ(read_stamp(write_stamp(1234)), 1234u);
}

TEST(Stamp, ADayAfterTheLastCheckIsDue) {
    EXPECT_TRUE(check_due(86'400, 0));
    EXPECT_FALSE(check_due(86'399, 0));
    EXPECT_TRUE(check_due(1'000'000, 1'000'000 - 86'400));
    EXPECT_FALSE(check_due(1'000'000, 1'000'000 - 86'399));
    EXPECT_FALSE(check_due(1'000'000, 2'000'000));  // a stamp in the future
    EXPECT_FALSE(check_due(std::nullopt, 0));       // a clock before 1970
}

TEST(StaleFolders, OnlyOldDirectoriesOfOursByTheirExactName) {
    const fs::path temp = fresh_folder("temp");
    const std::int64_t now = ::time(nullptr);
    auto aged = [&](const fs::path& path, std::int64_t seconds) {
        const timespec times[2] = {{now - seconds, 0}, {now - seconds, 0}};
        ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << path;
    };
    auto folder = [&](std::string name, std::int64_t age) {
        fs::create_directory(temp / name);
        put(temp / name / "part", "x");
        fs::create_directory(temp / name / "inner");
        aged(temp / name, age);
        return temp / name;
    };
    const fs::path old_one = folder("zorvik-tavel-update-0123456789abcdef", 600);
    const fs::path upper = folder("zorvik-tavel-update-00FF12AB34CD56EF", 3600);
    // A link inside is removed as a link; what it leads to stays.
    const fs::path outside = fresh_folder("outside");
    put(outside / "keep", "k");
    fs::create_directory_symlink(outside, old_one / "inner" / "to-outside");
    aged(old_one, 600);

    const fs::path young = folder("zorvik-tavel-update-1111111111111111", 540);
    const fs::path short_name = folder("zorvik-tavel-update-0123456789abcde", 3600);
    const fs::path other_product = folder("other-update-0123456789abcdef", 3600);
    const fs::path future = folder("zorvik-tavel-update-2222222222222222", -3600);
    put(temp / "zorvik-tavel-update-3333333333333333", "a file");
    aged(temp / "zorvik-tavel-update-3333333333333333", 3600);
    const fs::path target = folder("elsewhere", 3600);
    fs::create_directory_symlink(target, temp / "zorvik-tavel-update-4444444444444444");
    aged(temp / "zorvik-tavel-update-4444444444444444", 3600);

    // Another user's folder: the same folder seen by a user who does not own it.
    EXPECT_EQ(clean_stale_update_folders(temp, "zorvik-tavel", now, ::getuid() + 1), 0u);
    EXPECT_TRUE(fs::exists(old_one));

    EXPECT_EQ(clean_stale_update_folders(temp, "zorvik-tavel", now, ::getuid()), 2u);
    EXPECT_FALSE(fs::exists(fs::symlink_status(old_one)));
    EXPECT_FALSE(fs::exists(fs::symlink_status(upper)));
    EXPECT_EQ(slurp(outside / "keep"), "k");
    for (const fs::path& kept : {young, short_name, other_product, future, target / "part"})
        EXPECT_TRUE(fs::exists(kept)) << kept;
    EXPECT_TRUE(fs::is_regular_file(temp / "zorvik-tavel-update-3333333333333333"));
    EXPECT_TRUE(fs::is_symlink(temp / "zorvik-tavel-update-4444444444444444"));
}

}  // namespace
}  // namespace shell::update
