/*
 * Turns a ModelError into text through one table indexed by its kind: a sentence for display, or
 * the kind's name with the quoted text for debugging. Cancelled carries no text, so both functions
 * return its entry without formatting.
 */
#include "shell/ml/model_error.h"

#include <fmt/format.h>

#include "common/quote.h"

namespace shell::ml {
namespace {

struct KindText {
    std::string_view name;
    std::string_view display;
};

// The rows must keep the order of ModelError::Kind, as the index is not checked: a kind added
// there needs its row at the same position here.
constexpr KindText kKinds[] = {
    {"Manifest", "the model list is damaged: {}"},
    {"NotInstalled", "the model {} is not downloaded"},
    {"NotForThisComputer", "the model {} is not made for this computer"},
    {"Download", "download: {}"},
    {"Damaged", "the model file {} does not match its checksum"},
    {"Io", "file: {}"},
    {"Cancelled", "cancelled"},
    {"Model", "the model could not run: {}"},
    {"Input", "the input is not usable: {}"},
    {"Unavailable", "not available here: {}"},
};

}  // namespace

std::string to_string(const ModelError& error) {
    const KindText& kind = kKinds[static_cast<size_t>(error.kind)];
    if (error.kind == ModelError::Kind::Cancelled) {
        return std::string(kind.display);
    }
    // The pattern is picked at run time, so fmt can't check it while compiling. Each one needs
    // exactly one {}.
    return fmt::format(fmt::runtime(kind.display), error.text);
}

std::string debug_string(const ModelError& error) {
    const KindText& kind = kKinds[static_cast<size_t>(error.kind)];
    if (error.kind == ModelError::Kind::Cancelled) {
        return std::string(kind.name);
    }
    return fmt::format("{}({})", kind.name, common::quote_debug(error.text));
}

}  // namespace shell::ml
