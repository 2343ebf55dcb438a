#include "l10n/catalogue.h"

#include <string>

#include "l10n/placeholders.h"

namespace l10n {

const ComponentsMessages& components_messages() {
    return kComponentsRecords[current_column()];
}
const ShellMessages& shell_messages() {
    return kShellRecords[current_column()];
}
const EditorMessages& editor_messages() {
    return kEditorRecords[current_column()];
}

std::string_view text(ComponentsText id) {
    return components_messages().text(id);
}
std::string_view text(ShellText id) {
    return shell_messages().text(id);
}
std::string_view text(EditorText id) {
    return editor_messages().text(id);
}
std::string_view text(AssistantText id) {
    return kAssistantRecords[current_column()].text(id);
}
std::string_view text(ModelsText id) {
    return kModelsRecords[current_column()].text(id);
}

std::string plural_text(EditorText one, uint64_t n) {
    // Slovak counts 2 to 4 apart; Romanian 0 and whatever ends in 1 to 19 (but not 1 itself).
    int form = n == 1 ? 0 : 2;
    const Language language = current_language();
    if (language == Language::Slovencina && n >= 2 && n <= 4) form = 1;
    if (language == Language::Romana && n != 1 && (n == 0 || (n % 100 >= 1 && n % 100 <= 19))) form = 1;
    const auto id = static_cast<EditorText>(static_cast<uint16_t>(one) + form);
    const std::string count = std::to_string(n);
    return fill_placeholders(text(id), {{"n", count}});
}

}  // namespace l10n
