#pragma once

#include <filesystem>
#include <optional>
#include <vector>

#include "shell/ml/catalogue.h"

namespace shell::ml {

// Lets the people cut-out find its model and runtime library through this catalogue and models
// folder: installed and verified files only, the library with the identity it was verified with.
void use_catalogue_for_people(const std::vector<Model>& models, std::optional<std::filesystem::path> models_dir);
// The same with the built-in catalogue and the program's models folder, looked up on each use.
void use_catalogue_for_people();

}  // namespace shell::ml
