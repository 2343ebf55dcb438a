#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace shell::ml {

struct ModelTitle {
    std::string_view title;
    std::string_view description;
};

// In the current interface language; the texts live for the rest of the run.
ModelTitle model_title(std::string_view id);
std::string_view model_summary(std::string_view id);
std::string format_model_size(uint64_t bytes);
std::string_view language_name(std::string_view code);
// The template filled with the language names of a "translate-{from}-{to}" id; none for others.
std::optional<std::string_view> translation_title(std::string_view id, std::string_view template_text);

}  // namespace shell::ml
