#pragma once

#include <chrono>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shell/ml/catalogue.h"
#include "shell/ml/model_error.h"

namespace shell::ml {

// "{identifier before its last dot}.models" inside the data home.
std::filesystem::path models_dir_in(const std::filesystem::path& data_home, std::string_view app_id);
// The models folder of this program; none when the data home is unknown. Never cached.
std::optional<std::filesystem::path> models_dir();

struct LocatedModel {
    std::vector<std::filesystem::path> files;
    std::optional<std::filesystem::path> needed;
};

// Present with the listed sizes, with the model it needs; no checksum.
bool model_installed(const std::vector<Model>& models, const std::optional<std::filesystem::path>& models_dir,
                     std::string_view id);
bool model_installed(std::string_view id);

// The verified files of the model and the first of the one it needs. A damaged model is removed
// and the requested id remembered in removed_models.
std::expected<LocatedModel, ModelError> locate_model(const std::vector<Model>& models,
                                                     const std::optional<std::filesystem::path>& models_dir,
                                                     std::string_view id);
std::expected<LocatedModel, ModelError> locate_model(std::string_view id);

// Removes every version of the model; a missing folder is success. Never follows a link.
std::expected<void, ModelError> remove_model_folder(const std::filesystem::path& models_dir,
                                                    std::string_view name);

namespace removed_models {
bool contains(std::string_view id);
// True when the id was there (it is then taken out).
bool take(std::string_view id);
}  // namespace removed_models

// "{first 96 characters of the identifier, others than letters, digits, '-' and '.' as '_'}".
std::string catalogue_file_name(std::string_view app_id);
// "name/version\n" per model, in catalogue order.
std::string catalogue_listing(const std::vector<Model>& models);

// One tidying pass: writes this program's listing, forgets listings older than 120 days, drops
// unfinished downloads older than a day and version folders that no kept listing names.
void sweep_models_dir(const std::vector<Model>& models, const std::filesystem::path& models_dir,
                      std::string_view app_id,
                      std::chrono::system_clock::time_point now = std::chrono::system_clock::now());

// "gpu" of settings.json; true unless the file says false.
bool gpu_allowed(const std::optional<std::filesystem::path>& models_dir);

}  // namespace shell::ml
