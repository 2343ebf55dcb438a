#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shell/ml/model_error.h"

namespace shell::ml {

enum class ModelKind : uint8_t { Speech, Subject, People, Language, Translate, Runtime };

struct ModelFile {
    std::string name;
    std::optional<std::string> platform;  // absent: every platform
    uint64_t size = 0;
    std::string sha256;
    std::optional<std::string> upstream;
    std::optional<std::string> archive;
    std::optional<std::string> archive_sha256;
    std::optional<std::string> member;
    // The published file has not been measured yet: its size and checksum only stand in, so the
    // file is neither fetched nor checked, and a copy found installed is left alone.
    bool placeholder = false;

    bool operator==(const ModelFile&) const = default;
};

struct Model {
    std::string id;
    std::string name;
    std::string version;
    ModelKind kind = ModelKind::Speech;
    uint8_t quality = 0;
    std::optional<std::string> needs;
    std::string licence;
    std::string weights_licence;
    std::string project;
    std::string source;
    std::vector<ModelFile> file;

    bool operator==(const Model&) const = default;
};

struct ModelManifest {
    uint32_t format = 0;
    std::string base_url;
    std::vector<Model> model;
};

inline constexpr std::size_t kManifestMaxBytes = 262'144;

// Reads a catalogue text and checks it; every failure is a Manifest error saying why.
std::expected<ModelManifest, ModelError> parse_model_manifest(std::string_view text);

// The built-in catalogue, parsed on the first call; the program stops when it does not pass.
const ModelManifest& model_catalogue();

// The built-in catalogue text, unscrambled.
std::string builtin_catalogue_text();

const Model* find_model_entry(const std::vector<Model>& models, std::string_view id);

}  // namespace shell::ml
