/*
 * Checks that adding the built-in ids leaves an existing "people" where it stood and that a second
 * call changes nothing.
 */
#include "shell/ml/model_states.h"

#include <gtest/gtest.h>

namespace shell::ml {
namespace {

TEST(ModelStates, BuiltInIdsAreAddedOnceAfterWhatIsThere) {
    ModelStates states{{"people", "other"}};
    add_builtin_model_ids(states);
    add_builtin_model_ids(states);
    EXPECT_EQ(states.ids, (std::vector<std::string>{"people", "other", "speech-base", "speech-small", "speech-best"}));
}

}  // namespace
}  // namespace shell::ml
