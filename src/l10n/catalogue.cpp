/*
 * Looks up texts in the constant record tables. Each call reads current_column() afresh and
 * indexes one table with it, so callers follow a change of language at their next call.
 */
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
// The reference is into constant data: it stays valid after a language change but keeps giving the
// language it was taken in.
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
std::string_view text(HomeText id) {
    return kHomeRecords[current_column()].text(id);
}

std::string_view text(PanelText id) {
    return kPanelsRecords[current_column()].text(id);
}

std::string_view text(GuidesText id) {
    return kGuidesRecords[current_column()].text(id);
}

}  // namespace l10n
