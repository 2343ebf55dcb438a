/*
 * Checks that the folder lookups follow absolute environment variables, otherwise fall back to
 * places under HOME or to /tmp, and that the running program can find its own file. The variables
 * belong to the whole process, so each change is held by a ScopedVariable that undoes it when its
 * block ends.
 */
#include "platform/folders/folders.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace platform::folders {
namespace {

// Sets an environment variable for one scope and puts the old value back.
class ScopedVariable {
public:
    // A null value removes the variable for the scope, which is a different case from setting it
    // to an empty string.
    ScopedVariable(const char* name, const char* value) : name_(name) {
        // Copied before the change, because setenv and unsetenv may invalidate the pointer getenv
        // returned.
        if (const char* old = std::getenv(name))
            old_ = old;
        if (value)
            ::setenv(name, value, 1);
        else
            ::unsetenv(name);
    }
    ~ScopedVariable() {
        if (old_)
            ::setenv(name_, old_->c_str(), 1);
        else
            ::unsetenv(name_);
    }

private:
    const char* name_;
    std::optional<std::string> old_;
};

TEST(Folders, FollowTheXdgVariablesAndIgnoreRelativeOnes) {
    ScopedVariable home("HOME", "/home/someone");
    {
        ScopedVariable data("XDG_DATA_HOME", "/data/here");
        EXPECT_EQ(data_home(), std::filesystem::path("/data/here"));
    }
    for (const char* ignored : {"relative/data", "", static_cast<const char*>(nullptr)}) {
        ScopedVariable data("XDG_DATA_HOME", ignored);
        EXPECT_EQ(data_home(), std::filesystem::path("/home/someone/.local/share"));
    }
    ScopedVariable docs("XDG_DOCUMENTS_DIR", nullptr);
    EXPECT_EQ(documents(), std::filesystem::path("/home/someone/Documents"));
    {
        ScopedVariable tmp("TMPDIR", "/var/tmp/x");
        EXPECT_EQ(temporary(), std::filesystem::path("/var/tmp/x"));
    }
    ScopedVariable tmp("TMPDIR", "not/absolute");
    EXPECT_EQ(temporary(), std::filesystem::path("/tmp"));
}

TEST(Folders, TheProgramKnowsItsOwnFile) {
    auto self = program_path();
    ASSERT_TRUE(self);
    EXPECT_TRUE(std::filesystem::is_regular_file(*self));
    // Ties the test to the name of its executable: a renamed test program fails here.
    EXPECT_NE(self->filename().string().find("platform_folders_test"), std::string::npos);
}

}  // namespace
}  // namespace platform::folders
