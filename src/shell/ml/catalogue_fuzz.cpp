// libFuzzer target: catalogue texts read and checked by parse_model_manifest. Whatever comes in,
// the reader gives a catalogue or a Manifest error, and a catalogue it accepts passes its own
// rules.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "shell/ml/catalogue.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    auto parsed = shell::ml::parse_model_manifest(text);
    if (!parsed) {
        if (parsed.error().kind != shell::ml::ModelError::Kind::Manifest) {
            std::abort();
        }
        return 0;
    }
    if (parsed->format != 1 || parsed->model.empty() || parsed->model.size() > 64) {
        std::abort();
    }
    for (const auto& model : parsed->model) {
        if (model.file.empty() || model.file.size() > 16 ||
            shell::ml::find_model_entry(parsed->model, model.id) != &model) {
            std::abort();
        }
    }
    return 0;
}
