/*
 * Checks how an OpenError is reduced to an OpenFailure, what is logged on the way, and the texts
 * both produce. The interface language is state shared beyond one test, so the message test sets
 * it through LanguageGuard, which puts the old one back. The log is read through a LogCapture that
 * must exist before the call under test. The debug and display forms are compared without setting
 * a language.
 */
#include "document/package/open_failure.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cerrno>

#include "l10n/language.h"
#include "document/package/test_support.h"

namespace document::package {
namespace {

using ::testing::ElementsAre;
using testing::LogCapture;

// Sets the interface language for one scope and restores the earlier one on exit, also when a
// failed ASSERT returns early. before_ is read in the initialiser list, ahead of set_language in
// the body; the other way round it would save the new language.
class LanguageGuard {
  public:
    explicit LanguageGuard(l10n::Language language) : before_(l10n::current_language()) {
        l10n::set_language(language);
    }
    ~LanguageGuard() { l10n::set_language(before_); }

  private:
    l10n::Language before_;
};

TEST(OpenFailure, FromOpenErrorReducesAndLogsTheRefusals) {
    struct Case {
        OpenError error;
        OpenFailure failure;
        const char* logged;  // nullptr: nothing
    };
    // Covers the seven kinds of OpenError. The details of WrongFormat, TooNew and Limit, such as
    // the 3 in too_new(3), appear neither in the expected failure nor in the log.
    const Case cases[] = {
        {OpenError::io(common::IoError::from_errno(ENOENT)),
         OpenFailure::unreadable("No such file or directory (os error 2)", ENOENT), nullptr},
        {OpenError::wrong_format("other", "tavel"), OpenFailure::other_app(), nullptr},
        {OpenError::too_new(3), OpenFailure::newer(), nullptr},
        {OpenError::limit("\"a\" unpacks to 9 bytes"), OpenFailure::too_large(), nullptr},
        {OpenError::not_a_container(), OpenFailure::damaged(),
         "INFO tavel_app::document: a project was refused: not a project file"},
        {OpenError::damaged("version 2 readable from 4"), OpenFailure::damaged(),
         "INFO tavel_app::document: a project was refused: damaged: version 2 readable from 4"},
        {OpenError::migration(1, "the project has no sequence"), OpenFailure::damaged(),
         "INFO tavel_app::document: a project was refused: could not upgrade from format 1: the project has "
         "no "
         "sequence"},
    };
    for (const Case& c : cases) {
        // A new capture for each case, so that ElementsAre sees the records of this one call and a
        // single extra line fails the case.
        LogCapture log;
        // The defaulted equality also compares text and code, so the ENOENT row pins the errno
        // value as well as the kind.
        EXPECT_EQ(OpenFailure::from_open_error(c.error), c.failure) << debug_string(c.error);
        if (c.logged)
            EXPECT_THAT(log.lines(), ElementsAre(c.logged));
        else
            EXPECT_TRUE(log.lines().empty());
    }
}

TEST(OpenFailure, DebugForms) {
    EXPECT_EQ(debug_string(OpenFailure::damaged()), "Damaged");
    EXPECT_EQ(debug_string(OpenFailure::too_large()), "TooLarge");
    // The code defaults to 0 and has no place in this form; the inner quotes come out escaped.
    EXPECT_EQ(debug_string(OpenFailure::unreadable("gone \"x\"")), "Unreadable(\"gone \\\"x\\\"\")");
    // The number shows twice because from_errno already puts it in the text.
    EXPECT_EQ(debug_string(OpenError::io(common::IoError::from_errno(ENOENT))),
              "Io(Os { code: 2, message: \"No such file or directory (os error 2)\" })");
    EXPECT_EQ(debug_string(OpenError::not_a_container()), "NotAContainer");
    EXPECT_EQ(debug_string(OpenError::wrong_format("x", "tavel")),
              "WrongFormat { found: \"x\", expected: \"tavel\" }");
    EXPECT_EQ(debug_string(OpenError::too_new(3)), "TooNew { needs: 3 }");
    EXPECT_EQ(debug_string(OpenError::damaged("no \"x\"")), "Damaged(\"no \\\"x\\\"\")");
    EXPECT_EQ(debug_string(OpenError::limit("200001 entries")), "Limit(\"200001 entries\")");
    EXPECT_EQ(debug_string(OpenError::migration(1, "m")), "Migration { from: 1, message: \"m\" }");
}

TEST(OpenFailure, MessagesInTheInterfaceLanguage) {
    {
        // The block ends this guard before the next one starts, so each saves and restores the
        // language the test began with.
        LanguageGuard english(l10n::Language::English);
        EXPECT_EQ(project_open_error_text(OpenFailure::damaged()), "The project cannot be opened.");
        EXPECT_EQ(project_open_error_text(OpenFailure::newer()),
                  "This project was saved by a newer version. Update the app to open it.");
        EXPECT_EQ(project_open_error_text(OpenFailure::other_app()), "This file belongs to another app.");
        EXPECT_EQ(project_open_error_text(OpenFailure::too_large()),
                  "The project is larger than this app can open safely.");
        EXPECT_EQ(project_open_error_text(OpenFailure::unreadable("No such file or directory (os error 2)")),
                  "The project cannot be opened. (No such file or directory (os error 2))");
    }
    // Named: the file and the reason in plain words, never the system's text.
    {
        LanguageGuard english(l10n::Language::English);
        // ENOENT, EACCES and EIO take the three branches of file_unreadable_reason; EIO has no
        // case of its own and gets the general reason.
        const struct {
            OpenFailure failure;
            const char* text;
        } named[] = {
            {OpenFailure::damaged(), "“a.ztav” cannot be opened: the file is damaged."},
            {OpenFailure::unreadable("No such file or directory (os error 2)", ENOENT),
             "“a.ztav” cannot be opened: the file is not there."},
            {OpenFailure::unreadable("Permission denied (os error 13)", EACCES),
             "“a.ztav” cannot be opened: you are not allowed to read it."},
            {OpenFailure::unreadable("Input/output error (os error 5)", EIO), "“a.ztav” cannot be opened: the file cannot be read."},
            {OpenFailure::newer(), "“a.ztav” cannot be opened: it was saved by a newer version of the app."},
        };
        for (const auto& c : named) EXPECT_EQ(project_open_error_text(c.failure, "a.ztav"), c.text);
    }
    LanguageGuard german(l10n::Language::Deutsch);
    EXPECT_EQ(project_open_error_text(OpenFailure::damaged(), "a.ztav"),
              "„a.ztav“ kann nicht geöffnet werden: die Datei ist beschädigt.");
    // Only checked to differ from the English text and to hold something, which leaves the German
    // wording free to change.
    const std::string too_large = project_open_error_text(OpenFailure::too_large());
    EXPECT_NE(too_large, "The project is larger than this app can open safely.");
    EXPECT_FALSE(too_large.empty());
    // The system's text stays as the system gave it.
    EXPECT_EQ(project_open_error_text(OpenFailure::unreadable("Permission denied (os error 13)")),
              "Das Projekt kann nicht geöffnet werden. (Permission denied (os error 13))");
}

// from_open_error puts to_string into its log record, so a changed text here also changes the
// lines expected in the first test.
TEST(OpenError, DisplayTexts) {
    EXPECT_EQ(to_string(OpenError::not_a_container()), "not a project file");
    EXPECT_EQ(to_string(OpenError::too_new(3)), "needs a newer version (format 3)");
    EXPECT_EQ(to_string(OpenError::damaged("no manifest")), "damaged: no manifest");
    EXPECT_EQ(to_string(OpenError::limit("3 chunks")), "over a limit: 3 chunks");
    EXPECT_EQ(to_string(OpenError::migration(1, "m")), "could not upgrade from format 1: m");
}

}  // namespace
}  // namespace document::package
