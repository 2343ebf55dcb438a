#include "l10n/catalogue.h"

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
std::string_view text(PanelText id) {
    return kPanelsRecords[current_column()].text(id);
}

size_t plural_form(uint64_t n) {
    switch (current_language()) {
        case Language::Francais: return n <= 1 ? 0 : 2;
        case Language::Slovencina: return n == 1 ? 0 : n >= 2 && n <= 4 ? 1 : 2;
        case Language::Romana: {
            const uint64_t rest = n % 100;
            return n == 1 ? 0 : n == 0 || (rest >= 1 && rest <= 19) ? 1 : 2;
        }
        default: return n == 1 ? 0 : 2;
    }
}

}  // namespace l10n
