#pragma once

#include <cstdint>
#include <string>

namespace shell::ml {

// The error of the model catalogue, the installed files, the downloads and the model runs.
struct ModelError {
    enum class Kind : uint8_t {
        Manifest,
        NotInstalled,
        NotForThisComputer,
        Download,
        Damaged,
        Io,
        Cancelled,
        Model,
        Input,
        Unavailable,
    };

    Kind kind = Kind::Manifest;
    std::string text;  // empty for Cancelled

    static ModelError of(Kind kind, std::string text) { return {kind, std::move(text)}; }
    static ModelError cancelled() { return {Kind::Cancelled, {}}; }

    bool operator==(const ModelError&) const = default;
};

// The fixed English display text, e.g. "the model file {} does not match its checksum".
std::string to_string(const ModelError& error);
// The kind's name and the text quoted: Manifest("model count"); Cancelled alone.
std::string debug_string(const ModelError& error);

}  // namespace shell::ml
