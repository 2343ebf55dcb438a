/*
 * Keeps one list of model ids for the whole process, created on first use, and appends absent
 * built-in ids to a list.
 */
#include "shell/ml/model_states.h"

#include <algorithm>

namespace shell::ml {

ModelStates& model_states() {
    static ModelStates states;
    return states;
}

void add_builtin_model_ids(ModelStates& states) {
    for (const char* id : {"speech-base", "speech-small", "speech-best", "people"})
        if (std::ranges::find(states.ids, id) == states.ids.end())
            states.ids.emplace_back(id);
}

}  // namespace shell::ml
