/*
 * Checks that a held lock turns away a second open in this process and in a child, that release
 * ends it, and that a path which cannot be opened is told apart from a taken lock.
 */
#include "platform/file_lock/file_lock.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

namespace platform::file_lock {
namespace {

std::filesystem::path fresh(const char* name) {
    auto dir = std::filesystem::path(ZVP_TEST_OUTPUT);
    std::filesystem::create_directories(dir);
    auto path = dir / name;
    std::filesystem::remove(path);
    return path;
}

TEST(FileLock, OneHolderAtATimeAcrossOpensAndProcesses) {
    const auto path = fresh("instance.lock");
    auto first = try_lock_file(path);
    ASSERT_TRUE(first);
    auto second = try_lock_file(path);
    ASSERT_FALSE(second);
    EXPECT_EQ(second.error().kind, LockFailure::Kind::Taken);

    // The child opens the file anew, so it meets the lock like a stranger; exit code 1 means it
    // was refused.
    pid_t child = ::fork();
    if (child == 0)
        ::_exit(try_lock_file(path) ? 0 : 1);
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_EQ(WEXITSTATUS(status), 1) << "another process took a held lock";

    // The child's inherited descriptor went with its exit, so closing this one ends the lock.
    first->release();
    EXPECT_TRUE(try_lock_file(path));
}

TEST(FileLock, RefusesALinkAndReportsWhyItCouldNotOpen) {
    const auto target = fresh("target.lock");
    const auto link = fresh("link.lock");
    std::filesystem::create_symlink(target, link);
    auto through_link = try_lock_file(link);
    ASSERT_FALSE(through_link);
    EXPECT_EQ(through_link.error().kind, LockFailure::Kind::Open);
    EXPECT_FALSE(std::filesystem::exists(target));

    auto missing_folder = try_lock_file(fresh("x") / "no" / "such.lock");
    ASSERT_FALSE(missing_folder);
    EXPECT_EQ(missing_folder.error().kind, LockFailure::Kind::Open);
}

}  // namespace
}  // namespace platform::file_lock
