/*
 * Checks the installed application record and the folder rules built on it. The record is
 * process-wide and cannot be replaced, so the order of tests matters for the one that needs it
 * missing. The folder tests work on real directories below the test output folder, clearing their
 * own base first so that an earlier run leaves no trace, and read modes back with stat.
 */
#include "shell/app/app_info.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

#include "shell/app/folders.h"

namespace shell {
namespace {

// GoogleTest runs suites whose names end in DeathTest before the others, so no test has installed
// a record yet. The call itself runs in a child process, which is the one that stops.
TEST(AppInfoDeathTest, AskingBeforeInstallingStops) {
    EXPECT_DEATH(app(), "shell::set_app runs before anything asks for the app");
}

TEST(AppInfo, TheFirstInstallationWins) {
    set_app(zorvik_app_info());
    AppInfo other = zorvik_app_info();
    other.product_name = "Another";
    set_app(other);
    EXPECT_EQ(app().product_name, "Zorvik Video Pro");
    EXPECT_EQ(app().code_name, "tavel");
    EXPECT_EQ(app().product_id, "zorvik-tavel");
    EXPECT_EQ(app().update_product_id, "zorvik-tavel");
    // Comparing with the plain text proves that the stored bytes and their seed still belong
    // together.
    EXPECT_EQ(app().support_address(), "support@zorvik.com");
    EXPECT_TRUE(app().icon_svg.starts_with("<svg ") && app().icon_svg.ends_with("</svg>\n"));
    EXPECT_FALSE(app().version.empty());
}

TEST(AppFolders, DataAndLogFoldersFollowTheDataHome) {
    // Repeated so that this test also passes when run alone; after an earlier installation it
    // changes nothing.
    set_app(zorvik_app_info());
    ::setenv("XDG_DATA_HOME", "/somewhere/data", 1);
    EXPECT_EQ(app_data_dir(), std::filesystem::path("/somewhere/data/com.zorvik.tavel"));
    EXPECT_EQ(logs_dir(), std::filesystem::path("/somewhere/data/com.zorvik.tavel/logs"));
    ::unsetenv("XDG_DATA_HOME");
}

TEST(AppFolders, TemporaryPlacesMatchWholeComponentsInAnyCase) {
    // The fourth case shares only letters with its folder: "tempfiles" is a different component
    // from "temp", so it does not count as inside. The third shows that the temporary folder
    // itself does count.
    struct Case {
        const char* program;
        const char* temporary;
        bool temporary_place;
    } cases[] = {
        {"/tmp/x/bin/tavel", "/tmp", true},
        {"/TMP/X/tavel", "/tmp", true},
        {"/tmp", "/tmp", true},
        {"/TempFiles/tavel", "/Temp", false},
        {"/opt/a/AppTranslocation/b/tavel", "/tmp", true},
        {"/usr/bin/tavel", "/tmp", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(is_temporary_place(c.program, c.temporary), c.temporary_place) << c.program;
}

TEST(AppFolders, APrivateFolderIsARealFolderOfOursWithMode0700) {
    const auto base = std::filesystem::path(ZVP_TEST_OUTPUT) / "private";
    std::filesystem::remove_all(base);
    std::filesystem::create_directories(base);
    // Neither "a" nor "inbox" exists yet, so this also covers the making of missing parents.
    ASSERT_TRUE(ensure_private_folder(base / "a" / "inbox"));
    struct stat info {};
    ::stat((base / "a" / "inbox").c_str(), &info);
    EXPECT_EQ(info.st_mode & 0777, 0700u);

    std::filesystem::create_directories(base / "wide");
    // Mode 0777 has the owner's write bit, so the folder is accepted and narrowed to 0700 rather
    // than refused.
    std::filesystem::permissions(base / "wide", std::filesystem::perms::all);
    ASSERT_TRUE(ensure_private_folder(base / "wide"));
    ::stat((base / "wide").c_str(), &info);
    EXPECT_EQ(info.st_mode & 0777, 0700u);

    // A folder the user made read-only stays so and is refused.
    std::filesystem::create_directories(base / "read-only");
    ::chmod((base / "read-only").c_str(), 0555);
    auto refused = ensure_private_folder(base / "read-only");
    ASSERT_FALSE(refused);
    EXPECT_EQ(common::to_string(refused.error()), "the folder is read-only: " + (base / "read-only").string());
    ::stat((base / "read-only").c_str(), &info);
    // The refusal must come before any change of mode, so 0555 is still there.
    EXPECT_EQ(info.st_mode & 0777, 0555u);

    std::filesystem::create_directory_symlink(base / "a", base / "link");
    // The link leads to an ordinary folder of this user, yet it is refused because following must
    // be asked for.
    EXPECT_FALSE(ensure_private_folder(base / "link"));
    std::ofstream(base / "file") << "x";
    // For a file, mkdir reports that the name exists, and the later check for a directory refuses
    // it.
    EXPECT_FALSE(ensure_private_folder(base / "file"));
}

TEST(AppFolders, ALinkedDataFolderIsFollowedOnlyWhereThatIsSafe) {
    const auto base = std::filesystem::path(ZVP_TEST_OUTPUT) / "linked-data";
    std::filesystem::remove_all(base);
    std::filesystem::create_directories(base / "elsewhere");
    // Mode 0740 is wider than private but not writable by everyone, so the link is followed and
    // the folder behind it narrowed to 0700.
    std::filesystem::permissions(base / "elsewhere", std::filesystem::perms::owner_all | std::filesystem::perms::group_read);
    std::filesystem::create_directory_symlink(base / "elsewhere", base / "data");
    ASSERT_TRUE(ensure_data_folder(base / "data"));
    EXPECT_TRUE(std::filesystem::is_symlink(base / "data")) << "the link stays";
    struct stat info {};
    ::stat((base / "elsewhere").c_str(), &info);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    // Other private folders still refuse a link.
    EXPECT_FALSE(ensure_private_folder(base / "data"));

    std::filesystem::create_directories(base / "open");
    // Write permission for everyone behind a link is refused, whereas the same mode on a folder
    // reached directly is narrowed in the test above.
    std::filesystem::permissions(base / "open", std::filesystem::perms::all);
    std::filesystem::create_directory_symlink(base / "open", base / "open-data");
    auto open = ensure_data_folder(base / "open-data");
    ASSERT_FALSE(open);
    EXPECT_EQ(common::to_string(open.error()),
              "the folder is a link to a folder anyone may write to: " + (base / "open-data").string());

    std::filesystem::create_directory_symlink(base / "nothing", base / "dangling");
    // The name exists as a link, so mkdir makes nothing, and looking up its missing target fails.
    EXPECT_FALSE(ensure_data_folder(base / "dangling"));

    if (::geteuid() == 0) {  // only root can give a folder to someone else
        std::filesystem::create_directories(base / "theirs");
        ASSERT_EQ(::chown((base / "theirs").c_str(), 65534, 65534), 0);
        // The link still belongs to the user running the test, so it is the folder's owner that
        // causes the refusal.
        std::filesystem::create_directory_symlink(base / "theirs", base / "their-data");
        auto theirs = ensure_data_folder(base / "their-data");
        ASSERT_FALSE(theirs);
        EXPECT_EQ(common::to_string(theirs.error()),
                  "the folder is a link to a folder of another user: " + (base / "their-data").string());
    }
}

}  // namespace
}  // namespace shell
