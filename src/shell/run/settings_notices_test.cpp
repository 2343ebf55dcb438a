/*
 * Pins down the wording the user gets when saving settings fails. Each row of the table pairs an
 * IoError, made from an errno, from plain text or from both, with the English reason expected. The
 * rows run with the language set to English, one German sample shows that the language setting is
 * followed, and English is set again at the end.
 */
#include "shell/run/settings_notices.h"

#include <gtest/gtest.h>

#include <cerrno>

#include "l10n/language.h"
#include "platform/files/regular_file.h"
#include "platform/files/write_file_atomically.h"
#include "shell/app/folders.h"

namespace shell::run {
namespace {

// The reason a failed save is told by is the user's own words, never the system's English.
TEST(SettingsNotices, AFailureIsToldInTheUsersLanguage) {
    using common::IoError;
    // The text of an error can outrank its code: EACCES with the read-only text gives "the file is
    // read-only", while a bare EACCES gives the missing permission. Rows ending in "/data" show
    // that a known phrase is recognised with a path behind it, and the last two that anything
    // unknown gets the general reason.
    const struct {
        IoError failure;
        const char* english;
    } cases[] = {
        {{EACCES, platform::files::kFileIsReadOnly}, "the file is read-only"},
        {{EACCES, std::string(kFolderReadOnly) + "/data"}, "the file is read-only"},
        {IoError::from_errno(EROFS), "the file is read-only"},
        {IoError::from_errno(ENOSPC), "the disk is full"},
        {IoError::from_errno(EDQUOT), "the disk is full"},
        {IoError::from_errno(EACCES), "you have no permission to write there"},
        {IoError::from_errno(EISDIR), "something other than a file stands in its place"},
        {IoError::other(platform::files::kNotARegularFile), "something other than a file stands in its place"},
        {IoError::other("the folder belongs to another user: /data"), "the data folder could be changed by others"},
        {IoError::other("no parent directory"), "the file could not be written"},
        {IoError::from_errno(EIO), "the file could not be written"},
    };
    l10n::set_language(l10n::Language::English);
    for (const auto& c : cases)
        EXPECT_EQ(settings_failure_reason(c.failure), c.english) << c.failure.text;
    l10n::set_language(l10n::Language::Deutsch);
    EXPECT_EQ(settings_failure_reason(IoError::from_errno(ENOSPC)), "der Datenträger ist voll");
    // The language is set for the process, not for one test, so it must go back to English. The
    // checks are EXPECT and not ASSERT, so a failed row still reaches this line.
    l10n::set_language(l10n::Language::English);
}

}  // namespace
}  // namespace shell::run
