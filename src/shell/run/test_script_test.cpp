/*
 * Feeds short scripts to parse_script and checks both of its results: the parsed lines with their
 * numbers, commands and words, and the error text for a line it refuses. No step is run and no
 * window opens, so the tests cover the script's grammar alone.
 */
#include "shell/run/test_script.h"

#include <gtest/gtest.h>

namespace shell::run::test_editor {
namespace {

TEST(TestScript, ReadsEachCommandWithItsWords) {
    const auto lines = parse_script("# a comment\n\n"
                                    "key Ctrl+Shift+E\n"
                                    "key ,\n"
                                    "wait text queue-status-2   Done for now\n"
                                    "wait toast 1 file imported\n"
                                    "answer open a.mp4 \"My Pr\u00f8jects/b c.mp4\"\n"
                                    "answer save\n"
                                    "answer kept open\n"
                                    "click left-tabs/1\n"
                                    "hold\n",
                                    "s");
    ASSERT_TRUE(lines) << lines.error();
    ASSERT_EQ(lines->size(), 9u);
    EXPECT_EQ((*lines)[0].number, 3u);
    EXPECT_EQ((*lines)[1].words, std::vector<std::string>{","});
    // The text to wait for is a single word: its inner spaces stay, the extra ones before it go.
    EXPECT_EQ((*lines)[2].words, (std::vector<std::string>{"text", "queue-status-2", "Done for now"}));
    EXPECT_EQ((*lines)[3].words, (std::vector<std::string>{"toast", "1 file imported"}));
    // The quotes keep a path with a space together and are themselves dropped.
    EXPECT_EQ((*lines)[4].words, (std::vector<std::string>{"open", "a.mp4", "My Pr\u00f8jects/b c.mp4"}));
    EXPECT_EQ((*lines)[5].words, std::vector<std::string>{"save"});
    EXPECT_EQ((*lines)[8].command, "hold");
}

TEST(TestScript, RefusesALineThatDoesNotParseAndSaysWhere) {
    const struct {
        const char* line;
        const char* says;
    } cases[] = {
        {"press Ctrl+N", "unknown command 'press'"},
        {"key", "not a key"},
        {"key Ctrl+Nope", "not a key"},
        {"key Ctrl+A, Ctrl+B", "not a key"},
        {"click", "takes one widget name"},
        {"click two names", "takes one widget name"},
        {"answer kept maybe", "answer kept takes one of"},
        {"answer ask yes", "no question of the kind 'ask'"},
        {"answer save a b", "takes one path or none"},
        {"wait", "wait takes"},
        {"wait text name", "wait takes"},
        {"wait kept now", "wait takes"},
        {"timeout soon", "not a number of seconds"},
        {"timeout -1", "not a number of seconds"},
        {"timeout 5s", "not a number of seconds"},
        {"quit now", "takes no argument"},
        {"dump", "needs an argument"},
    };
    for (const auto& c : cases) {
        const auto lines = parse_script(std::string("hold\n") + c.line + "\n", "j.txt");
        ASSERT_FALSE(lines) << c.line;
        // Searching backwards from position 0 can match only at the start, so the message has to
        // open with the place.
        EXPECT_EQ(lines.error().rfind("j.txt:2: ", 0), 0u) << lines.error();
        EXPECT_NE(lines.error().find(c.says), std::string::npos) << c.line << ": " << lines.error();
    }
}

}  // namespace
}  // namespace shell::run::test_editor
