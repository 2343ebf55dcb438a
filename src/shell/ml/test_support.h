#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "shell/ml/catalogue.h"

namespace shell::ml::testing {

// A fresh empty folder under the test output, named after the running test.
std::filesystem::path fresh_folder(std::string_view name);

void write_bytes(const std::filesystem::path& path, std::string_view bytes);
std::string sha256_hex(std::string_view bytes);

// A model with one file per content, named f0, f1, ..., sizes and checksums taken from them.
Model model_of(std::string id, std::initializer_list<std::string_view> contents);

// The smallest catalogue text that passes, with `extra` inserted into its model table.
std::string catalogue_text(std::string_view model_lines = {}, std::string_view file_lines = {});

}  // namespace shell::ml::testing
