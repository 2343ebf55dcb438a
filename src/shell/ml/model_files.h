#pragma once

#include <sys/stat.h>

#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shell/ml/catalogue.h"
#include "shell/ml/model_error.h"

namespace shell::ml {

// This computer's value of a file's `platform`.
inline constexpr std::string_view kThisPlatform = "linux-x86_64";

// The model's files for this computer, in catalogue order.
std::vector<const ModelFile*> platform_files(const Model& model);

// models folder / model name / version / file name.
std::filesystem::path installed_place(const std::filesystem::path& models_dir, const Model& model,
                                      const ModelFile& file);

// A file of exactly the listed size is there (links followed). Reads no content.
bool is_installed(const std::filesystem::path& models_dir, const Model& model, const ModelFile& file);

// The model, and the one it needs, have files for this computer.
bool runs_here(const Model& model, const std::vector<Model>& models);

// The model, and the one it needs, list no placeholder file for this computer: it can be
// downloaded and checked in this build.
bool available_in_build(const Model& model, const std::vector<Model>& models);

// Bytes of a full download of the model with the one it needs.
uint64_t download_size(const Model& model, const std::vector<Model>& models);

// The installed paths of the model's files after checking size and SHA-256 of each; files whose
// checksum was seen in this run and that have not changed since are not read again.
std::expected<std::vector<std::filesystem::path>, ModelError> verify_model(
    const std::filesystem::path& models_dir, const Model& model);

// The files checked in this run. A file counts as checked only while it is the same file on disk:
// same device, inode, size, modification and change time as when its content was hashed, so a
// file swapped in beside the program is hashed again.
namespace verified_files {
bool contains(const std::filesystem::path& path, std::string_view sha256, const struct stat& now);
void add(const std::filesystem::path& path, std::string sha256, const struct stat& hashed);
// Records the file as it is now (after a download moved it into place).
void add_current(const std::filesystem::path& path, std::string sha256);
void remove_under(const std::filesystem::path& folder);
// The file's device, inode, size, modification and change time when it was last checked; the
// other fields are zero.
std::optional<struct stat> identity(const std::filesystem::path& path);
}  // namespace verified_files

}  // namespace shell::ml
