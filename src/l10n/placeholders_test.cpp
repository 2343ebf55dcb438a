#include "l10n/placeholders.h"

#include <gtest/gtest.h>

#include <vector>

namespace l10n {
namespace {

TEST(FillPlaceholders, ReplacesEachPairInTurn) {
    struct Case {
        std::string_view text;
        std::vector<Placeholder> pairs;
        std::string_view expected;
    };
    const std::vector<Case> cases = {
        {"Quit {app}", {{"app", "Zorvik Video Pro"}}, "Quit Zorvik Video Pro"},
        {"Quit {app}", {}, "Quit {app}"},
        {"{name} and {name}", {{"name", "Ünnep"}}, "Ünnep and Ünnep"},
        {"{a} and {b}", {{"a", "x"}}, "x and {b}"},     // a placeholder without a pair stays
        {"Quit {app}", {{"name", "x"}}, "Quit {app}"},  // a key that does not occur
        {"{a}", {{"a", "{b}"}, {"b", "y"}}, "y"},       // a later pair sees the earlier result
        {"{b}{a}", {{"b", "{a}"}, {"a", "z"}}, "zz"},
        {"{a}!", {{"a", "{a}{a}"}}, "{a}{a}!"},  // a value is not searched again
        {"{n} {n}", {{"n", ""}}, " "},
        {"Press {key:secondary-z}", {{"key", "Ctrl"}}, "Press {key:secondary-z}"},
        {"{app", {{"app", "x"}}, "{app"},
        {"", {{"app", "x"}}, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(fill_placeholders(c.text, c.pairs), c.expected) << c.text;
    }
}

TEST(FillPlaceholders, TakesAnInitializerList) {
    EXPECT_EQ(fill_placeholders("Step {current} of {total}", {{"current", "2"}, {"total", "5"}}),
              "Step 2 of 5");
}

}  // namespace
}  // namespace l10n
