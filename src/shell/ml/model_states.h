#pragma once

#include <string>
#include <vector>

namespace shell::ml {

// The application's record of the on-device models it knows, by id, in the order added. Lives
// for the run; UI thread only.
struct ModelStates {
    std::vector<std::string> ids;
};
ModelStates& model_states();

// "speech-base", "speech-small", "speech-best" and "people", each added once.
void add_builtin_model_ids(ModelStates& states);

}  // namespace shell::ml
